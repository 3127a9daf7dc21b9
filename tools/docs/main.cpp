// aurivelle-docs: the documents made from the instrument's own tables.
//   aurivelle-docs parameters [OUT.md]   docs/parameters.md, to OUT.md or standard output
#include "aurivelle_version.h"
#include "platform/os/output_file.h"
#include "tools/docs/parameter_document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr const char* kUsage = "usage: aurivelle-docs parameters [OUT.md]\n       aurivelle-docs --version\n";

int writeDocument(const std::string& text, const char* path) {
    if (!path) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return kExitOk;
        std::fprintf(stderr, "aurivelle-docs: standard output: write failed (%s)\n", std::strerror(errno));
        return kExitFailed;
    }
    std::string reason;
    if (os::writeOutputFile(path, text.data(), text.size(), reason)) return kExitOk;
    std::fprintf(stderr, "aurivelle-docs: %s: %s\n", path, reason.c_str());
    return kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 2 && command == "--version") {
        std::printf("aurivelle-docs %s\n", AURIVELLE_VERSION);
        return kExitOk;
    }
    if (command == "parameters" && (argc == 2 || argc == 3))
        return writeDocument(parameterDocument(), argc == 3 ? argv[2] : nullptr);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
