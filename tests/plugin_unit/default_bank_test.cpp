/*
 * Checks how a new synth takes its first bank from default.fxb. The helpers assemble fxb images
 * byte by byte, writeBank puts one where the synth looks for it, and make() then builds a synth
 * that reads it. The file therefore has to be written before make(). Results show in three places:
 * the synth's bank, the collected messages and the defaultBankMissing flag.
 */
#include "engine/parameter_index.h"
#include "instrument/default_bank.h"
#include "instrument/unique_id.h"
#include "tests/plugin_unit/synth_fixture.h"

#include <cstring>
#include <fstream>

namespace {

// Appends the most significant byte first, whatever the machine's own order: 0x01020304 becomes 01
// 02 03 04.
void putBig(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
// Copies the bit pattern rather than converting the number, so 1.0f goes out as 3F 80 00 00.
void putBigFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putBig(out, v);
}
uint32_t code(const char* c) { return uint32_t(vst::fourCharCode(c[0], c[1], c[2], c[3])); }

// Seven four-byte fields make 28 bytes, and zeros pad the header to 156, where the first program
// record or the chunk length begins. The second field stays 0, and the files that load here show
// that this does not stop the loader.
std::vector<uint8_t> bankHeader(const char* fxMagic, uint32_t id, uint32_t programs) {
    std::vector<uint8_t> out;
    putBig(out, code("CcnK"));
    putBig(out, 0);
    putBig(out, code(fxMagic));
    putBig(out, 1);
    putBig(out, id);
    putBig(out, 1);
    putBig(out, programs);
    out.resize(156, 0);
    return out;
}

// A record is 28 bytes of fields, 28 zero bytes and four bytes per value, so 42 values take 56 +
// 168 = 224 bytes. The claimed count is passed separately from the values so that a test can make
// them disagree.
void addProgramRecord(std::vector<uint8_t>& out, const std::vector<float>& values, uint32_t claimedParams) {
    putBig(out, code("CcnK"));
    putBig(out, 0);
    putBig(out, code("FxCk"));
    putBig(out, 1);
    putBig(out, uint32_t(kUniqueId));
    putBig(out, 1);
    putBig(out, claimedParams);
    out.resize(out.size() + 28, 0);
    for (float v : values) putBigFloat(out, v);
}

class DefaultBank : public SynthTest {
protected:
    void writeBank(const std::vector<uint8_t>& bytes) {
        // The stream closes when the function returns, so the bytes are on file before the caller
        // goes on to make().
        std::ofstream out(moduleFile("default.fxb"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

} // namespace

TEST_F(DefaultBank, MissingFileIsRememberedSilently) {
    make();
    EXPECT_TRUE(defaultBankMissing.load());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DefaultBank, ChunkBankRestoresPrograms) {
    SynthBank bank;
    storeBankDefaults(bank);
    fillParameterTable(bank);
    std::strcpy(bank.programs[0].name, "Ensemble");
    std::strcpy(bank.programs[127].name, "Last");
    bank.programs[0].values[kParamVolume] = 0.5f;
    // Changing a descriptor as well as programs makes the comparison below cover both parts of the
    // bank.
    bank.descriptors[3].unclamped = 1;
    std::vector<uint8_t> file = bankHeader("FBCh", uint32_t(kUniqueId), 128);
    putBig(file, sizeof bank);
    // The chunk is the bank's memory image in native byte order; only the length before it is
    // big-endian.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&bank);
    file.insert(file.end(), raw, raw + sizeof bank);
    writeBank(file);

    VstSynth& synth = make();
    EXPECT_FALSE(defaultBankMissing.load());
    EXPECT_EQ(std::memcmp(&synth.bank(), &bank, sizeof bank), 0);
    EXPECT_FLOAT_EQ(synth.getParameter(kParamVolume), 0.5f);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DefaultBank, RegularBankSetsItsProgramsOnly) {
    std::vector<float> first(42, 0.2f), second(42, 0.4f);
    // Out of range on purpose: this value must arrive clamped to 1.0, while program 2, which the
    // file does not hold, keeps its default of 0.815.
    second[kParamVolume] = 1.7f;
    std::vector<uint8_t> file = bankHeader("FxBk", uint32_t(kUniqueId), 2);
    addProgramRecord(file, first, 42);
    ASSERT_EQ(file.size(), 380u);  // the second record starts here
    addProgramRecord(file, second, 42);
    writeBank(file);

    VstSynth& synth = make();
    EXPECT_FLOAT_EQ(synth.bank().programs[0].values[5], 0.2f);
    EXPECT_FLOAT_EQ(synth.bank().programs[1].values[5], 0.4f);
    EXPECT_FLOAT_EQ(synth.bank().programs[1].values[kParamVolume], 1.0f);
    EXPECT_FLOAT_EQ(synth.bank().programs[2].values[5], 0.815f);
    EXPECT_STREQ(synth.bank().programs[1].name, "Init");
    EXPECT_EQ(synth.getProgram(), 0);
}

TEST_F(DefaultBank, RefusedFilesLeaveTheFreshBank) {
    struct Case { std::vector<uint8_t> file; const char* message; } cases[] = {
        {bankHeader("FxBk", uint32_t(vst::fourCharCode('a', 'b', 'c', 'd')), 1),
         "Preset loader: Default bank error: wrong unique ID"},
        {bankHeader("FxCk", uint32_t(kUniqueId), 1), "Preset loader: Default bank error: not an fxb file"},
        {std::vector<uint8_t>{'R', 'I', 'F', 'F'}, "Preset loader: Default bank error: not an fxb file"},
        {std::vector<uint8_t>(), "Preset loader: Default bank error: not an fxb file"},
    };
    for (auto& c : cases) {
        // Without clearing, messages from the previous case would still be counted, and the check
        // for exactly one would fail.
        messages.clear();
        writeBank(c.file);
        VstSynth& synth = make();
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0], c.message);
        EXPECT_STREQ(synth.bank().programs[0].name, "Init");
    }
}

TEST_F(DefaultBank, TruncatedAndOversizedBanksStayWithinTheFile) {
    std::vector<float> values(42, 0.6f);
    // Claims 1000 programs of 60 parameters, holds one and a half records.
    std::vector<uint8_t> regular = bankHeader("FxBk", uint32_t(kUniqueId), 1000);
    // The first record really holds 60 values, 18 more than a program has, so the loader must step
    // by the claimed count to find the second record.
    addProgramRecord(regular, std::vector<float>(60, 0.6f), 60);
    addProgramRecord(regular, values, 42);
    // The records start at 156 and 452 and end at 676; the cut leaves 576 bytes. The second
    // record's values begin at 508, so 68 bytes, or 17 values, remain: value 0 is read and value
    // 41 is not.
    regular.erase(regular.end() - 100, regular.end());  // cut inside the second record
    writeBank(regular);
    VstSynth& synth = make();
    EXPECT_FLOAT_EQ(synth.bank().programs[0].values[41], 0.6f);
    EXPECT_FLOAT_EQ(synth.bank().programs[1].values[0], 0.6f);
    EXPECT_FLOAT_EQ(synth.bank().programs[1].values[41], 0.3f);  // past the end: untouched

    // A chunk that claims more than the file holds is refused by size.
    messages.clear();
    std::vector<uint8_t> chunk = bankHeader("FBCh", uint32_t(kUniqueId), 128);
    // 26088 is 42 descriptors of 36 bytes plus 128 programs of 192, a full bank, but only 1000
    // bytes follow.
    putBig(chunk, 26088);
    chunk.resize(chunk.size() + 1000, 0);
    writeBank(chunk);
    VstSynth& other = make();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error!: Can't load bank, wrong file size!");
    EXPECT_STREQ(other.bank().programs[0].name, "Init");
}
