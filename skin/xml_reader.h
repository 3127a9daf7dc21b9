#pragma once
// The skin description reader: elements, double-quoted attributes and text,
// nothing else of XML. Names keep their case; consumers compare them
// ignoring ASCII case.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct XmlAttribute {
    std::string name;
    std::optional<std::string> value;  // absent when the quotes were empty
    XmlAttribute* next = nullptr;
};

// Owns its attributes, its children and its following siblings.
struct XmlElement {
    XmlAttribute* attributes = nullptr;
    XmlElement* nextSibling = nullptr;
    XmlElement* firstChild = nullptr;
    std::string name;
    std::optional<std::string> text;  // the last run of character content
};

// Deeper documents fail instead of exhausting the stack.
constexpr int kMaxXmlNesting = 200;

// Parses one element at `position` (leading whitespace allowed). Returns the
// position just behind it and sets `element`, or returns -1 with `element`
// null and nothing left allocated. A NUL byte counts as the end of the text.
std::ptrdiff_t parseXmlElement(std::string_view text, std::ptrdiff_t position, XmlElement*& element);

// The root element of the file, or null when it cannot be read or parsed.
XmlElement* readXmlFile(const std::string& path);

// Releases the element, its children, its following siblings and their attributes.
void freeXmlTree(XmlElement* element);

struct XmlTreeDeleter {
    void operator()(XmlElement* element) const { freeXmlTree(element); }
};
using XmlTree = std::unique_ptr<XmlElement, XmlTreeDeleter>;
