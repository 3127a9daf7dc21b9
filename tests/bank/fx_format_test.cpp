/*
 * Checks the FXB and FXP reader and writer on byte vectors in memory, with no tool and no files on
 * disk. Input comes from writeFx, or is put together field by field with BigEndianBytes where odd
 * counts, sizes or IDs are wanted. readBytes passes it to readFx, and the tests look at the report
 * as well as the bank. Two outcomes are kept apart: a file cut short can still be read, with
 * truncated set, while a foreign or mis-sized one is refused with a reason.
 */
#include "tools/bank/fx_format.h"

#include "bank_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Values that show their own index: a start of 0.1 gives 0.11 at index 1 and 0.51 at index 41, so
// a shifted read is noticed.
std::vector<float> rampValues(size_t count, float start) {
    std::vector<float> values;
    for (size_t j = 0; j < count; ++j) values.push_back(start + 0.01f * float(j));
    return values;
}

struct Read {
    bool ok = false;
    FxReadReport report;
    std::unique_ptr<SynthBank> bank = std::make_unique<SynthBank>();
};

Read readBytes(const std::vector<uint8_t>& bytes) {
    Read r;
    r.ok = readFx(bytes.data(), bytes.size(), *r.bank, r.report);
    return r;
}

uint32_t littleWordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | (uint32_t(bytes[offset + 1]) << 8) | (uint32_t(bytes[offset + 2]) << 16) |
           (uint32_t(bytes[offset + 3]) << 24);
}

uint32_t bits(float v) {
    uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

} // namespace

// The image is 42 descriptors of 36 bytes, 1512 in all, then 128 programs of 192 bytes, which
// makes 26088. A program is a 24-byte name and 42 floats, so value 41 of program 5 lies at 1512 +
// 960 + 24 + 164 = 2660. Because the offsets are written out, a change of layout shows up as a
// failure.
TEST(BankChunkImage, IsTheLittleEndianStoreLayout) {
    auto bank = std::make_unique<SynthBank>();
    freshBank(*bank);
    bank->descriptors[3].perProgram = 0;
    bank->descriptors[3].globalValue = 0.25f;
    std::strcpy(bank->programs[5].name, "Five");
    bank->programs[5].values[41] = 0.75f;
    std::vector<uint8_t> image = bankChunkImage(*bank);

    ASSERT_EQ(image.size(), 26088u);
    EXPECT_EQ(image[3 * 36 + 0], 0);                          // perProgram
    EXPECT_EQ(littleWordAt(image, 3 * 36 + 4), bits(0.25f));  // globalValue
    EXPECT_STREQ(reinterpret_cast<const char*>(&image[5 * 36 + 12]), "Brigthness");
    EXPECT_STREQ(reinterpret_cast<const char*>(&image[1512 + 5 * 192]), "Five");
    EXPECT_EQ(littleWordAt(image, 1512 + 5 * 192 + 24 + 4 * 41), bits(0.75f));

    auto back = std::make_unique<SynthBank>();
    freshBank(*back);
    readBankChunkImage(image.data(), image.size(), *back);
    EXPECT_EQ(std::memcmp(back.get(), bank.get(), sizeof(SynthBank)), 0);
}

