#include "tools/bank/preset_text.h"

#include "tools/bank/fx_format.h"
#include "tools/bank/parameter_keys.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kFreshProgramName = "Init";
constexpr int kNameLimit = kProgramNameSize - 1;

constexpr const char* kTextHeader =
    "# Aurivelle presets. Each program is \"[Name]\" followed by \"Parameter = value\"\n"
    "# lines, values 0..1; parameters not listed keep their defaults. The section\n"
    "# switches are \"Viola.on\", \"Violin.on\", \"Brass.on\", \"Horn.on\",\n"
    "# \"Contrabass.on\" and \"Cello.on\" (aurivelle-bank --help tells more).\n";

std::string_view trim(std::string_view s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

bool printable(std::string_view s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

std::string quoted(std::string_view s) {
    std::string text(1, '"');
    text.append(s);
    text += '"';
    return text;
}

bool parseValue(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end;
}

std::string formatValue(float v) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A source being read: the program it is in and where each value was set.
class SourceReader {
public:
    SourceReader(SynthBank& bank, TextError& error) : bank(bank), error(error) {}

    bool line(std::string_view text, int number) {
        lineNumber = number;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        text = trim(text);
        if (text.empty() || text[0] == '#') return true;
        if (text[0] == '[') return header(text);
        return assignment(text);
    }

    int programCount = 0;

private:
    bool fail(std::string message) {
        error.line = lineNumber;
        error.message = std::move(message);
        return false;
    }

    bool header(std::string_view text) {
        size_t close = text.rfind(']');
        if (close == std::string_view::npos) return fail("program header has no closing ']'");
        std::string_view rest = trim(text.substr(close + 1));
        if (!rest.empty() && rest[0] != '#') return fail("unexpected text after the program header: " + quoted(rest));
        std::string_view name = trim(text.substr(1, close - 1));
        if (name.empty()) return fail("missing program name in the header");
        if (name.size() > size_t(kNameLimit))
            return fail("program name " + quoted(name) + " is " + std::to_string(name.size()) +
                        " characters; at most " + std::to_string(kNameLimit) + " fit");
        if (!printable(name)) return fail("program name holds a character that is not printable ASCII");
        if (programCount == kProgramCount)
            return fail("more than " + std::to_string(kProgramCount) + " programs");
        SynthProgram& program = bank.programs[programCount++];
        std::memset(program.name, 0, sizeof program.name);
        std::memcpy(program.name, name.data(), name.size());
        for (int& line : setOnLine) line = 0;
        return true;
    }

    bool assignment(std::string_view text) {
        text = trim(text.substr(0, text.find('#')));
        size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return fail("expected \"Parameter = value\" or \"[Program name]\", found " + quoted(text));
        std::string_view key = trim(text.substr(0, equals));
        std::string_view valueText = trim(text.substr(equals + 1));
        if (key.empty()) return fail("missing parameter name before '='");
        int index = parameterIndexForKey(key);
        if (index < 0) {
            std::string near = nearestParameterKey(key);
            return fail("unknown parameter " + quoted(key) + (near.empty() ? "" : " (did you mean " + quoted(near) + "?)"));
        }
        if (programCount == 0) return fail(quoted(key) + " is set before the first program header \"[Name]\"");
        if (valueText.empty()) return fail("missing value for " + quoted(key));
        float value = 0.0f;
        if (!parseValue(valueText, value))
            return fail("value " + quoted(valueText) + " for " + quoted(key) + " is not a number");
        if (!std::isfinite(value) || value < 0.0f || value > 1.0f)
            return fail("value " + std::string(valueText) + " for " + quoted(key) + " is outside 0..1");
        if (setOnLine[index] != 0)
            return fail(quoted(key) + " is set twice in this program (first on line " +
                        std::to_string(setOnLine[index]) + ")");
        setOnLine[index] = lineNumber;
        bank.programs[programCount - 1].values[index] = value;
        return true;
    }

    SynthBank& bank;
    TextError& error;
    int lineNumber = 0;
    int setOnLine[kParameterTableSize] = {};
};

std::string programName(const SynthProgram& program) {
    std::string name(program.name, strnlen(program.name, kNameLimit));
    for (char& c : name)
        if (c < 0x20 || c > 0x7e) c = '?';
    std::string_view trimmed = trim(name);
    return trimmed.empty() ? "Unnamed" : std::string(trimmed);
}

bool isFreshProgram(const SynthBank& bank, int p) {
    if (std::strncmp(bank.programs[p].name, kFreshProgramName, kProgramNameSize) != 0) return false;
    for (int i = 0; i < kParameterTableSize; ++i)
        if (!sameBits(parameterValueIn(bank, p, i), kParameterInfo[i].defaultValue)) return false;
    return true;
}

// A bank saved by a host may carry a changed parameter table; the text
// cannot hold one, so it says what it shows instead.
std::string descriptorNotes(const SynthBank& bank) {
    std::string notes;
    for (int i = 0; i < kParameterTableSize; ++i) {
        const ParamDescriptor& d = bank.descriptors[i];
        std::string key = quoted(parameterKey(i));
        std::string stored(d.name, strnlen(d.name, sizeof d.name));
        if (stored != kParameterInfo[i].name)
            notes += "# In this file parameter " + std::to_string(i) + " is named " + quoted(stored) + "; here it is " +
                     key + ".\n";
        if (!d.perProgram) notes += "# In this file " + key + " is one value shared by every program.\n";
        if (d.unclamped) notes += "# In this file " + key + " is stored unclamped.\n";
    }
    if (!notes.empty()) notes += "# A bank built from this text has the standard parameter table.\n";
    return notes;
}

} // namespace

bool parsePresetText(std::string_view text, SynthBank& bank, int& programCount, TextError& error) {
    freshBank(bank);
    SourceReader reader(bank, error);
    int number = 0;
    while (!text.empty() || number == 0) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!reader.line(line, ++number)) return false;
    }
    programCount = reader.programCount;
    return true;
}

std::string formatPresetText(const SynthBank& bank, int programCount) {
    std::string out = kTextHeader;
    out += descriptorNotes(bank);
    int last = 0;
    for (int p = 0; p < programCount && p < kProgramCount; ++p)
        if (!isFreshProgram(bank, p)) last = p;
    for (int p = 0; p <= last; ++p) {
        out += "\n[" + programName(bank.programs[p]) + "]\n";
        for (int i = 0; i < kParameterTableSize; ++i) {
            float v = parameterValueIn(bank, p, i);
            if (!sameBits(v, kParameterInfo[i].defaultValue)) out += parameterKey(i) + " = " + formatValue(v) + "\n";
        }
    }
    int rest = programCount - (last + 1);
    if (rest > 0)
        out += "\n# The remaining " + std::to_string(rest) + (rest == 1 ? " program is" : " programs are") +
               " \"Init\" at the defaults.\n";
    return out;
}
