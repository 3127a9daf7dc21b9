// Loads a plug-in DLL, starts it, closes it and unloads it again and again,
// the way a host scanning or reopening a project does, and prints how the
// process's private memory grew over the cycles after a few to warm up:
//   aurivelle-load-cycles [--editor] <dll> [cycles] [warm-up cycles]
// With --editor each cycle also opens the plug-in's editor in a window and
// lets it draw before closing it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/windows/load_cycles/load_cycle.h"
#include "tests/windows/load_cycles/memory_probe.h"

namespace {

constexpr int kDefaultCycles = 200;
constexpr int kDefaultWarmUp = 10;

void printGrowth(const char* what, size_t before, size_t after, int cycles) {
    const double growth = double(after) - double(before);
    std::printf("%-14s %10.1f KB -> %10.1f KB: %+10.1f KB, %+8.2f KB per cycle\n", what, before / 1024.0,
                after / 1024.0, growth / 1024.0, growth / 1024.0 / cycles);
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool withEditor = argc > 1 && std::strcmp(argv[1], "--editor") == 0;
    if (withEditor) first++;
    if (argc - first < 1 || argc - first > 3) {
        std::fprintf(stderr, "usage: aurivelle-load-cycles [--editor] <dll> [cycles] [warm-up cycles]\n");
        return 2;
    }
    const std::string path = argv[first];
    const int cycles = argc - first > 1 ? std::atoi(argv[first + 1]) : kDefaultCycles;
    const int warmUp = argc - first > 2 ? std::atoi(argv[first + 2]) : kDefaultWarmUp;
    if (cycles <= 0 || warmUp < 0) return 2;
    std::unique_ptr<CycleHostWindow> host;
    if (withEditor) host = std::make_unique<CycleHostWindow>();
    const HWND parent = host ? host->window : nullptr;

    for (int i = 0; i < warmUp; i++)
        if (!runLoadCycle(path, parent)) return 1;
    const MemoryFigures before = measureMemory();
    for (int i = 0; i < cycles; i++)
        if (!runLoadCycle(path, parent)) return 1;
    const MemoryFigures after = measureMemory();
    std::printf("%s%s, %d cycles after %d\n", path.c_str(), withEditor ? " with its editor" : "", cycles, warmUp);
    printGrowth("PrivateUsage", before.privateUsage, after.privateUsage, cycles);
    printGrowth("private pages", before.privatePages, after.privatePages, cycles);
    printGrowth("heap in use", before.heapInUse, after.heapInUse, cycles);
    std::printf("%-14s %10zu    -> %10zu   : %+10ld\n", "handles", before.handles, after.handles,
                long(after.handles) - long(before.handles));
    return 0;
}
