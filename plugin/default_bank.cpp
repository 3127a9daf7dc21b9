#include "plugin/default_bank.h"

#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "plugin/vst_synth.h"

#include <cstring>
#include <vector>

std::atomic<bool> defaultBankMissing{false};

namespace {

constexpr const char* kDefaultBankName = "default.fxb";
constexpr const char* kLoaderCaption = "Preset loader";
constexpr size_t kHeaderFields = 7;
constexpr size_t kBankContentOffset = 156;
constexpr size_t kProgramHeaderSize = 56;

constexpr int32_t kChunkMagic = vst::fourCharCode('C', 'c', 'n', 'K');
constexpr int32_t kRegularBankMagic = vst::fourCharCode('F', 'x', 'B', 'k');
constexpr int32_t kChunkBankMagic = vst::fourCharCode('F', 'B', 'C', 'h');

class BigEndianReader {
public:
    explicit BigEndianReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}
    bool has(size_t offset, size_t count) const { return offset <= bytes.size() && count <= bytes.size() - offset; }
    uint32_t word(size_t offset) const {
        const uint8_t* p = bytes.data() + offset;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    int32_t integer(size_t offset) const { return static_cast<int32_t>(word(offset)); }
    float real(size_t offset) const {
        uint32_t w = word(offset);
        float value;
        std::memcpy(&value, &w, sizeof value);
        return value;
    }

private:
    const std::vector<uint8_t>& bytes;
};

void loadChunkBank(VstSynth& synth, const std::vector<uint8_t>& bytes, const BigEndianReader& in) {
    size_t available = bytes.size() > kBankContentOffset + 4 ? bytes.size() - (kBankContentOffset + 4) : 0;
    uint32_t claimed = in.has(kBankContentOffset, 4) ? in.word(kBankContentOffset) : 0;
    size_t size = claimed < available ? claimed : available;
    std::vector<uint8_t> chunk(bytes.begin() + static_cast<long>(bytes.size() - available),
                               bytes.begin() + static_cast<long>(bytes.size() - available + size));
    synth.setChunk(chunk.data(), static_cast<int32_t>(size), false);
}

void loadRegularBank(VstSynth& synth, const BigEndianReader& in, int32_t numPrograms) {
    int32_t remembered = synth.getProgram();
    size_t offset = kBankContentOffset;
    int32_t count = numPrograms < kProgramCount ? numPrograms : kProgramCount;
    for (int32_t i = 0; i < count && in.has(offset, kProgramHeaderSize); ++i) {
        synth.setProgram(i);
        uint32_t numParams = in.word(offset + 24);
        size_t params = offset + kProgramHeaderSize;
        for (uint32_t j = 0; j < numParams && j < kParameterTableSize && in.has(params + 4 * j, 4); ++j)
            synth.setParameter(static_cast<int32_t>(j), in.real(params + 4 * j));
        if (numParams > (SIZE_MAX - kProgramHeaderSize) / 4) break;
        offset += kProgramHeaderSize + 4 * static_cast<size_t>(numParams);
    }
    synth.setProgram(remembered);
}

} // namespace

void loadDefaultBank(VstSynth& synth) {
    defaultBankMissing = false;
    std::vector<uint8_t> bytes;
    if (!os::readFile(os::moduleFolder() + kDefaultBankName, bytes)) {
        defaultBankMissing = true;
        return;
    }
    BigEndianReader in(bytes);
    if (!in.has(0, 4 * kHeaderFields)) {
        os::showMessageBox(kLoaderCaption, "Default bank error: not an fxb file");
        return;
    }
    int32_t chunkMagic = in.integer(0);
    int32_t fxMagic = in.integer(8);
    int32_t fxID = in.integer(16);
    int32_t numPrograms = in.integer(24);
    if (chunkMagic != kChunkMagic || (fxMagic != kRegularBankMagic && fxMagic != kChunkBankMagic)) {
        os::showMessageBox(kLoaderCaption, "Default bank error: not an fxb file");
        return;
    }
    if (fxID != synth.getAeffect()->uniqueID) {
        os::showMessageBox(kLoaderCaption, "Default bank error: wrong unique ID");
        return;
    }
    if (fxMagic == kChunkBankMagic) loadChunkBank(synth, bytes, in);
    else loadRegularBank(synth, in, numPrograms);
}
