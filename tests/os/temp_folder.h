#pragma once
// A fresh folder under /tmp, removed with everything in it at the end of a test.
#include "tests/support/test_folder.h"
#include <cstdlib>
#include <string>

class TempFolder {
public:
    TempFolder() {
        path = makeTestFolder("aurivelle-test");
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
