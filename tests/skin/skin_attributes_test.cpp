/*
 * Feeds constant lists and parsed XML elements to the skin's attribute code and checks the values,
 * the variables left behind and the error messages. A message sink installed by the base fixture
 * collects what would have been shown, so silence can be tested as well as errors. For attributes,
 * load parses an element and flattens it into a list, and readSkinAttribute then looks names up in
 * that list and evaluates numbers against the variables of the context.
 */
#include "skin/skin_attributes.h"
#include "skin/skin_constants.h"

#include "platform/os/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Message {
    std::string caption;
    std::string text;
    os::MessageIcon icon;
};

// Records every message box instead of showing it.
class RecordedMessages : public ::testing::Test {
protected:
    std::vector<Message> messages;
    os::MessageSink previous;
    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown has to put the previous one back
        // before the fixture is destroyed.
        previous = os::setMessageSink([this](const std::string& caption, const std::string& text, os::MessageIcon icon) {
            messages.push_back({caption, text, icon});
        });
    }
    void TearDown() override { os::setMessageSink(previous); }
};

// A failed lookup is noted with EXPECT because ASSERT cannot be used in a function that returns a
// value; the caller then gets -12345, which no test expects.
double valueOf(const SkinVariableTable& table, const char* name) {
    double value = -12345;
    EXPECT_TRUE(lookupVariable(table, name, value)) << name;
    return value;
}

using Constants = RecordedMessages;

// A bare name gets the last result plus 1, starting from 0: A is 1, B sets 10, and C becomes 11.
TEST_F(Constants, BareNamesAreNumberedFromTheLastGoodResult) {
    SkinVariableTable table;
    evaluateConstants(table, "A\nB = 10\nC");
    EXPECT_EQ(valueOf(table, "A"), 1);
    EXPECT_EQ(valueOf(table, "B"), 10);
    EXPECT_EQ(valueOf(table, "C"), 11);
    EXPECT_TRUE(messages.empty());
}

// The empty statements between commas and line ends define nothing and use up no number, so THREE
// is 3 although two commas and a line end come before it.
TEST_F(Constants, StatementsAreCutAtCommasAndLineEnds) {
    SkinVariableTable table;
    evaluateConstants(table, "\r\n  ONE, TWO,,\r\n\t THREE ,\n BASE = 2.5 * 4\r\nNEXT,");
    EXPECT_EQ(valueOf(table, "ONE"), 1);
    EXPECT_EQ(valueOf(table, "TWO"), 2);
    EXPECT_EQ(valueOf(table, "THREE"), 3);
    EXPECT_EQ(valueOf(table, "BASE"), 10);
    EXPECT_EQ(valueOf(table, "NEXT"), 11);
    EXPECT_EQ(table.count(), 5u);
}

TEST_F(Constants, EachElementNumbersFromZeroIntoTheSameTable) {
    SkinVariableTable table;
    evaluateConstants(table, "A, B");
    evaluateConstants(table, "C");
    EXPECT_EQ(valueOf(table, "B"), 2);
    EXPECT_EQ(valueOf(table, "C"), 1);
}

// A failure leaves the last good result at 5. The bare 1.2.3 is first rewritten with the next
// number, 6, and fails in that form, so B gets the same 6.
TEST_F(Constants, AFailingStatementIsShownAsTheCaptionAndSkipped) {
    SkinVariableTable table;
    evaluateConstants(table, "A = 5\nX = Y + 1\n1.2.3\nB");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].caption, "X = Y + 1");
    EXPECT_EQ(messages[0].text, "Expression parser error");
    EXPECT_EQ(messages[0].icon, os::MessageIcon::none);
    EXPECT_EQ(messages[1].caption, "1.2.3 = 6");  // the rewritten form
    EXPECT_EQ(messages[1].text, "Expression parser error");
    EXPECT_EQ(valueOf(table, "B"), 6);
    double value = 0;
    EXPECT_FALSE(lookupVariable(table, "X", value));
}

// A small element as the skin load hands it over.
class Attributes : public RecordedMessages {
protected:
    SkinContext context;
    XmlTree tree;
    SkinAttributeList list;
    // The tree takes ownership of the parsed element before the list is made. The list points back
    // into that element, so the tree must stay alive as long as the list is used.
    void load(const char* xml) {
        XmlElement* root = nullptr;
        ASSERT_GE(parseXmlElement(xml, 0, root), 0) << xml;
        tree.reset(root);
        makeSkinAttributeList(*root, list);
    }
};

