#include "tests/tools/tool_support.h"
#include "tools/render/fx_file.h"

#include "platform/vst/aeffect.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kId = vst::fourCharCode('k', 'z', 'w', 'a');

std::vector<uint8_t> counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7);
    return bytes;
}

} // namespace

TEST(FxFile, ChunkBankKeepsTheWholeChunk) {
    std::vector<uint8_t> chunk = counting(26088);
    std::vector<uint8_t> bytes = test::chunkBank(kId, chunk);
    tool::FxFile file;
    std::string error;
    ASSERT_TRUE(tool::parseBankFile(bytes.data(), bytes.size(), file, error)) << error;
    EXPECT_EQ(file.kind, tool::FxKind::chunkBank);
    EXPECT_EQ(file.fxID, kId);
    EXPECT_EQ(file.chunk, chunk);
}

TEST(FxFile, RegularBankReadsEachRecordAfterTheOneBefore) {
    // Records of different lengths: the second starts 56 + 4 * 3 bytes after the first.
    std::vector<uint8_t> bytes = test::regularBank(kId, {{"Warm", {0.0f, 0.5f, 1.0f}}, {"Bright", {0.25f, -2.0f}}});
    tool::FxFile file;
    std::string error;
    ASSERT_TRUE(tool::parseBankFile(bytes.data(), bytes.size(), file, error)) << error;
    EXPECT_EQ(file.kind, tool::FxKind::regularBank);
    ASSERT_EQ(file.programs.size(), 2u);
    EXPECT_EQ(file.programs[0].name, "Warm");
    EXPECT_EQ(file.programs[0].values, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(file.programs[1].name, "Bright");
    EXPECT_EQ(file.programs[1].values, (std::vector<float>{0.25f, -2.0f}));
}

TEST(FxFile, ProgramFilesInBothForms) {
    std::vector<uint8_t> chunk = counting(192);
    std::vector<uint8_t> opaque = test::chunkProgram(kId, chunk);
    std::vector<uint8_t> regular = test::regularProgram(kId, {"Lead", {0.75f}});
    tool::FxFile file;
    std::string error;
    ASSERT_TRUE(tool::parseProgramFile(opaque.data(), opaque.size(), file, error)) << error;
    EXPECT_EQ(file.kind, tool::FxKind::chunkProgram);
    EXPECT_EQ(file.chunk, chunk);
    ASSERT_TRUE(tool::parseProgramFile(regular.data(), regular.size(), file, error)) << error;
    EXPECT_EQ(file.kind, tool::FxKind::regularProgram);
    ASSERT_EQ(file.programs.size(), 1u);
    EXPECT_EQ(file.programs[0].name, "Lead");
    EXPECT_EQ(file.programs[0].values, std::vector<float>{0.75f});
}

TEST(FxFile, BadFilesAreRejectedWithAReason) {
    std::vector<uint8_t> chunkBank = test::chunkBank(kId, counting(100));
    std::vector<uint8_t> regular = test::regularBank(kId, {{"A", {0.5f, 0.5f}}});
    std::vector<uint8_t> program = test::regularProgram(kId, {"A", {0.5f}});

    std::vector<uint8_t> wrongChunkMagic = chunkBank;
    wrongChunkMagic[0] = 'X';
    std::vector<uint8_t> wrongKind = chunkBank;
    wrongKind[8] = 'Q';
    std::vector<uint8_t> hugeChunk = chunkBank;
    hugeChunk[156] = 0x7F;
    std::vector<uint8_t> negativeChunk = chunkBank;
    negativeChunk[156] = 0xFF;
    std::vector<uint8_t> tooManyPrograms = regular;
    tooManyPrograms[27] = 2;
    std::vector<uint8_t> negativePrograms = regular;
    negativePrograms[24] = 0xFF;
    std::vector<uint8_t> tooManyValues = regular;
    tooManyValues[156 + 27] = 3;
    std::vector<uint8_t> hugeValues = regular;
    hugeValues[156 + 24] = 0x40;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool bank;
        const char* reason;
    } cases[] = {
        {"empty bank", {}, true, "'CcnK'"},
        {"wrong chunk magic", wrongChunkMagic, true, "'CcnK'"},
        {"unknown kind", wrongKind, true, "unknown kind 'QBCh'"},
        {"header cut off", std::vector<uint8_t>(chunkBank.begin(), chunkBank.begin() + 100), true, "header"},
        {"chunk size cut off", std::vector<uint8_t>(chunkBank.begin(), chunkBank.begin() + 158), true, "chunk size"},
        {"chunk past the end", hugeChunk, true, "claims"},
        {"chunk cut off", std::vector<uint8_t>(chunkBank.begin(), chunkBank.end() - 1), true, "claims 100 bytes"},
        {"negative chunk", negativeChunk, true, "claims"},
        {"more programs than records", tooManyPrograms, true, "record at byte 220"},
        {"negative program count", negativePrograms, true, "program count"},
        {"more values than the record holds", tooManyValues, true, "3 parameters"},
        {"value count beyond memory", hugeValues, true, "parameters"},
        {"program file as a bank", program, true, "program file"},
        {"bank file as a program", regular, false, "bank file"},
        {"program cut off", std::vector<uint8_t>(program.begin(), program.end() - 2), false, "1 parameters"},
    };
    for (const Case& c : cases) {
        tool::FxFile file;
        std::string error;
        bool ok = c.bank ? tool::parseBankFile(c.bytes.data(), c.bytes.size(), file, error)
                         : tool::parseProgramFile(c.bytes.data(), c.bytes.size(), file, error);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}
