#pragma once
// A shipped skin read from the built bundle the way the editor reads it:
// the description, its variables, and each element's evaluated attributes,
// rectangle and bitmaps.
#include "skin/skin_attributes.h"
#include "skin/skin_context.h"
#include "skin/xml_reader.h"

#include <map>
#include <string>
#include <vector>

class CBitmap;

struct ViewRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const ViewRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct SkinElement {
    std::string name;  // lower case
    std::map<std::string, double> numbers;       // numeric attributes, names in lower case
    std::map<std::string, std::string> strings;  // string attributes, names in lower case
    std::vector<std::string> entries;            // an option menu's list
    std::vector<std::string> problems;           // unknown attributes, failed evaluations
    bool hasRect = false;
    ViewRect rect;  // where the editor puts the view

    int integer(const std::string& attribute, int fallback = -1) const;
    bool isParameterControl() const;  // a control the editor ties to a parameter by its id
};

class ShippedSkin {
public:
    ~ShippedSkin();

    // Reads <bundle>/<folder>/skin.xml; false when it is not well formed.
    bool load(const std::string& folder);

    const std::string& folderPath() const { return skinFolder; }
    const XmlElement* gui() const { return guiElement; }
    const std::vector<SkinElement>& elements() const { return list; }
    // Message boxes the skin's CONSTANTS and attributes raised.
    const std::vector<std::string>& messages() const { return shown; }
    // The decoded bitmap (colour key applied as the skin store applies it), or null.
    CBitmap* bitmap(const std::string& name);
    double variable(const char* name) const;

private:
    void readElement(const XmlElement& element);
    void place(SkinElement& element);

    XmlTree tree;
    const XmlElement* guiElement = nullptr;
    std::string skinFolder;
    SkinContext context;
    std::vector<SkinElement> list;
    std::vector<std::string> shown;
};

// The built bundle: $AURIVELLE_BUNDLE, else the one this build writes.
std::string bundleFolder();
