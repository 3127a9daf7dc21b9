#include "tools/bank/lv2_presets.h"

#include "plugin/lv2/lv2_ports.h"
#include "tools/bank/parameter_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string slug(const char* name) {
    std::string out;
    for (const char* c = name; *c; ++c) {
        char l = (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
        bool keep = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9');
        if (keep) out += l;
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "program" : out;
}

std::string programName(const SynthBank& bank, int program) {
    const char* name = bank.programs[program].name;
    return std::string(name, strnlen(name, kProgramNameSize));
}

const char* const kPrefixes =
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

} // namespace

std::string turtleFloat(float value) {
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string out = text;
    // Without a point or an exponent Turtle would read an integer.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

std::string turtleString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string lv2PortSymbol(int parameter) {
    std::string symbol = parameterKey(parameter);
    for (char& c : symbol) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
    }
    return symbol;
}

std::string lv2PresetUri(const SynthBank& bank, int program) {
    const std::string own = slug(programName(bank, program).c_str());
    bool repeated = false;
    for (int earlier = 0; earlier < program && !repeated; ++earlier)
        repeated = slug(programName(bank, earlier).c_str()) == own;
    std::string uri = lv2port::kPresetUriBase;
    uri += own;
    if (repeated) uri += '-' + std::to_string(program + 1);
    return uri;
}

namespace {

// What the manifest and the description both say of a preset.
void appendPresetHead(std::string& out, const SynthBank& bank, int program) {
    out += '<';
    out += lv2PresetUri(bank, program);
    out += ">\n    a pset:Preset ;\n    lv2:appliesTo <";
    out += lv2port::kPluginUri;
    out += "> ;\n    rdfs:label ";
    out += turtleString(programName(bank, program));
    out += " ;\n";
}

} // namespace

std::string lv2PresetData(const SynthBank& bank, int programCount) {
    std::string out = "# The shipped programs as presets; made by aurivelle-bank from the preset source.\n";
    out += kPrefixes;
    for (int p = 0; p < programCount; ++p) {
        appendPresetHead(out, bank, p);
        out += "    lv2:port";
        for (int i = 0; i < kParameterTableSize; ++i) {
            out += i ? " , [\n" : " [\n";
            out += "        lv2:symbol \"" + lv2PortSymbol(i) + "\" ;\n";
            out += "        pset:value " + turtleFloat(parameterValueIn(bank, p, i)) + "\n    ]";
        }
        out += " .\n\n";
    }
    return out;
}

std::string lv2PresetManifest(const SynthBank& bank, int programCount) {
    std::string out = kPrefixes;
    for (int p = 0; p < programCount; ++p) {
        appendPresetHead(out, bank, p);
        out += std::string("    rdfs:seeAlso <") + lv2port::kPresetFile + "> .\n\n";
    }
    return out;
}
