/*
 * Tests the text form of a bank without files or the tool: key lookup first, then parsing, error
 * messages and formatting back to text. parse() runs parsePresetText into a new bank and returns
 * everything in one Parsed, so a test can look at the programs after success or at line and
 * message after failure. The last two tests pass a parsed bank on to formatPresetText, and one of
 * them parses the result again to show that nothing is lost.
 */
#include "tools/bank/preset_text.h"

#include "tools/bank/parameter_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct Parsed {
    bool ok = false;
    int programCount = 0;
    TextError error;
    std::unique_ptr<SynthBank> bank = std::make_unique<SynthBank>();
};

Parsed parse(const std::string& text) {
    Parsed p;
    p.ok = parsePresetText(text, *p.bank, p.programCount, p.error);
    return p;
}

} // namespace

TEST(ParameterKeys, RepeatedSectionNamesAreLevelsAndSwitchesAreDotOn) {
    // A section name stands for a level and, six places on, for its switch: Viola is 11 and 17,
    // Cello 16 and 22. The plain key finds the level and .on the switch, with case ignored. Volume
    // has no switch, so Volume.on is not a key.
    struct Case { const char* key; int index; } cases[] = {
        {"Viola", 11}, {"Cello", 16}, {"Viola.on", 17}, {"Cello.on", 22},
        {"viola.ON", 17}, {"Brigthness", 5}, {"Env-Attack", 7}, {"Spring", 41},
        {"Volume.on", -1}, {"Brightness", -1}, {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parameterIndexForKey(c.key), c.index) << c.key;
    // Round trip over the whole table: two parameters with the same key would fail here, because
    // the lookup can return only one of them.
    for (int i = 0; i < kParameterTableSize; ++i) EXPECT_EQ(parameterIndexForKey(parameterKey(i)), i) << i;
    EXPECT_EQ(nearestParameterKey("Brightness"), "Brigthness");
    EXPECT_EQ(nearestParameterKey("Viola switch"), "");
}

TEST(PresetText, ProgramsTakeTheirValuesAndTheRestStaysAtDefaults) {
    // Layout that must not matter: a CR LF line end, comments after a header or value,
    // indentation, no spaces around the equals sign, and padding inside the brackets.
    Parsed p = parse(
        "# a bank\r\n"
        "[Warm Strings]   # first\n"
        "  Viola = 0.5\n"
        "Viola.on = 0       # viola switch off\n"
        "env-attack=0.25\n"
        "\n"
        "[  Init  ]\n"
        "[Third]\n"
        "Volume = 1e-1\n");
    ASSERT_TRUE(p.ok) << p.error.line << ": " << p.error.message;
    EXPECT_EQ(p.programCount, 3);
    EXPECT_STREQ(p.bank->programs[0].name, "Warm Strings");
    EXPECT_EQ(p.bank->programs[0].values[11], 0.5f);
    EXPECT_EQ(p.bank->programs[0].values[17], 0.0f);
    EXPECT_EQ(p.bank->programs[0].values[7], 0.25f);
    EXPECT_EQ(p.bank->programs[0].values[0], kParameterInfo[0].defaultValue);
    EXPECT_STREQ(p.bank->programs[1].name, "Init");
    EXPECT_EQ(p.bank->programs[2].values[0], 0.1f);
    EXPECT_STREQ(p.bank->programs[3].name, "Init");
    EXPECT_EQ(p.bank->programs[3].values[11], kParameterInfo[11].defaultValue);
}

TEST(PresetText, ErrorsNameTheLineAndTheFault) {
    // Line numbers start at 1 and blank lines count, hence 3 for loud. The value nan is read as a
    // number and then fails the range check, so it gets the range message.
    struct Case { const char* text; int line; const char* message; } cases[] = {
        {"[A]\nVolme = 0.5\n", 2, "unknown parameter \"Volme\" (did you mean \"Volume\"?)"},
        {"[A]\nViola switch = 1\n", 2, "unknown parameter \"Viola switch\""},
        {"[A]\n\nVolume = loud\n", 3, "value \"loud\" for \"Volume\" is not a number"},
        {"[A]\nVolume = 0.5 0.6\n", 2, "is not a number"},
        {"[A]\nVolume =\n", 2, "missing value for \"Volume\""},
        {"[A]\nVolume = 1.5\n", 2, "outside 0..1"},
        {"[A]\nVolume = nan\n", 2, "outside 0..1"},
        {"[A]\nVolume = -0.1\n", 2, "outside 0..1"},
        {"[]\n", 1, "missing program name"},
        {"[   ]\n", 1, "missing program name"},
        {"Volume = 0.5\n", 1, "before the first program header"},
        {"[A]\nVolume 0.5\n", 2, "expected \"Parameter = value\""},
        {"[A\n", 1, "no closing ']'"},
        {"[A] extra\n", 1, "unexpected text after the program header"},
        {"[A]\n= 0.5\n", 2, "missing parameter name"},
        {"[A]\nPan = 0.1\nPan = 0.2\n", 3, "\"Pan\" is set twice in this program (first on line 2)"},
        {"[A twenty-four chars long]\n", 1, "is 24 characters; at most 23 fit"},
        {"[Tab\there]\n", 1, "not printable"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error.line, c.line) << c.text;
        EXPECT_NE(p.error.message.find(c.message), std::string::npos) << c.text << " gave: " << p.error.message;
    }
}

TEST(PresetText, HoldsAtMost128Programs) {
    std::string text;
    for (int i = 0; i < 128; ++i) text += "[P" + std::to_string(i) + "]\n";
    Parsed full = parse(text);
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.programCount, 128);
    EXPECT_STREQ(full.bank->programs[127].name, "P127");
    Parsed over = parse(text + "# one more\n[P128]\n");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error.line, 130);
    EXPECT_NE(over.error.message.find("more than 128 programs"), std::string::npos);
}

