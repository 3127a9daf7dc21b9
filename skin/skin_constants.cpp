#include "skin/skin_constants.h"

#include "platform/os/message_box.h"

#include <string>

namespace {

bool separatesStatements(char c) { return c == ',' || c == '\r' || c == '\n'; }
bool isGap(char c) { return separatesStatements(c) || c == ' ' || c == '\t'; }

} // namespace

void evaluateConstants(SkinVariableTable& table, std::string_view text) {
    double previous = 0.0;
    std::size_t p = 0;
    for (;;) {
        while (p < text.size() && isGap(text[p])) ++p;
        if (p >= text.size()) break;
        std::size_t start = p;
        while (p < text.size() && !separatesStatements(text[p])) ++p;
        std::string statement(text.substr(start, p - start));
        if (statement.find('=') == std::string::npos) {
            statement += " = " + std::to_string(skinInteger(previous + 1.0));
        }
        double value = 0.0;
        if (evaluateStatement(table, statement, value)) {
            previous = value;
        } else {
            os::showMessageBox(statement.c_str(), "Expression parser error");
        }
    }
}
