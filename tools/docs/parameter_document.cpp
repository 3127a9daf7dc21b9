#include "tools/docs/parameter_document.h"

#include "instrument/parameter_catalogue.h"
#include "tools/bank/lv2_presets.h"
#include "tools/bank/parameter_keys.h"
#include "tools/bank/parameter_law_text.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kIntroduction =
    "# Parameters\n"
    "\n"
    "<!-- Made by aurivelle-docs from instrument/parameter_catalogue.cpp; a test checks that it is\n"
    "     up to date. Refresh it with: build/tools/docs/aurivelle-docs parameters docs/parameters.md -->\n"
    "\n"
    "Aurivelle has 42 parameters. Every host stores and automates each as a number from 0 to 1;\n"
    "what that number means in sound is the parameter's law, given below in real units.\n"
    "\n"
    "- **Host name** is the name stored in banks and shown by VST2 hosts, which show values as\n"
    "  numbers (\"0.500\"). The preset source (`assets/presets/default.txt`), `aurivelle-bank` and\n"
    "  `aurivelle-render --param` take these names without regard to case; the six section\n"
    "  switches, which share their host names with the section levels, are written `Name.on`.\n"
    "- **Name** is the name the editor shows; LV2, CLAP and VST3 hosts show it too, with values in\n"
    "  the law's units (\"0.625 s\", \"221 Hz\", \"61 %\") or a step's words.\n"
    "- **LV2 symbol** is the port's symbol: saved LV2 sessions and presets use it.\n"
    "- **Default** is the value of a new \"Init\" program. A new instance plays the first\n"
    "  program of the shipped bank, whose values differ.\n"
    "\n"
    "A switch is on above 0.5. A selector (Waveform, Split) plays the step its value falls in;\n"
    "its steps' values are the ones hosts' menus set.\n";

const char* kindText(ParameterKind kind) {
    switch (kind) {
    case ParameterKind::toggle: return "switch";
    case ParameterKind::stepped: return "selector";
    default: return "knob";
    }
}

// Markdown table cells hold no bars.
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

std::string hostName(int i) {
    std::string out = std::string("`") + kParameterCatalogue[i].name + "`";
    if (isSectionSwitch(i)) out += " (`" + parameterKey(i) + "`)";
    return out;
}

std::string row(int i) {
    const CatalogueEntry& p = kParameterCatalogue[i];
    std::string out = "| " + std::to_string(i) + " | " + hostName(i) + " | " + cell(p.label) + " | `" +
                      lv2PortSymbol(i) + "` | " + kindText(p.kind) + " | " + cell(parameterLawText(i)) + " | " +
                      shortNumber(p.defaultValue) + " (" + cell(parameterValueWords(i, p.defaultValue)) + ") | " +
                      cell(p.description) + " |\n";
    return out;
}

// The groups in the order the catalogue first names them; each lists its
// parameters in index order.
std::vector<std::string> groupsInOrder() {
    std::vector<std::string> groups;
    for (const CatalogueEntry& p : kParameterCatalogue)
        if (std::find(groups.begin(), groups.end(), p.group) == groups.end()) groups.push_back(p.group);
    return groups;
}

} // namespace

std::string parameterDocument() {
    std::string out = kIntroduction;
    for (const std::string& group : groupsInOrder()) {
        out += "\n## " + group + "\n\n";
        out += "| # | Host name | Name | LV2 symbol | Kind | Law | Default | What it does |\n";
        out += "|---|---|---|---|---|---|---|---|\n";
        for (int i = 0; i < kParameterCount; ++i)
            if (group == kParameterCatalogue[i].group) out += row(i);
    }
    return out;
}
