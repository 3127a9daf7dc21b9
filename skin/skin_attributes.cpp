#include "skin/skin_attributes.h"

#include "platform/os/message_box.h"
#include "skin/expression.h"
#include "skin/skin_text.h"

namespace {

constexpr const char* kSkinErrorCaption = "Skin Error";

// The value text of the attribute, or null when the element lacks it.
const std::string* findValue(const SkinAttributeList& list, std::string_view attributeName) {
    if (attributeName.empty()) return list.text;
    for (const SkinAttribute& attribute : list.attributes) {
        if (skin::sameName(attribute.name, attributeName)) return &attribute.value;
    }
    return nullptr;
}

// 1 with `found` set, or the code to return at once.
int locate(const SkinAttributeList& list, std::string_view objectName, std::string_view attributeName,
           SkinAttributeNeed need, const std::string*& found) {
    found = findValue(list, attributeName);
    if (found) return kAttributeRead;
    if (need == SkinAttributeNeed::optional) return kAttributeAbsent;
    reportSkinError("Missing tag ", attributeName, objectName);
    return kAttributeError;
}

} // namespace

void reportSkinError(std::string_view lead, std::string_view attributeName, std::string_view objectName) {
    std::string text(lead);
    text.append(attributeName).append(" for object ").append(objectName);
    os::showMessageBox(kSkinErrorCaption, text.c_str(), os::MessageIcon::error);
}

void makeSkinAttributeList(const XmlElement& element, SkinAttributeList& list) {
    list.attributes.clear();
    for (const XmlAttribute* a = element.attributes; a; a = a->next) {
        list.attributes.append(SkinAttribute{a->name, a->value.value_or(std::string())});
    }
    list.text = element.text ? &*element.text : nullptr;
    list.element = &element;
}

int readSkinAttribute(SkinContext& context, const SkinAttributeList& list, std::string_view objectName,
                      std::string_view attributeName, SkinAttributeNeed need, double& value) {
    const std::string* found = nullptr;
    int code = locate(list, objectName, attributeName, need, found);
    if (code != kAttributeRead) return code;
    if (!evaluateStatement(context.variables, *found, value)) {
        reportSkinError("Error calculating value of tag ", attributeName, objectName);
        return kAttributeError;
    }
    return kAttributeRead;
}

int readSkinAttribute(SkinContext& /*context*/, const SkinAttributeList& list, std::string_view objectName,
                      std::string_view attributeName, SkinAttributeNeed need, std::string& value) {
    const std::string* found = nullptr;
    int code = locate(list, objectName, attributeName, need, found);
    if (code != kAttributeRead) return code;
    value = *found;
    return kAttributeRead;
}
