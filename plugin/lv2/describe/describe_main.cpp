// aurivelle-lv2-ttl: writes the LV2 bundle's description of the plug-in and
// its editor from the parameter catalogue, so port names (the editor's),
// steps and comments are the ones the instrument itself uses. The ports'
// defaults are the shipped bank's first program: a host that starts an
// instance with every port at its default then holds what the instance plays.
#include "aurivelle_version.h"
#include "instrument/parameter_catalogue.h"
#include "platform/os/files.h"
#include "plugin/lv2/lv2_ports.h"
#include "instrument/parameter_table.h"
#include "tools/bank/lv2_presets.h"
#include "tools/bank/parameter_law_text.h"
#include "tools/bank/source_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

std::string uri(const char* text) { return std::string("<") + text + ">"; }

// Every port holds 0 to 1. Only a plain share is in a unit as it stands (a
// coefficient, which hosts may show as per cent); the seconds, hertz and
// semitones of the other laws belong to the value shown, not to the port's
// number, so the comment tells the law instead.
bool valueIsAShare(int i) {
    const CatalogueEntry& p = kParameterCatalogue[i];
    return p.steps == 0 && p.unit == ParameterUnit::percent;
}

std::string portComment(int i) {
    const CatalogueEntry& p = kParameterCatalogue[i];
    std::string text = p.description;
    if (p.steps > 0) text += " Steps: " + parameterLawText(i) + ".";
    else if (valueIsAShare(i)) text += " 0 to 1 is 0 to 100 %.";
    else text += " The port's 0 to 1 maps by the law: " + parameterLawText(i) + ".";
    return text;
}

std::string controlPortText(int i, float defaultValue) {
    using namespace lv2port;
    std::string out = "    [\n";
    out += "        a lv2:InputPort , lv2:ControlPort ;\n";
    out += "        lv2:index " + std::to_string(controlPort(i)) + " ;\n";
    out += "        lv2:symbol \"" + lv2PortSymbol(i) + "\" ;\n";
    out += "        lv2:name " + turtleString(kParameterCatalogue[i].label) + " ;\n";
    out += "        rdfs:comment " + turtleString(portComment(i)) + " ;\n";
    out += "        lv2:default " + turtleFloat(defaultValue) + " ;\n";
    out += "        lv2:minimum 0.0 ;\n";
    out += "        lv2:maximum 1.0";
    if (valueIsAShare(i)) out += " ;\n        units:unit units:coef";
    const PortKind kind = portKind(i);
    if (kind == PortKind::Toggle) out += " ;\n        lv2:portProperty lv2:integer , lv2:toggled";
    if (kind == PortKind::Steps) out += " ;\n        lv2:portProperty lv2:enumeration";
    for (int p = 0; p < scalePointCount(i); ++p) {
        const ScalePoint point = scalePoint(i, p);
        out += p ? " , [\n" : " ;\n        lv2:scalePoint [\n";
        out += "            rdfs:label " + turtleString(point.label) + " ;\n";
        out += "            rdf:value " + turtleFloat(point.value) + "\n        ]";
    }
    return out + "\n    ]";
}

// One audio output's port, from its "a" line to its closing bracket.
std::string audioOutputText(uint32_t index, const char* symbol, const char* name) {
    std::string out = "        a lv2:OutputPort , lv2:AudioPort ;\n";
    out += "        lv2:index " + std::to_string(index) + " ;\n";
    out += std::string("        lv2:symbol \"") + symbol + "\" ;\n";
    out += std::string("        lv2:name \"") + name + "\"\n    ]";
    return out;
}

