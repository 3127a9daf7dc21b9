/*
 * Runs short expression and statement texts through the skin's evaluator and checks value, success
 * and stopping position. The SkinVariableTable carries state from call to call: defineVariable and
 * assignments in evaluateStatement add to it, later expressions and lookupVariable read it. Tests
 * build their own tables, so order matters within a test, where a name must be assigned before it
 * is used, but not between tests.
 */
#include "skin/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Operators of one rank work from left to right: 10-4-3 gives 3, and | and & share a rank, so
// 2|1&1 is (2|1)&1 = 1. The shift $ binds less tightly than +, so 1$4+1 shifts 1 by 5 and gives
// 32.
TEST(Expression, EvaluatesWithTheGivenPrecedences) {
    SkinVariableTable table;
    defineVariable(table, makeSkinVariable("Width", 300));
    defineVariable(table, makeSkinVariable("_off", 7));
    // Bit operators cut their operands to integers first, 7.9&3 being 7&3, and the shift count
    // wraps at 32, so 1$33 shifts by 1. An absent operand counts as 0, a closing bracket may be
    // missing, and text after a complete expression is left alone.
    struct Case { const char* text; double value; } cases[] = {
        {"2+3*4", 14},    {"(2+3)*4", 20},  {"-2*3", -6},      {"10-4-3", 3},
        {"8/2/2", 2},     {"2|1&1", 1},     {"1$4+1", 32},     {"7.9&3", 3},
        {".5", 0},        {"12.", 12},      {"", 0},           {"5 6", 5},
        {"WIDTH/2", 150}, {"width - _OFF", 293}, {" \t1 + \t2", 3}, {"--5", 5},
        {"-(2+3)*2", -10}, {"(2+3", 5},     {"((4))", 4},      {"2*(3", 6},
        {"1$33", 2},      {"1$31", -2147483648.0}, {"-7.5|0", -7}, {"6&-2", 6},
        {"3,4", 3},       {"4)", 4},        {"1.5*2", 3},      {"2-", 2},
        {"1 = 2", 1},
    };
    for (auto c : cases) {
        std::size_t position = 0;
        // No case expects -1, so a value left unwritten shows up even where 0 is the right answer.
        double value = -1;
        EXPECT_TRUE(evaluateExpression(table, c.text, position, 0, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// An unknown name fails instead of counting as 0 the way an absent operand does.
TEST(Expression, FailsOnBadNumbersAndUnknownNames) {
    SkinVariableTable table;
    const char* cases[] = {"1.2.3", "2*1..", "height", "2+height", "(unknown)", "-x"};
    for (const char* text : cases) {
        std::size_t position = 0;
        double value = 0;
        EXPECT_FALSE(evaluateExpression(table, text, position, 0, value)) << text;
    }
}

// Blanks after the value are passed over, so 5 6 ends at 2, on the 6. With .5 nothing is consumed,
// and the result is the 0 of an empty expression.
TEST(Expression, StopsAtTheCharacterThatEndsIt) {
    SkinVariableTable table;
    struct Case { const char* text; std::size_t end; } cases[] = {
        {"5 6", 2}, {"3,4", 1}, {"(1+2) x", 6}, {"7", 1}, {".5", 0},
    };
    for (auto c : cases) {
        std::size_t position = 0;
        double value = 0;
        ASSERT_TRUE(evaluateExpression(table, c.text, position, 0, value)) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
}

// Infinity and NaN survive the division and become integers at the bit operator: 1/0|0 saturates
// to 2147483647, and in 0/0&1 the NaN counts as 0.
TEST(Expression, DivisionByZeroIsNotChecked) {
    SkinVariableTable table;
    std::size_t position = 0;
    double value = 0;
    ASSERT_TRUE(evaluateExpression(table, "1/0", position, 0, value));
    EXPECT_TRUE(std::isinf(value));
    position = 0;
    ASSERT_TRUE(evaluateExpression(table, "1/0|0", position, 0, value));
    EXPECT_EQ(value, 2147483647.0);
    position = 0;
    ASSERT_TRUE(evaluateExpression(table, "0/0&1", position, 0, value));
    EXPECT_EQ(value, 0.0);
}

// Open brackets and minus signs both count towards the limit. Exactly kMaxExpressionNesting of
// them still evaluate, and one more fails.
TEST(Expression, NestingBeyondTheLimitFails) {
    SkinVariableTable table;
    auto evaluate = [&](const std::string& text) {
        std::size_t position = 0;
        double value = 0;
        return evaluateExpression(table, text, position, 0, value);
    };
    std::string deepest = std::string(kMaxExpressionNesting, '(') + "1";
    EXPECT_TRUE(evaluate(deepest));
    EXPECT_FALSE(evaluate("(" + deepest));
    EXPECT_TRUE(evaluate(std::string(kMaxExpressionNesting, '-') + "1"));
    EXPECT_FALSE(evaluate(std::string(kMaxExpressionNesting + 1, '-') + "1"));
    EXPECT_FALSE(evaluate(std::string(100000, '(')));
}

TEST(Statement, AssignsAndCreatesVariablesIgnoringCase) {
    SkinVariableTable table;
    double value = 0;
    ASSERT_TRUE(evaluateStatement(table, "Width = 300", value));
    EXPECT_EQ(value, 300);
    ASSERT_TRUE(evaluateStatement(table, "WIDTH/2", value));
    EXPECT_EQ(value, 150);
    ASSERT_TRUE(evaluateStatement(table, "  width\t= Width + 1", value));
    EXPECT_EQ(value, 301);
    ASSERT_EQ(table.count(), 1u);
    EXPECT_STREQ(table[0].name, "Width");  // the name as first written
    double found = 0;
    ASSERT_TRUE(lookupVariable(table, "wIdTh", found));
    EXPECT_EQ(found, 301);
}

// The first = assigns; the rest, b = 3, is an expression that reads b and stops at the second =.
// It therefore fails while b is unknown, and later gives 5 and leaves b as it was.
TEST(Statement, ChainedAssignmentTakesTheSecondNameAsAnExpression) {
    SkinVariableTable table;
    double value = 0;
    EXPECT_FALSE(evaluateStatement(table, "a = b = 3", value));
    EXPECT_FALSE(lookupVariable(table, "a", value));
    ASSERT_TRUE(evaluateStatement(table, "b = 5", value));
    ASSERT_TRUE(evaluateStatement(table, "a = b = 3", value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(lookupVariable(table, "b", value));
    EXPECT_EQ(value, 5);
}

TEST(Statement, FailedAssignmentDefinesNothing) {
    SkinVariableTable table;
    double value = 7;
    EXPECT_FALSE(evaluateStatement(table, "X = Y + 1", value));
    EXPECT_EQ(table.count(), 0u);
}

// A name one character too long is refused, not cut to the limit, where it would match the
// variable already defined.
TEST(Statement, NamesLongerThanTheLimitFail) {
    SkinVariableTable table;
    std::string longest(kMaxSkinNameLength, 'n');
    double value = 0;
    ASSERT_TRUE(evaluateStatement(table, longest + " = 4", value));
    ASSERT_TRUE(evaluateStatement(table, longest + "*2", value));
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(evaluateStatement(table, longest + "n = 4", value));
    EXPECT_FALSE(evaluateStatement(table, longest + "n", value));
}

TEST(Variables, FirstMatchWinsAndSignaturesIgnoreCase) {
    SkinVariableTable table;
    defineVariable(table, makeSkinVariable("Left", 1));
    defineVariable(table, makeSkinVariable("LEFT", 2));
    double value = 0;
    ASSERT_TRUE(lookupVariable(table, "left", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(lookupVariable(table, "lef", value));
    EXPECT_EQ(nameSignature("knob_Row2"), nameSignature("KNOB_row2"));
}

TEST(SkinInteger, TruncatesTowardZeroAndSaturates) {
    // The smallest integer is written as a subtraction because 2147483648 does not fit an int.
    struct Case { double value; int32_t integer; } cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {3e9, 2147483647}, {-3e9, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto c : cases) EXPECT_EQ(skinInteger(c.value), c.integer) << c.value;
}

} // namespace

namespace {

TEST(SkinVariables, ALargeTableFindsEachNameIgnoringCaseAndKeepsTheFirstOfAName) {
    SkinVariableTable table;
    for (int i = 0; i < 5000; ++i) {
        double value = 0;
        const std::string number = std::to_string(i);
        ASSERT_TRUE(evaluateStatement(table, std::string("v").append(number).append(" = ").append(number), value));
    }
    // defineVariable adds a record without looking for the name, unlike an assignment. The 5000
    // numbered names, this one and Twice make the 5002 records counted below, and v17 must still
    // give 17, not -1.
    defineVariable(table, makeSkinVariable("V17", -1));  // a second record of a name already there
    double value = 0;
    ASSERT_TRUE(evaluateStatement(table, "Twice = 1", value));
    ASSERT_TRUE(evaluateStatement(table, "TWICE = 2", value));  // assigns, defines nothing new
    EXPECT_EQ(table.count(), 5002u);
    struct Case {
        const char* name;
        bool found;
        double value;
    } cases[] = {
        {"v0", true, 0}, {"V4999", true, 4999}, {"v17", true, 17}, {"twice", true, 2},
        {"v5000", false, 0}, {"v", false, 0}, {"v00", false, 0}, {"v49990", false, 0},
    };
    for (const Case& c : cases) {
        double v = -5;
        EXPECT_EQ(lookupVariable(table, c.name, v), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(v, c.value) << c.name;
        }
    }
}

} // namespace
