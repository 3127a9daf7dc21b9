// Any bytes, read as a bank or program file and as preset source: nothing is
// read out of bounds, and whatever a file yields dumps to text that reads back
// to the same programs when its values are in range.
#include "tools/bank/fx_format.h"
#include "tools/bank/preset_text.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto bank = std::make_unique<SynthBank>();
    static auto again = std::make_unique<SynthBank>();
    FxReadReport report;
    if (readFx(data, size, *bank, report)) {
        bool isBank = report.kind == FxKind::RegularBank || report.kind == FxKind::ChunkBank;
        std::string text = formatPresetText(*bank, isBank ? kProgramCount : 1);
        int count = 0;
        TextError error;
        if (parsePresetText(text, *again, count, error)) {
            std::string second = formatPresetText(*again, isBank ? kProgramCount : 1);
            bool sameTable = std::memcmp(bank->descriptors, again->descriptors, sizeof bank->descriptors) == 0;
            if (sameTable && second != text) std::abort();
        }
        writeFx(*bank, report.kind);
    }
    int count = 0;
    TextError error;
    parsePresetText(std::string_view(reinterpret_cast<const char*>(data), size), *again, count, error);
    return 0;
}