std::string description(const SynthBank& shipped) {
    using namespace lv2port;
    std::string out = "# The instrument's LV2 description; made by aurivelle-lv2-ttl from the parameter table.\n";
    out += kPrefixes;
    out += uri(kPluginUri) + "\n";
    out += "    a lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n";
    out += "    doap:name \"Aurivelle\" ;\n";
    out += "    doap:maintainer [\n        foaf:name \"Pellorant\" ;\n        foaf:homepage <https://pellorant.example/>\n    ] ;\n";
    // LV2 has no major version (the URI is it): hosts compare minor.micro.
    out += "    lv2:minorVersion " + std::to_string(kVersionMinor) + " ;\n";
    out += "    lv2:microVersion " + std::to_string(kVersionPatch) + " ;\n";
    out += "    doap:release [\n        doap:revision \"" AURIVELLE_VERSION "\"\n    ] ;\n";
    out += "    rdfs:comment \"A polyphonic string ensemble with brass, horns and a bass voice, ensemble chorus, "
           "phaser and reverb. Its state is the whole bank of 128 programs and the current program; MIDI program "
           "changes select programs.\" ;\n";
    out += "    lv2:requiredFeature urid:map ;\n";
    out += "    lv2:optionalFeature opts:options ;\n";
    out += "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n";
    out += "    lv2:extensionData state:interface , opts:interface ;\n";
    out += "    ui:ui " + uri(kUiUri) + " ;\n";
    out += "    lv2:port [\n";
    out += "        a lv2:InputPort , atom:AtomPort ;\n";
    out += "        atom:bufferType atom:Sequence ;\n";
    out += "        atom:supports midi:MidiEvent ;\n";
    out += "        lv2:designation lv2:control ;\n";
    out += "        lv2:index " + std::to_string(kMidiInPort) + " ;\n";
    out += "        lv2:symbol \"midi_in\" ;\n";
    out += "        lv2:name \"MIDI in\"\n    ] , [\n";
    out += audioOutputText(kLeftOutPort, "out_left", "Left") + " , [\n";
    out += audioOutputText(kRightOutPort, "out_right", "Right");
    for (int i = 0; i < kParameterTableSize; ++i) out += " ,\n" + controlPortText(i, parameterValueIn(shipped, 0, i));
    out += " .\n\n";

    out += uri(kUiUri) + "\n";
    out += "    a ui:X11UI ;\n";
    out += "    rdfs:comment \"The instrument's skinned editor, embedded in the host's window. It uses "
           "instance-access to reach the plug-in object, for its note display and MIDI learn, so it runs in "
           "the host's process beside the plug-in.\" ;\n";
    out += "    lv2:requiredFeature ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n";
    out += "    lv2:optionalFeature ui:resize , ui:idleInterface , ui:touch , opts:options ,"
           " <http://lv2plug.in/ns/ext/urid#map> ;\n";
    out += "    opts:supportedOption ui:scaleFactor ;\n";
    out += "    lv2:extensionData ui:idleInterface .\n";
    return out;
}

std::string manifest() {
    using namespace lv2port;
    std::string out = "# The bundle's manifest: the plug-in, its editor and its presets.\n";
    out += kPrefixes;
    out += uri(kPluginUri) + "\n    a lv2:Plugin , lv2:InstrumentPlugin ;\n";
    out += std::string("    lv2:binary <") + kBinaryName + "> ;\n";
    out += std::string("    rdfs:seeAlso <") + kDescriptionFile + "> .\n\n";
    out += uri(kUiUri) + "\n    a ui:X11UI ;\n";
    out += std::string("    ui:binary <") + kBinaryName + "> ;\n";
    out += std::string("    rdfs:seeAlso <") + kDescriptionFile + "> .\n\n";
    return out;
}

bool write(const char* path, const std::string& text) {
    if (os::writeFileAtomically(path, text.data(), text.size())) return true;
    printToolError(path, 0, std::string("cannot write the file: ") + std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: aurivelle-lv2-ttl MANIFEST.ttl DESCRIPTION.ttl PRESETS.txt\n", stderr);
        return 2;
    }
    auto shipped = std::make_unique<SynthBank>();
    int programCount = 0;
    if (!readPresetSource(argv[3], *shipped, programCount)) return 1;
    return write(argv[1], manifest()) && write(argv[2], description(*shipped)) ? 0 : 1;
}