TEST(FxFiles, EveryKindReadsBackWhatWasWritten) {
    auto bank = std::make_unique<SynthBank>();
    freshBank(*bank);
    std::strcpy(bank->programs[0].name, "Zero");
    std::strcpy(bank->programs[127].name, "Last");
    bank->programs[0].values[0] = 0.125f;
    bank->programs[127].values[6] = 1.0f;
    // A bank header takes 156 bytes and a program header 56; chunks add a 4-byte length. A regular
    // bank repeats the program header and 168 bytes of values 128 times, 28828 bytes in all.
    struct Case { FxKind kind; size_t size; int programs; } cases[] = {
        {FxKind::ChunkBank, 156 + 4 + 26088, 128},
        {FxKind::RegularBank, 156 + 128 * (56 + 168), 128},
        {FxKind::ChunkProgram, 56 + 4 + 192, 1},
        {FxKind::RegularProgram, 56 + 168, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = writeFx(*bank, c.kind);
        EXPECT_EQ(file.size(), c.size) << fxKindName(c.kind);
        // The size field is big-endian and leaves out the magic and itself, so a 224-byte regular
        // program states 216.
        EXPECT_EQ(BigEndianBytes().word(uint32_t(file.size() - 8)).bytes,
                  std::vector<uint8_t>(file.begin() + 4, file.begin() + 8)) << "byteSize";
        Read r = readBytes(file);
        ASSERT_TRUE(r.ok) << r.report.error;
        EXPECT_EQ(r.report.kind, c.kind);
        EXPECT_EQ(r.report.programsRead, c.programs);
        EXPECT_FALSE(r.report.truncated);
        EXPECT_STREQ(r.bank->programs[0].name, "Zero");
        EXPECT_EQ(r.bank->programs[0].values[0], 0.125f);
        if (c.programs == 128) {
            EXPECT_STREQ(r.bank->programs[127].name, "Last");
            EXPECT_EQ(r.bank->programs[127].values[6], 1.0f);
        }
    }
}

TEST(RegularBank, TakesValuesAndNamesRecordByRecord) {
    // The second record is shorter: each record says how many values follow.
    BigEndianBytes file;
    file.bankHeader("FxBk", 2).programRecord("Strings", rampValues(42, 0.1f)).programRecord("Short", {0.9f, 0.8f});
    Read r = readBytes(file.bytes);
    ASSERT_TRUE(r.ok) << r.report.error;
    EXPECT_EQ(r.report.programsRead, 2);
    EXPECT_STREQ(r.bank->programs[0].name, "Strings");
    EXPECT_FLOAT_EQ(r.bank->programs[0].values[41], 0.1f + 0.41f);
    EXPECT_STREQ(r.bank->programs[1].name, "Short");
    EXPECT_EQ(r.bank->programs[1].values[1], 0.8f);
    // The record stops after two values; the third keeps its default, and a slot with no record
    // stays Init.
    EXPECT_EQ(r.bank->programs[1].values[2], kParameterInfo[2].defaultValue);
    EXPECT_STREQ(r.bank->programs[2].name, "Init");
}

TEST(RegularBank, ReadsNoMoreThanTheStoreHolds) {
    BigEndianBytes wide;  // 50 values a record: 8 too many, and the next record still found
    // The 8 extra values must be stepped over, not just dropped: if reading went on right after
    // value 42, B's header would be sought in the middle of A's data.
    wide.bankHeader("FxBk", 2).programRecord("A", rampValues(50, 0.0f)).programRecord("B", {0.5f});
    Read r = readBytes(wide.bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.parametersIgnored, 8u);
    EXPECT_STREQ(r.bank->programs[1].name, "B");
    EXPECT_EQ(r.bank->programs[1].values[0], 0.5f);

    BigEndianBytes many;  // claims 200 programs, holds 130
    many.bankHeader("FxBk", 200);
    for (int i = 0; i < 130; ++i) many.programRecord("P", {0.25f});
    Read m = readBytes(many.bytes);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.report.programsRead, 128);
    // Counted from the claim, 200 - 128, not from the 130 records present. The bank is full before
    // the data runs out, so this is not truncation.
    EXPECT_EQ(m.report.programsIgnored, 72u);
    EXPECT_FALSE(m.report.truncated);

    BigEndianBytes longName;  // a 28-byte name without terminator keeps 23 characters
    longName.bankHeader("FxBk", 1).header("FxCk", 0);
    longName.bytes.insert(longName.bytes.end(), 28, 'x');
    Read n = readBytes(longName.bytes);
    EXPECT_EQ(std::string(n.bank->programs[0].name), std::string(23, 'x'));
}

TEST(RegularBank, RecordsRunningPastTheEndAreCutThere) {
    BigEndianBytes full;
    full.bankHeader("FxBk", 2).programRecord("A", rampValues(42, 0.1f)).programRecord("B", rampValues(42, 0.5f));
    // A record counts as read once its 56-byte header is whole, even if values are missing. The
    // second cut leaves 10 bytes of values, which is two floats and half of a third.
    struct Case { size_t keep; int programsRead; } cases[] = {
        {156 + 20, 0},              // inside the first record's header
        {156 + 56 + 10, 1},         // inside the first record's values
        {156 + 224 + 56 + 8, 2},    // two values of the second record
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cut(full.bytes.begin(), full.bytes.begin() + long(c.keep));
        Read r = readBytes(cut);
        ASSERT_TRUE(r.ok) << c.keep;
        EXPECT_TRUE(r.report.truncated) << c.keep;
        EXPECT_EQ(r.report.programsRead, c.programsRead) << c.keep;
    }
    std::vector<uint8_t> cut(full.bytes.begin(), full.bytes.begin() + 156 + 224 + 56 + 8);
    Read r = readBytes(cut);
    EXPECT_EQ(r.bank->programs[1].values[1], 0.51f);
    EXPECT_EQ(r.bank->programs[1].values[2], kParameterInfo[2].defaultValue);

    BigEndianBytes huge;  // a record claiming 2^32 - 1 values
    // Only one value follows, so the count must be limited by the bytes left. Its size in bytes,
    // four times 2^32 - 1, does not even fit in 32 bits.
    huge.bankHeader("FxBk", 2).header("FxCk", 0xFFFFFFFFu).name("H", 28).real(0.5f);
    Read h = readBytes(huge.bytes);
    ASSERT_TRUE(h.ok);
    EXPECT_TRUE(h.report.truncated);
    EXPECT_EQ(h.bank->programs[0].values[0], 0.5f);
}

