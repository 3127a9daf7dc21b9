/*
 * Feeds literal documents to parseXmlElement and small files to readXmlFile, then checks the tree
 * that comes back or that there is none. Most tests go through parse(), which hands the raw root
 * to an XmlTree, so a test ends by releasing what it read and a failed document shows as an empty
 * tree. The list helpers turn the linked attributes and children into vectors, so one comparison
 * covers both content and order. The file tests at the end write their bytes into a temporary
 * folder of their own.
 */
#include "skin/xml_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads one element from offset 0. A negative position means failure, and then root must have
// stayed null, which is checked here for all the failing documents that pass through. The position
// itself is dropped, so text behind the root goes unnoticed.
XmlTree parse(std::string_view text) {
    XmlElement* root = nullptr;
    std::ptrdiff_t end = parseXmlElement(text, 0, root);
    if (end < 0) {
        EXPECT_EQ(root, nullptr) << text;
    }
    return XmlTree(root);
}

std::vector<std::string> attributeNames(const XmlElement& e) {
    std::vector<std::string> names;
    for (const XmlAttribute* a = e.attributes; a; a = a->next) names.push_back(a->name);
    return names;
}

std::vector<std::string> childNames(const XmlElement& e) {
    std::vector<std::string> names;
    for (const XmlElement* c = e.firstChild; c; c = c->nextSibling) names.push_back(c->name);
    return names;
}

// nested(2) gives "<e><e></e></e>", so depth counts the root as well.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

TEST(XmlReader, EmptyElementHasNothingBelowIt) {
    XmlTree root = parse("<GUI></GUI>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "GUI");
    EXPECT_EQ(root->attributes, nullptr);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(root->nextSibling, nullptr);
    EXPECT_FALSE(root->text.has_value());
}

TEST(XmlReader, AttributesKeepDocumentOrderAndVerbatimValues) {
    // Spaces may surround the equals sign, a ">" inside quotes does not end the tag, and entities
    // and line breaks come through undecoded.
    XmlTree root = parse("<knob x = \"10\" y=\"20\" _z=\"A > B\" amp=\"&amp;\" lines=\"1\n2\"/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(attributeNames(*root), (std::vector<std::string>{"x", "y", "_z", "amp", "lines"}));
    const XmlAttribute* a = root->attributes;
    EXPECT_EQ(a->value, "10");
    EXPECT_EQ(a->next->value, "20");
    EXPECT_EQ(a->next->next->value, "A > B");
    EXPECT_EQ(a->next->next->next->value, "&amp;");
    EXPECT_EQ(a->next->next->next->next->value, "1\n2");
}

TEST(XmlReader, BareNamesAreDroppedAndEmptyQuotesGiveNoValue) {
    XmlTree root = parse("<a flag x=\"1\" other y=\"\"></a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(attributeNames(*root), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(root->attributes->value, "1");
    // y="" still makes an attribute node, but its value is an empty optional. A bare name such as
    // flag makes no node at all.
    EXPECT_FALSE(root->attributes->next->value.has_value());
}

// A later run of text replaces an earlier one: "one<b/>two" gives "two". With nothing behind the
// child, as in "one<b/>", the earlier "one" stays. Whitespace at the end of a run is kept.
TEST(XmlReader, TextDropsLeadingWhitespaceAndKeepsTheLastRun) {
    struct Case { const char* xml; const char* text; } cases[] = {
        {"<entry>  Sine  </entry>", "Sine  "},
        {"<a>one<b/>two</a>", "two"},
        {"<a>one<b/></a>", "one"},
        {"<a>\n\tA,\r\n B = 10\n</a>", "A,\r\n B = 10\n"},
    };
    for (auto c : cases) {
        XmlTree root = parse(c.xml);
        ASSERT_TRUE(root) << c.xml;
        EXPECT_EQ(root->text, c.text) << c.xml;
    }
}

TEST(XmlReader, ChildrenKeepDocumentOrder) {
    XmlTree root = parse("<GUI><background filename=\"bg.png\"/>\n <knob/><list><entry>x</entry></list></GUI>");
    ASSERT_TRUE(root);
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"background", "knob", "list"}));
    const XmlElement* list = root->firstChild->nextSibling->nextSibling;
    EXPECT_EQ(childNames(*list), (std::vector<std::string>{"entry"}));
    EXPECT_EQ(list->firstChild->text, "x");
}

// Space is allowed between "/" and ">" and around a closing name, and the closing name may differ
// in case from the opening one.
TEST(XmlReader, AcceptedForms) {
    const char* cases[] = {
        "<knob / >",
        "<knob/>",
        "  \n<knob x=\"1\"/>",
        "<list></LIST>",
        "<list></ list >",
        "<GUI/><second/>",         // whatever follows the root is ignored
        "<GUI/><?xml version?>",   // even when it is not well formed
    };
    for (const char* xml : cases) EXPECT_TRUE(parse(xml)) << xml;
}