TEST(PresetText, FormattedTextReadsBackToTheSameBank) {
    // Values that print in fewer digits than they carry must survive.
    Parsed p = parse("[Alpha]\nHP = 0.1234567\nCello.on = 1\nBrigthness = 0\n[Init]\n[Beta]\nSpring = 1\n");
    ASSERT_TRUE(p.ok);
    std::string text = formatPresetText(*p.bank, kProgramCount);
    // Seven digits are needed: six would give 0.123457, another float. Keys come out in table
    // order, so Brigthness moves ahead of Cello.on.
    EXPECT_NE(text.find("[Alpha]\nHP = 0.1234567\nBrigthness = 0\nCello.on = 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("The remaining 125 programs are \"Init\""), std::string::npos) << text;
    Parsed again = parse(text);
    ASSERT_TRUE(again.ok) << again.error.message;
    // Only the unused tail is summed up, in a line the parser skips. The Init between Alpha and
    // Beta keeps its header, or Beta would move up to slot 1.
    EXPECT_EQ(again.programCount, 3);
    EXPECT_EQ(std::memcmp(again.bank.get(), p.bank.get(), sizeof(SynthBank)), 0);
    EXPECT_EQ(formatPresetText(*again.bank, kProgramCount), text);
}

TEST(PresetText, AChangedParameterTableIsNotedAndGlobalValuesShown) {
    Parsed p = parse("[A]\n");
    SynthBank& bank = *p.bank;
    // With perProgram at 0 the shared globalValue counts, so the dump shows 0.75 for Pan under A
    // in place of the program's own value.
    bank.descriptors[1].perProgram = 0;
    bank.descriptors[1].globalValue = 0.75f;
    bank.descriptors[0].unclamped = 1;
    std::strcpy(bank.descriptors[2].name, "Tune");
    std::string text = formatPresetText(bank, 1);
    EXPECT_NE(text.find("\"Pan\" is one value shared by every program"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Volume\" is stored unclamped"), std::string::npos) << text;
    EXPECT_NE(text.find("parameter 2 is named \"Tune\"; here it is \"MasterP\""), std::string::npos) << text;
    EXPECT_NE(text.find("[A]\nPan = 0.75\n"), std::string::npos) << text;
}
