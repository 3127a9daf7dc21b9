// docs/parameters.md is what aurivelle-docs makes from the catalogue: a
// parameter added, renamed or given another law shows here until the
// document is made again.
#include "tools/docs/parameter_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string committed(const std::string& relative) {
    std::ifstream in(std::string(AURIVELLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ParameterDocument, TheCommittedDocumentIsTheGeneratedOne) {
    EXPECT_TRUE(committed("docs/parameters.md") == parameterDocument())
        << "docs/parameters.md is out of date; make it again with\n"
           "  build/tools/docs/aurivelle-docs parameters docs/parameters.md";
}

TEST(ParameterDocument, EveryParameterHasItsRowWithTheEditorsName) {
    const std::string text = parameterDocument();
    for (const char* row : {"| 4 | `HP` | Low Cut | `hp` | knob | 0 gives 20 Hz,",
                            "| 17 | `Viola` (`Viola.on`) | Viola On |",
                            "| 23 | `KSplit` | Split | `ksplit` | selector |",
                            "| 41 | `Spring` | Spring |"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
}
