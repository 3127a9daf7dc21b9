#pragma once
// The skin elements the base editor knows, each built from its attributes
// into a control of the editor's frame.
#include "skin/skin_attributes.h"
#include "skin/skin_context.h"

#include <string_view>

class xmlGuiEditor;

class ElementCatalogue {
public:
    // kElementBuilt, kElementFailed or kElementUnknown (see xml_gui_editor.h).
    static int build(xmlGuiEditor& editor, std::string_view name, const SkinAttributeList& attributes,
                     SkinContext& context);
};
