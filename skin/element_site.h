#pragma once
// What one element builder works with: the editor, the load's context and
// the element's attributes, with readers that report in the skin's terms.
#include "skin/skin_attributes.h"
#include "skin/skin_context.h"

#include <cstdint>
#include <string>
#include <string_view>

class CBitmap;
class CControl;
class CFrame;
class CView;
class xmlGuiEditor;
struct CRect;

struct ElementSite {
    xmlGuiEditor& editor;
    SkinContext& context;
    const SkinAttributeList& attributes;
    std::string_view name;  // the element's own name, for messages

    // A required numeric attribute; false when it was reported.
    bool number(std::string_view attribute, double& value) const;
    bool integer(std::string_view attribute, int32_t& value) const;
    // An optional one: `fallback` when absent; false only when reported.
    bool number(std::string_view attribute, double& value, double fallback) const;
    bool integer(std::string_view attribute, int32_t& value, int32_t fallback) const;
    // A required string attribute.
    bool text(std::string_view attribute, std::string& value) const;
    // An optional one: kAttributeRead, kAttributeError or kAttributeAbsent.
    int optionalText(std::string_view attribute, std::string& value) const;
    // An optional yes/no one, answered as optionalText: `yes` when it was read
    // and its first character is 'y', 'Y' or '1'.
    int optionalYes(std::string_view attribute, bool& yes) const;

    // The skin's bitmap of that file; null after "Bitmap not found" was
    // shown with `caption`.
    CBitmap* bitmap(const std::string& file, const char* caption = kBitmapNotFound) const;
    // The optional bitmap attribute: `fallback` when absent; false when a
    // read or the bitmap failed.
    bool optionalBitmap(std::string_view attribute, CBitmap*& bitmap, CBitmap* fallback) const;

    // x, y, x + width, y + height, each sum in floating point, then truncated.
    static CRect rectangle(double x, double y, double width, double height);

    CFrame* frame() const;
    int32_t parameterCount() const;
    // Adds the view to the frame (which takes its reference).
    void add(CView* view) const;

    static constexpr const char* kBitmapNotFound = "Bitmap not found";
    static constexpr const char* kButtonBitmapNotFound = "VELLUM: Bitmap not found";
};