// An attribute with no value, like flag, is left out, while an empty value is kept. Both x entries
// stay, and which one counts is settled when the list is read.
TEST_F(Attributes, TheListFlattensAttributesInDocumentOrder) {
    load("<knob x=\"1\" flag y=\"\" x=\"2\">label</knob>");
    ASSERT_EQ(list.attributes.count(), 3u);
    EXPECT_EQ(list.attributes[0].name, "x");
    EXPECT_EQ(list.attributes[1].name, "y");
    EXPECT_EQ(list.attributes[1].value, "");
    EXPECT_EQ(list.attributes[2].value, "2");
    ASSERT_NE(list.text, nullptr);
    EXPECT_EQ(*list.text, "label");
    EXPECT_EQ(list.element, tree.get());
}

// The reading order matters: x defines LEFT as 40, and w can then compute 80 from it. An empty
// value gives 0, and of the two id attributes the first one wins.
TEST_F(Attributes, NumericValuesAreStatementsThatMayDefineVariables) {
    load("<knob X=\"LEFT = 40\" y=\"\" w=\"left * 2\" id=\"3\" id=\"4\"/>");
    struct Case { const char* attribute; double value; } cases[] = {
        {"x", 40}, {"Y", 0}, {"w", 80}, {"ID", 3},
    };
    for (auto c : cases) {
        double value = -1;
        EXPECT_EQ(readSkinAttribute(context, list, "knob", c.attribute, SkinAttributeNeed::required, value), 1)
            << c.attribute;
        EXPECT_EQ(value, c.value) << c.attribute;
    }
    EXPECT_EQ(valueOf(context.variables, "Left"), 40);
    EXPECT_TRUE(messages.empty());
}

// The empty attribute name asks for the element's text, which loses its leading blanks but keeps
// the trailing one.
TEST_F(Attributes, StringValuesAndTheElementText) {
    load("<entry bitmap_bk=\"Knob.PNG\" empty=\"\">  Sine </entry>");
    std::string value;
    EXPECT_EQ(readSkinAttribute(context, list, "entry", "BITMAP_BK", SkinAttributeNeed::required, value), 1);
    EXPECT_EQ(value, "Knob.PNG");
    EXPECT_EQ(readSkinAttribute(context, list, "entry", "empty", SkinAttributeNeed::required, value), 1);
    EXPECT_EQ(value, "");
    EXPECT_EQ(readSkinAttribute(context, list, "entry", "", SkinAttributeNeed::required, value), 1);
    EXPECT_EQ(value, "Sine ");
    EXPECT_TRUE(messages.empty());
}

// The result -1 means absent but allowed, and the caller's value stays untouched, so a default can
// be set before the call. An element without text counts as absent too.
TEST_F(Attributes, AbsentOptionalAttributesAreSilent) {
    load("<knob x=\"1\"/>");
    double number = 5;
    std::string text = "kept";
    EXPECT_EQ(readSkinAttribute(context, list, "knob", "default", SkinAttributeNeed::optional, number), -1);
    EXPECT_EQ(readSkinAttribute(context, list, "knob", "stackbmp", SkinAttributeNeed::optional, text), -1);
    EXPECT_EQ(readSkinAttribute(context, list, "knob", "", SkinAttributeNeed::optional, text), -1);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Attributes, ErrorsAreReportedAsSkinErrors) {
    load("<slider x=\"1\" y=\"undefined + 1\" len=\"1.2.3\"/>");
    double number = 0;
    std::string text;
    EXPECT_EQ(readSkinAttribute(context, list, "slider", "id", SkinAttributeNeed::required, number), 0);
    EXPECT_EQ(readSkinAttribute(context, list, "slider", "bitmap_handle", SkinAttributeNeed::required, text), 0);
    EXPECT_EQ(readSkinAttribute(context, list, "slider", "y", SkinAttributeNeed::required, number), 0);
    // Being optional excuses absence alone: len is there but cannot be evaluated, so it gives 0
    // and a message like a required attribute.
    EXPECT_EQ(readSkinAttribute(context, list, "slider", "len", SkinAttributeNeed::optional, number), 0);
    const char* texts[] = {
        "Missing tag id for object slider",
        "Missing tag bitmap_handle for object slider",
        "Error calculating value of tag y for object slider",
        "Error calculating value of tag len for object slider",
    };
    ASSERT_EQ(messages.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i].caption, "Skin Error");
        EXPECT_EQ(messages[i].text, texts[i]);
        EXPECT_EQ(messages[i].icon, os::MessageIcon::error);
    }
}

} // namespace
