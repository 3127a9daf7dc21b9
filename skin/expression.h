#pragma once
// The skin's expression language: numbers, named variables, unary minus,
// parentheses and the operators * / + - | & $ (shift), evaluated in 64-bit
// floating point.
#include "skin/grow_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

constexpr int kMaxSkinNameLength = 59;      // longest variable name in an expression
constexpr int kMaxExpressionNesting = 100;  // parentheses and unary minus, together

struct SkinVariable {
    uint8_t signature = 0;
    char name[63] = {};  // zero-terminated, as first written
    double value = 0.0;
};

// Variables in creation order; one table per skin load. Lookups go through
// an index by name (ignoring case): skins may define tens of thousands.
class SkinVariableTable {
public:
    std::size_t count() const { return records.count(); }
    bool empty() const { return records.empty(); }
    const SkinVariable& operator[](std::size_t i) const { return records[i]; }
    auto begin() const { return records.begin(); }
    auto end() const { return records.end(); }

    // The first variable of that name (ignoring case), or null.
    const SkinVariable* find(std::string_view name) const;
    SkinVariable* find(std::string_view name);
    void append(const SkinVariable& record);

private:
    GrowList<SkinVariable> records;
    std::unordered_map<std::string, std::size_t> firstByName;  // lower-case name to index
};

// A quick filter for lookups; names differing only in ASCII case share it.
uint8_t nameSignature(std::string_view name);

// A new variable's record; a name longer than the field keeps what fits.
SkinVariable makeSkinVariable(std::string_view name, double value);

// The first variable of that name (ignoring case).
bool lookupVariable(const SkinVariableTable& table, std::string_view name, double& value);
void defineVariable(SkinVariableTable& table, const SkinVariable& record);

// Evaluates from `position` while the operators bind tighter than
// `minimumPrecedence`; `position` ends on the character that stopped it.
bool evaluateExpression(const SkinVariableTable& table, std::string_view text, std::size_t& position,
                        int minimumPrecedence, double& value);

// `name = expression` assigns (creating the variable when it is new) and
// yields the value; anything else is evaluated as one expression.
bool evaluateStatement(SkinVariableTable& table, std::string_view text, double& value);

// A skin value as a 32-bit integer: truncated toward zero, saturated at the
// int32 range, NaN as 0.
int32_t skinInteger(double value);
