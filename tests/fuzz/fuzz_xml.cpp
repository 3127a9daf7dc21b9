// Any bytes: the reader either builds a tree or fails, never crashes or leaks.
#include "skin/xml_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Walks the whole tree so every string and link is touched.
std::size_t visit(const XmlElement* element, int depth) {
    std::size_t total = 0;
    for (; element; element = element->nextSibling) {
        total += element->name.size() + (element->text ? element->text->size() : 0);
        for (const XmlAttribute* a = element->attributes; a; a = a->next) {
            total += a->name.size() + (a->value ? a->value->size() : 0);
        }
        if (depth > kMaxXmlNesting) __builtin_trap();
        total += visit(element->firstChild, depth + 1);
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlElement* root = nullptr;
    std::ptrdiff_t end = parseXmlElement(text, 0, root);
    if (end < 0) {
        if (root) __builtin_trap();
        return 0;
    }
    if (!root || static_cast<std::size_t>(end) > size || root->nextSibling) __builtin_trap();
    visit(root, 1);
    freeXmlTree(root);
    return 0;
}