TEST(RegularProgram, ReadsItsOneRecordLikeABanksRecord) {
    BigEndianBytes wide;  // 50 values: 8 too many
    wide.programRecord("Wide", rampValues(50, 0.0f));
    BigEndianBytes full;
    full.programRecord("Full", rampValues(42, 0.1f));
    struct Case {
        std::vector<uint8_t> bytes;
        bool truncated;
        int programsRead;
        uint64_t parametersIgnored;
        // Index 1 tells the cases apart: the ramps give 0.01 and 0.11 there, and the file cut at
        // 40 bytes, inside its header, leaves the default.
        float value1;
    } cases[] = {
        {wide.bytes, false, 1, 8, 0.01f},
        {std::vector<uint8_t>(full.bytes.begin(), full.bytes.begin() + 56 + 8), true, 1, 0, 0.11f},
        {std::vector<uint8_t>(full.bytes.begin(), full.bytes.begin() + 40), true, 0, 0, kParameterInfo[1].defaultValue},
    };
    for (const Case& c : cases) {
        Read r = readBytes(c.bytes);
        ASSERT_TRUE(r.ok) << c.bytes.size() << ": " << r.report.error;
        EXPECT_EQ(r.report.kind, FxKind::RegularProgram);
        EXPECT_EQ(r.report.truncated, c.truncated) << c.bytes.size();
        EXPECT_EQ(r.report.programsRead, c.programsRead) << c.bytes.size();
        EXPECT_EQ(r.report.parametersIgnored, c.parametersIgnored) << c.bytes.size();
        EXPECT_FLOAT_EQ(r.bank->programs[0].values[1], c.value1) << c.bytes.size();
    }
}

TEST(ChunkFiles, ShortChunksAreReportedAndWrongSizesRefused) {
    auto bank = std::make_unique<SynthBank>();
    freshBank(*bank);
    std::vector<uint8_t> chunkBank = writeFx(*bank, FxKind::ChunkBank);
    // Cuts into the last 192-byte program, so 127 whole ones remain.
    std::vector<uint8_t> cut(chunkBank.begin(), chunkBank.end() - 100);
    Read r = readBytes(cut);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.report.truncated);
    EXPECT_EQ(r.report.programsRead, 127);

    BigEndianBytes wrongSize;
    // Here no data is missing: all 26087 bytes are present, but the stated length is not the 26088
    // of a bank image, and that is refused.
    wrongSize.bankHeader("FBCh", 128).word(26087).zeros(26087);
    Read w = readBytes(wrongSize.bytes);
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.report.error.find("26087"), std::string::npos) << w.report.error;

    // A program chunk shorter than 192 bytes replaces only the start of the record.
    BigEndianBytes partial;
    // The chunk is a 24-byte name and one float, 28 bytes; the resize makes room for the float at
    // offset 84. The name in the chunk wins over the one in the header.
    partial.header("FPCh", 42).name("ignored", 28).word(28).name("Part", 24).bytes.resize(56 + 4 + 28, 0);
    float v = 0.5f;
    // Copied in host byte order, which on a little-endian machine is the order chunk contents use,
    // unlike the big-endian header fields.
    std::memcpy(&partial.bytes[56 + 4 + 24], &v, 4);
    Read p = readBytes(partial.bytes);
    ASSERT_TRUE(p.ok) << p.report.error;
    EXPECT_FALSE(p.report.truncated);
    EXPECT_STREQ(p.bank->programs[0].name, "Part");
    EXPECT_EQ(p.bank->programs[0].values[0], 0.5f);
    EXPECT_EQ(p.bank->programs[0].values[1], kParameterInfo[1].defaultValue);

    BigEndianBytes tooBig;
    tooBig.header("FPCh", 42).name("", 28).word(193).zeros(193);
    EXPECT_FALSE(readBytes(tooBig.bytes).ok);
}

TEST(FxFiles, ForeignFilesAreRefusedWithTheReason) {
    // The last two have a valid magic and a full bank header, so only the type code in one and the
    // plug-in ID in the other can cause the refusal.
    struct Case { std::vector<uint8_t> bytes; const char* reason; } cases[] = {
        {BigEndianBytes().text4("CcnK").zeros(10).bytes, "too short"},
        {BigEndianBytes().text4("RIFF").zeros(200).bytes, "not an FXB or FXP"},
        {BigEndianBytes().bankHeader("FxXx", 1).bytes, "unknown file type 'FxXx'"},
        {BigEndianBytes().bankHeader("FxBk", 1, "abcd").bytes, "another plug-in (unique ID 'abcd'"},
    };
    for (const Case& c : cases) {
        Read r = readBytes(c.bytes);
        EXPECT_FALSE(r.ok) << c.reason;
        EXPECT_NE(r.report.error.find(c.reason), std::string::npos) << r.report.error;
    }
}
