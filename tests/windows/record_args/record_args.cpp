// A stand-in document viewer: writes the command line it was started with
// into the file named by AURIVELLE_RECORD_FILE, for the shell tests.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
    const char* path = std::getenv("AURIVELLE_RECORD_FILE");
    if (!path) return 2;
    const char* line = GetCommandLineA();
    // Written beside the target first, so the test never reads half a line.
    char temporary[MAX_PATH + 8];
    std::snprintf(temporary, sizeof temporary, "%s.part", path);
    FILE* file = std::fopen(temporary, "wb");
    if (!file) return 1;
    std::fputs(line, file);
    std::fclose(file);
    return MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
