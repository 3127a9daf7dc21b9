/*
 * Turns a skin's XML into a SkinLayout: the variables from its CONSTANTS blocks and one item for
 * each other child of the GUI element. Children are handled in document order against one shared
 * variable table, so an expression in an attribute can use only the constants that stand above it.
 * A message sink is swapped in meanwhile, so that errors in the constants come back as text.
 */
#include "tools/skinart/skin_layout.h"

#include "platform/os/message_box.h"
#include "skin/skin_constants.h"
#include "skin/skin_text.h"
#include "skin/xml_reader.h"

#include <string_view>

std::string lowerName(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = skin::lowerAscii(c);
    return lower;
}

namespace {

// Attributes the element catalogue reads as numbers; all others are text.
bool isNumeric(const std::string& name) {
    static const char* const kNumeric[] = {"x", "y", "w", "h", "len", "id", "link", "entries", "style",
                                           "xoff", "yoff", "default", "leds", "src", "dst", "font", "halign",
                                           "txtface"};
    for (const char* n : kNumeric)
        if (name == n) return true;
    return false;
}

// Looks only at the given element and its later siblings, not at their children.
const XmlElement* findGui(const XmlElement* root) {
    for (const XmlElement* e = root; e; e = e->nextSibling)
        if (skin::sameName(e->name, "GUI")) return e;
    return nullptr;
}

// Numeric attributes are evaluated even when the item has no field for them, so a bad `font`
// expression also fails the read. An attribute without a value counts as empty text.
bool readItem(const XmlElement& element, SkinVariableTable& variables, LayoutItem& item, std::string& error) {
    item.element = lowerName(element.name);
    for (const XmlAttribute* a = element.attributes; a; a = a->next) {
        const std::string name = lowerName(a->name);
        const std::string text = a->value.value_or("");
        if (!isNumeric(name)) {
            item.strings[name] = text;
            continue;
        }
        double v = 0.0;
        if (!evaluateStatement(variables, text, v)) {
            error = "cannot evaluate " + name + "=\"" + text + "\" of <" + element.name + ">";
            return false;
        }
        if (name == "x") item.x = v;
        else if (name == "y") item.y = v;
        else if (name == "w") item.w = v;
        else if (name == "h") item.h = v;
        else if (name == "id") item.id = skinInteger(v);
        else if (name == "link") item.link = skinInteger(v);
        else if (name == "entries") item.entries = skinInteger(v);
    }
    return true;
}

} // namespace

bool SkinLayout::has(const char* name) const {
    double v = 0.0;
    return lookupVariable(variables, name, v);
}

// Returns 0 for an unknown name too; has() tells the two cases apart.
double SkinLayout::value(const char* name) const {
    double v = 0.0;
    return lookupVariable(variables, name, v) ? v : 0.0;
}

bool readSkinLayout(const std::string& path, SkinLayout& layout, std::string& error) {
    XmlTree tree(readXmlFile(path));
    if (!tree) {
        error = path + " cannot be read or is not well formed";
        return false;
    }
    const XmlElement* gui = findGui(tree.get());
    if (!gui) {
        error = path + " has no GUI element";
        return false;
    }
    // A failing CONSTANTS statement would show a message box in the editor.
    std::string constantsError;
    os::MessageSink previous = os::setMessageSink(
        [&constantsError](const std::string& caption, const std::string& text, os::MessageIcon) {
            // Keeps the first message only, as later ones may just follow from it.
            if (constantsError.empty()) constantsError = text + ": " + caption;
        });
    bool ok = true;
    // A failed item ends the loop through `ok` rather than a return, so the sink is still put back
    // below.
    for (const XmlElement* child = gui->firstChild; child && ok; child = child->nextSibling) {
        if (skin::sameName(child->name, "CONSTANTS")) {
            if (child->text) evaluateConstants(layout.variables, *child->text);
            continue;
        }
        LayoutItem item;
        ok = readItem(*child, layout.variables, item, error);
        if (ok) layout.items.push_back(std::move(item));
    }
    // The temporary sink refers to the local constantsError and must not outlive this function.
    os::setMessageSink(previous);
    // An item's own error takes precedence over a message from the constants. After a failure the
    // layout may be partly filled.
    if (ok && !constantsError.empty()) {
        error = constantsError;
        ok = false;
    }
    return ok;
}
