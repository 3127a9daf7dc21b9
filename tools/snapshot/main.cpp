// aurivelle-snapshot BUNDLE_DIR OUT_DIR: a PNG of the editor for every skin
// of the bundle.
#include "tools/snapshot/snapshot.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: aurivelle-snapshot BUNDLE_DIR OUT_DIR\n");
        return 2;
    }
    snapshot::SnapshotReport report;
    std::string error;
    const bool ok = snapshot::renderSkinSnapshots(argv[1], argv[2], report, error);
    for (const std::string& message : report.messages) std::fprintf(stderr, "message: %s\n", message.c_str());
    for (const std::string& file : report.written) std::printf("%s\n", file.c_str());
    if (!ok) {
        std::fprintf(stderr, "aurivelle-snapshot: %s\n", error.c_str());
        return 1;
    }
    if (report.written.empty()) std::fprintf(stderr, "aurivelle-snapshot: no skins in %s\n", argv[1]);
    return 0;
}
