// Any bytes as an attribute value and as a CONSTANTS text: evaluation
// succeeds or fails, never crashes.
#include "platform/os/message_box.h"
#include "skin/expression.h"
#include "skin/skin_constants.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool silenced = [] {
        os::setMessageSink([](const std::string&, const std::string&, os::MessageIcon) {});
        return true;
    }();
    (void)silenced;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SkinVariableTable table;
    defineVariable(table, makeSkinVariable("x", 3.5));
    defineVariable(table, makeSkinVariable("Big", 1e300));
    double value = 0.0;
    std::size_t position = 0;
    if (evaluateExpression(table, text, position, 0, value) && position > size) __builtin_trap();
    evaluateStatement(table, text, value);
    (void)skinInteger(value);
    evaluateConstants(table, text);
    for (const SkinVariable& v : table) {
        if (v.name[sizeof v.name - 1] != '\0') __builtin_trap();
    }
    return 0;
}
