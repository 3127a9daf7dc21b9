#include "skin/xml_reader.h"

#include "platform/os/files.h"
#include "skin/skin_text.h"

#include <cstdint>
#include <vector>

namespace {

using skin::isLetter;
using skin::isNameChar;
using Position = std::ptrdiff_t;

class XmlParser {
public:
    explicit XmlParser(std::string_view source) : text(source) {}

    // Parses the element at p; returns the position behind it, or -1.
    Position parseElement(Position p, int depth, XmlElement*& result);

private:
    std::string_view text;

    char at(Position p) const { return p < static_cast<Position>(text.size()) ? text[static_cast<size_t>(p)] : '\0'; }
    bool atEnd(Position p) const { return at(p) == '\0'; }
    static bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    Position skipWhitespace(Position p) const {
        while (isWhitespace(at(p))) ++p;
        return p;
    }
    Position skipNameChars(Position p) const {
        while (isNameChar(at(p))) ++p;
        return p;
    }
    std::string_view slice(Position from, Position to) const {
        return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    }

    Position attributes(Position p, XmlElement& element);
    Position content(Position p, int depth, XmlElement& element);
};

Position XmlParser::parseElement(Position p, int depth, XmlElement*& result) {
    result = nullptr;
    if (depth > kMaxXmlNesting) return -1;
    p = skipWhitespace(p);
    if (at(p) != '<' || !isLetter(at(p + 1))) return -1;
    ++p;
    Position nameEnd = skipNameChars(p);
    auto* made = new XmlElement;
    made->name = slice(p, nameEnd);
    p = attributes(nameEnd, *made);
    if (p >= 0) {
        if (at(p) == '/') {
            p = skipWhitespace(p + 1);
            p = at(p) == '>' ? p + 1 : -1;
        } else if (at(p) == '>') {
            p = content(p + 1, depth, *made);
        } else {
            // A tag ending in anything else (a stray '?', '-', or the end of
            // the text) is not part of the subset.
            p = -1;
        }
    }
    if (p < 0) {
        freeXmlTree(made);
        return -1;
    }
    result = made;
    return p;
}

Position XmlParser::attributes(Position p, XmlElement& element) {
    XmlAttribute** tail = &element.attributes;
    p = skipWhitespace(p);
    while (isLetter(at(p)) || at(p) == '_') {
        Position nameEnd = skipNameChars(p);
        std::string_view name = slice(p, nameEnd);
        p = skipWhitespace(nameEnd);
        if (at(p) != '=') continue;  // a bare name is dropped
        p = skipWhitespace(p + 1);
        if (at(p) != '"') return -1;
        Position valueStart = ++p;
        while (!atEnd(p) && at(p) != '"') ++p;
        if (atEnd(p)) return -1;
        auto* attribute = new XmlAttribute;
        attribute->name = name;
        if (p > valueStart) attribute->value = std::string(slice(valueStart, p));
        *tail = attribute;
        tail = &attribute->next;
        p = skipWhitespace(p + 1);
    }
    return p;
}

Position XmlParser::content(Position p, int depth, XmlElement& element) {
    XmlElement** tail = &element.firstChild;
    for (;;) {
        p = skipWhitespace(p);
        if (atEnd(p)) return -1;
        if (at(p) != '<') {
            Position runStart = p;
            while (!atEnd(p) && at(p) != '<') ++p;
            if (atEnd(p)) return -1;
            element.text = std::string(slice(runStart, p));
            continue;
        }
        if (at(p + 1) == '/') {
            p = skipWhitespace(p + 2);
            Position nameEnd = skipNameChars(p);
            std::string_view closing = slice(p, nameEnd);
            p = skipWhitespace(nameEnd);
            if (at(p) != '>' || !skin::sameName(closing, element.name)) return -1;
            return p + 1;
        }
        XmlElement* child = nullptr;
        p = parseElement(p, depth + 1, child);
        if (p < 0) return -1;
        *tail = child;
        tail = &child->nextSibling;
    }
}

void freeAttributes(XmlAttribute* attribute) {
    while (attribute) {
        XmlAttribute* next = attribute->next;
        delete attribute;
        attribute = next;
    }
}

} // namespace

std::ptrdiff_t parseXmlElement(std::string_view text, std::ptrdiff_t position, XmlElement*& element) {
    element = nullptr;
    if (position < 0) return -1;
    return XmlParser(text).parseElement(position, 1, element);
}

XmlElement* readXmlFile(const std::string& path) {
    // A skin description is a few kilobytes; a FIFO or device is never one,
    // and is never waited on.
    constexpr size_t kLargestDescription = 4 << 20;
    std::vector<uint8_t> bytes;
    if (os::readRegularFile(path, kLargestDescription, bytes) != os::FileRead::ok) return nullptr;
    // Line ends arrive as LF, as a text-mode read would deliver them.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(static_cast<char>(bytes[i]));
    }
    XmlElement* root = nullptr;
    if (parseXmlElement(text, 0, root) < 0) return nullptr;
    return root;
}

void freeXmlTree(XmlElement* element) {
    // Iterative, so neither long sibling chains nor deep trees use the stack:
    // an element's children are spliced in front of its following siblings.
    while (element) {
        if (XmlElement* child = element->firstChild) {
            XmlElement* last = child;
            while (last->nextSibling) last = last->nextSibling;
            last->nextSibling = element->nextSibling;
            element->nextSibling = child;
            element->firstChild = nullptr;
        }
        XmlElement* next = element->nextSibling;
        freeAttributes(element->attributes);
        delete element;
        element = next;
    }
}
