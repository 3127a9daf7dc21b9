#pragma once
// One skin element as the element builders see it, and the reader through
// which they take its attribute values.
#include "skin/grow_list.h"
#include "skin/skin_context.h"
#include "skin/xml_reader.h"

#include <string>
#include <string_view>

struct SkinAttribute {
    std::string name;
    std::string value;  // empty when the attribute had no value
};

struct SkinAttributeList {
    GrowList<SkinAttribute> attributes;   // in document order
    const std::string* text = nullptr;    // the element's text; null when it has none
    const XmlElement* element = nullptr;  // for its child elements
};

// Flattens the element's attributes; the list refers to the element's text
// and must not outlive the tree.
void makeSkinAttributeList(const XmlElement& element, SkinAttributeList& list);

// "<lead><attribute> for object <object>" under "Skin Error", as every
// attribute the builders cannot use is reported.
void reportSkinError(std::string_view lead, std::string_view attributeName, std::string_view objectName);

enum class SkinAttributeNeed { required, optional };

constexpr int kAttributeRead = 1;
constexpr int kAttributeError = 0;    // already reported to the user
constexpr int kAttributeAbsent = -1;  // optional and missing, nothing reported

// Reads the first attribute of that name (ignoring case); an empty attribute
// name reads the element's text. Numeric values are evaluated as statements
// into the context's variables, so they may define variables too.
int readSkinAttribute(SkinContext& context, const SkinAttributeList& list, std::string_view objectName,
                      std::string_view attributeName, SkinAttributeNeed need, double& value);
int readSkinAttribute(SkinContext& context, const SkinAttributeList& list, std::string_view objectName,
                      std::string_view attributeName, SkinAttributeNeed need, std::string& value);