// Prologs, comments, DOCTYPE and CDATA count as errors here, as do unquoted or single-quoted
// values, crossed tags and missing ends.
TEST(XmlReader, EverySyntaxErrorFailsTheDocument) {
    const char* cases[] = {
        "",
        "   ",
        "<?xml version=\"1.0\"?><GUI></GUI>",
        "<!-- skin --><GUI></GUI>",
        "<GUI><!-- note --></GUI>",
        "<!DOCTYPE gui><GUI></GUI>",
        "<GUI><![CDATA[x]]></GUI>",
        "<1a/>",
        "< a/>",
        "text<a/>",
        "<list></lists>",
        "<a><b></a></b>",
        "<a x=1/>",
        "<a x='1'/>",
        "<a x=\"1/>",
        "<a x=\"1\"",
        "<a",
        "<a/",
        "<a / x>",
        "<a>",
        "<a>text",
        "<a><b/>",
        "<a></a",
        "<a?>",
        "<a x=\"1\"?></a>",
        "<a></>",
    };
    for (const char* xml : cases) EXPECT_FALSE(parse(xml)) << xml;
}

TEST(XmlReader, ReturnsThePositionBehindTheElement) {
    XmlElement* root = nullptr;
    std::string text = "  <a x=\"1\"></a> tail";
    // Two spaces, nine characters of opening tag and four of closing tag make 15, the index of the
    // space before "tail".
    EXPECT_EQ(parseXmlElement(text, 0, root), 15);
    // Ownership has to move before the next call, because that call overwrites root.
    XmlTree owned(root);
    ASSERT_TRUE(owned);
    EXPECT_EQ(text.substr(15), " tail");
    EXPECT_EQ(parseXmlElement(text, 15, root), -1);
    EXPECT_EQ(root, nullptr);
}

TEST(XmlReader, EveryTruncationFailsAndLeavesNothingAllocated) {
    // The leak checker of the sanitizer build sees anything a failed parse leaves behind.
    std::string text =
        "<GUI a=\"1\" b=\"\"><CONSTANTS>A, B</CONSTANTS><knob x=\"1\" flag y=\"2\"/>"
        "<optionmenu><list><entry> Sine </entry><entry>Saw</entry></list></optionmenu>text</GUI>";
    ASSERT_TRUE(parse(text));
    // Each proper prefix lacks at least the final ">". The view still points into the full text,
    // so a reader that ignored the length would find the rest and succeed.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(parse(std::string_view(text).substr(0, length))) << length;
    }
}

TEST(XmlReader, NestingBeyondTheLimitFailsInsteadOfExhaustingTheStack) {
    // The limit itself is still accepted, and one level more is refused.
    EXPECT_TRUE(parse(nested(kMaxXmlNesting)));
    EXPECT_FALSE(parse(nested(kMaxXmlNesting + 1)));
    EXPECT_FALSE(parse(nested(100000)));
}

// The siblings are all at one depth, so the nesting limit does not apply. Releasing them is part
// of the test: recursion along nextSibling would take a stack frame for each of the 100000
// elements.
TEST(XmlReader, LongSiblingChainsAreReadAndReleased) {
    std::string text = "<GUI>";
    for (int i = 0; i < 100000; ++i) text += "<k/>";
    text += "</GUI>";
    XmlTree root = parse(text);
    ASSERT_TRUE(root);
    int count = 0;
    for (const XmlElement* c = root->firstChild; c; c = c->nextSibling) ++count;
    EXPECT_EQ(count, 100000);
}

TEST(XmlReader, NulByteEndsTheText) {
    // The lengths are given because a view made from the bare literal would stop at the NUL and
    // test a shorter document.
    EXPECT_FALSE(parse(std::string_view("<a>\0</a>", 8)));
    EXPECT_FALSE(parse(std::string_view("<a x=\"\0\"/>", 10)));
}

class XmlFile : public ::testing::Test {
protected:
    std::filesystem::path folder;
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/aurivelle-xml-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string write(const char* name, const std::string& content) {
        std::string path = (folder / name).string();
        // Binary mode puts the bytes on disk as given, which the line-end test relies on.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        return path;
    }
};

TEST_F(XmlFile, ReadsAFileWithLineEndsAsLf) {
    // The reader returns a raw pointer, and XmlTree takes it over. Turning CR LF into LF belongs
    // to reading a file: parseXmlElement leaves "\r\n" in the text.
    XmlTree root(readXmlFile(write("skin.xml", "<GUI>\r\n<CONSTANTS>A\r\nB\r\n</CONSTANTS>\r\n</GUI>\r\n")));
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->firstChild);
    EXPECT_EQ(root->firstChild->text, "A\nB\n");
}

TEST_F(XmlFile, MissingOrBrokenFilesGiveNothing) {
    EXPECT_EQ(readXmlFile((folder / "absent.xml").string()), nullptr);
    EXPECT_EQ(readXmlFile(write("broken.xml", "<GUI><knob x=\"1\"></GUI>")), nullptr);
    // A folder is tried as well, since on Linux fopen can open one for reading although no bytes
    // can be read from it.
    EXPECT_EQ(readXmlFile(folder.string()), nullptr);
}

} // namespace
