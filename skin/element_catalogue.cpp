#include "skin/element_catalogue.h"

#include "skin/xml_gui_editor.h"

int ElementCatalogue::build(xmlGuiEditor&, std::string_view, const SkinAttributeList&, SkinContext&) {
    return kElementUnknown;
}
