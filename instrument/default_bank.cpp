#include "instrument/default_bank.h"

#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "instrument/fx_format.h"
#include "instrument/instrument.h"
#include "instrument/unique_id.h"

#include <vector>

std::atomic<bool> defaultBankMissing{false};

namespace {

constexpr const char* kDefaultBankName = "default.fxb";
constexpr const char* kLoaderCaption = "Preset loader";

void loadChunkBank(Instrument& synth, const std::vector<uint8_t>& bytes, const fxb::BigEndianReader& in) {
    size_t available = in.available(fxb::kFxBankHeaderSize + fxb::kFxChunkSizeField);
    uint32_t claimed = in.u32(fxb::kFxBankHeaderSize);
    size_t size = claimed < available ? claimed : available;
    std::vector<uint8_t> chunk(bytes.begin() + static_cast<long>(bytes.size() - available),
                               bytes.begin() + static_cast<long>(bytes.size() - available + size));
    synth.loadBankState(chunk.data(), size);
}

void loadRegularBank(Instrument& synth, const fxb::BigEndianReader& in, int32_t numPrograms) {
    int32_t remembered = synth.currentProgram();
    size_t offset = fxb::kFxBankHeaderSize;
    int32_t count = numPrograms < kProgramCount ? numPrograms : kProgramCount;
    for (int32_t i = 0; i < count && in.has(offset, fxb::kFxProgramHeaderSize); ++i) {
        synth.setProgram(i);
        uint32_t numParams = in.u32(offset + fxb::kFxCountOffset);
        size_t params = offset + fxb::kFxProgramHeaderSize;
        for (uint32_t j = 0; j < numParams && j < kParameterTableSize && in.has(params + 4 * j, 4); ++j)
            synth.setParameter(static_cast<int32_t>(j), in.f32(params + 4 * j));
        // A record claiming more values than the file holds ends the walk
        // (and keeps the offset from wrapping on 32-bit builds).
        if (uint64_t(numParams) * 4 > in.available(params)) break;
        offset = params + 4 * static_cast<size_t>(numParams);
    }
    synth.setProgram(remembered);
}

} // namespace

void loadDefaultBank(Instrument& synth) {
    defaultBankMissing = false;
    // Far more than 128 programs of any size a bank file holds; a FIFO or
    // device named like the bank is never waited on.
    constexpr size_t kLargestBankFile = 1 << 20;
    std::vector<uint8_t> bytes;
    if (os::readRegularFile(os::moduleFolder() + kDefaultBankName, kLargestBankFile, bytes) != os::FileRead::ok) {
        defaultBankMissing = true;
        return;
    }
    loadBankFileData(synth, bytes);
}

void loadBankFileData(Instrument& synth, const std::vector<uint8_t>& bytes) {
    fxb::BigEndianReader in(bytes);
    if (!in.has(0, fxb::kFxCommonHeaderSize)) {
        os::showMessageBox(kLoaderCaption, "Default bank error: not an fxb file");
        return;
    }
    int32_t chunkMagic = in.i32(0);
    int32_t fxMagic = in.i32(fxb::kFxMagicOffset);
    int32_t fxID = in.i32(fxb::kFxIdOffset);
    int32_t numPrograms = in.i32(fxb::kFxCountOffset);
    bool bank = fxMagic == fxb::kFxRegularBankMagic || fxMagic == fxb::kFxChunkBankMagic;
    if (chunkMagic != fxb::kFxChunkMagic || !bank) {
        os::showMessageBox(kLoaderCaption, "Default bank error: not an fxb file");
        return;
    }
    if (fxID != kUniqueId) {
        os::showMessageBox(kLoaderCaption, "Default bank error: wrong unique ID");
        return;
    }
    if (fxMagic == fxb::kFxChunkBankMagic) loadChunkBank(synth, bytes, in);
    else loadRegularBank(synth, in, numPrograms);
}
