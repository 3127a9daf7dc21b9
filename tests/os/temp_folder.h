#pragma once
// A fresh folder under /tmp, removed with everything in it at the end of a test.
#include <cstdlib>
#include <string>

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/aurivelle-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
