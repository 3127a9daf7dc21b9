#include "skin/expression.h"

#include "skin/skin_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using skin::isDigit;
using skin::isLetter;
using skin::isNameChar;

constexpr int kUnaryMinusPrecedence = 19;
constexpr int kParenthesisPrecedence = -1;
constexpr int kStatementPrecedence = 0;

class ExpressionParser {
public:
    ExpressionParser(const SkinVariableTable& variables, std::string_view source) : table(variables), text(source) {}

    bool expression(std::size_t& p, int minimumPrecedence, int depth, double& value) const;

private:
    const SkinVariableTable& table;
    std::string_view text;

    char at(std::size_t p) const { return p < text.size() ? text[p] : '\0'; }
    std::size_t skipBlanks(std::size_t p) const {
        while (at(p) == ' ' || at(p) == '\t') ++p;
        return p;
    }
    bool operand(std::size_t& p, int depth, double& value) const;
    bool number(std::size_t& p, double& value) const;
};

// Precedence of a binary operator, or 0 for any other character.
int precedenceOf(char c) {
    switch (c) {
    case '*':
    case '/': return 19;
    case '+':
    case '-': return 18;
    case '|': return 17;
    case '&': return 16;
    case '$': return 15;
    default: return 0;
    }
}

double combine(char op, double left, double right) {
    switch (op) {
    case '*': return left * right;
    case '/': return left / right;
    case '+': return left + right;
    case '-': return left - right;
    case '|': return static_cast<double>(skinInteger(left) | skinInteger(right));
    case '&': return static_cast<double>(skinInteger(left) & skinInteger(right));
    default: {
        uint32_t shift = static_cast<uint32_t>(skinInteger(right)) & 31u;
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(skinInteger(left)) << shift));
    }
    }
}

bool ExpressionParser::number(std::size_t& p, double& value) const {
    double digits = 0.0;
    double scale = 1.0;
    bool seenPoint = false;
    for (;; ++p) {
        char c = at(p);
        if (c == '.') {
            if (seenPoint) return false;
            seenPoint = true;
        } else if (isDigit(c)) {
            digits = digits * 10.0 + static_cast<double>(c - '0');
            if (seenPoint) scale = scale * 0.1;
        } else {
            break;
        }
    }
    value = digits * scale;
    return true;
}

bool ExpressionParser::operand(std::size_t& p, int depth, double& value) const {
    char c = at(p);
    if (c == '-' || c == '(') {
        if (depth >= kMaxExpressionNesting) return false;
        ++p;
        if (c == '-') {
            if (!expression(p, kUnaryMinusPrecedence, depth + 1, value)) return false;
            value = -value;
            return true;
        }
        if (!expression(p, kParenthesisPrecedence, depth + 1, value)) return false;
        p = skipBlanks(p);
        if (at(p) == ')') ++p;  // a missing ')' is tolerated
        return true;
    }
    if (isDigit(c)) return number(p, value);
    if (isLetter(c) || c == '_') {
        std::size_t start = p;
        while (isNameChar(at(p))) ++p;
        if (p - start > static_cast<std::size_t>(kMaxSkinNameLength)) return false;
        return lookupVariable(table, text.substr(start, p - start), value);
    }
    value = 0.0;  // nothing consumed: the caller stops at this character
    return true;
}

bool ExpressionParser::expression(std::size_t& p, int minimumPrecedence, int depth, double& value) const {
    p = skipBlanks(p);
    double left = 0.0;
    if (!operand(p, depth, left)) return false;
    p = skipBlanks(p);
    for (;;) {
        char op = at(p);
        int precedence = precedenceOf(op);
        if (precedence == 0 || precedence <= minimumPrecedence) break;
        ++p;
        double right = 0.0;
        if (!expression(p, precedence, depth, right)) return false;
        left = combine(op, left, right);
        p = skipBlanks(p);
    }
    value = left;
    return true;
}

} // namespace

uint8_t nameSignature(std::string_view name) {
    unsigned h = 32;
    for (char c : name) {
        h = ((h << 1) & 0xFFu) | ((h >> 6) & 1u);
        h = (h ^ (static_cast<unsigned char>(c) | 32u)) & 0xFFu;
    }
    return static_cast<uint8_t>(h);
}

SkinVariable makeSkinVariable(std::string_view name, double value) {
    SkinVariable record;
    record.signature = nameSignature(name);
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
    record.value = value;
    return record;
}

namespace {

std::string lowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = skin::lowerAscii(c);
    return lower;
}

} // namespace

const SkinVariable* SkinVariableTable::find(std::string_view name) const {
    const auto found = firstByName.find(lowerName(name));
    return found == firstByName.end() ? nullptr : &records[found->second];
}

SkinVariable* SkinVariableTable::find(std::string_view name) {
    const auto found = firstByName.find(lowerName(name));
    return found == firstByName.end() ? nullptr : &records[found->second];
}

void SkinVariableTable::append(const SkinVariable& record) {
    // Keyed by the name as stored, so a name cut to the field finds itself.
    firstByName.emplace(lowerName(record.name), records.count());
    records.append(record);
}

bool lookupVariable(const SkinVariableTable& table, std::string_view name, double& value) {
    const SkinVariable* variable = table.find(name);
    if (!variable) return false;
    value = variable->value;
    return true;
}

void defineVariable(SkinVariableTable& table, const SkinVariable& record) { table.append(record); }

bool evaluateExpression(const SkinVariableTable& table, std::string_view text, std::size_t& position,
                        int minimumPrecedence, double& value) {
    return ExpressionParser(table, text).expression(position, minimumPrecedence, 0, value);
}

bool evaluateStatement(SkinVariableTable& table, std::string_view text, double& value) {
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    std::size_t nameStart = p;
    if (p < text.size() && (isLetter(text[p]) || text[p] == '_')) {
        while (p < text.size() && isNameChar(text[p])) ++p;
    }
    std::string_view name = text.substr(nameStart, p - nameStart);
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (name.empty() || p >= text.size() || text[p] != '=') {
        std::size_t start = 0;
        return evaluateExpression(table, text, start, kStatementPrecedence, value);
    }
    if (name.size() > static_cast<std::size_t>(kMaxSkinNameLength)) return false;
    ++p;
    double result = 0.0;
    if (!evaluateExpression(table, text, p, kStatementPrecedence, result)) return false;
    if (SkinVariable* variable = table.find(name)) {
        variable->value = result;
        value = result;
        return true;
    }
    defineVariable(table, makeSkinVariable(name, result));
    value = result;
    return true;
}

int32_t skinInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
