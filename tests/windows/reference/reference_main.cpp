// Records the Linux module's reference session into a folder:
// bank.chunk (bytes) and render.f32 (little-endian floats).
#include <cstdio>
#include <string>

#include "tests/windows/reference/reference_script.h"

namespace {

bool writeAll(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, because buffered data may fail only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: aurivelle-reference <module> <output folder>\n");
        // A wrong call exits with 2, a failed load or write with 1.
        return 2;
    }
    std::string error;
    auto plugin = host::PluginHost::load(argv[1], error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const ReferenceRecord record = playReferenceSession(*plugin);
    const std::string folder = argv[2];
    // An empty bank chunk counts as a failure and stops before either file is created. The floats
    // are written as they lie in memory.
    if (record.bankChunk.empty() || !writeAll(folder + "/bank.chunk", record.bankChunk.data(), record.bankChunk.size()) ||
        !writeAll(folder + "/render.f32", record.audio.data(), record.audio.size() * sizeof(float))) {
        std::fprintf(stderr, "cannot write the reference into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
