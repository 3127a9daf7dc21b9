#pragma once
// FXB bank and FXP program files of this instrument, read and written.
// The file headers are big-endian; the chunks inside 'FBCh' and 'FPCh' files
// are the little-endian images of SynthBank and SynthProgram.
#include "instrument/fx_format.h"
#include "instrument/parameter_table.h"
#include "instrument/unique_id.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kFxVersion = 1;
constexpr int32_t kFxFormatVersion = 1;

enum class FxKind { RegularBank, ChunkBank, RegularProgram, ChunkProgram };

// "regular bank ('FxBk')" and so on, for messages.
const char* fxKindName(FxKind kind);

struct FxReadReport {
    FxKind kind = FxKind::ChunkBank;
    int programsRead = 0;            // records taken (1 for a program file)
    bool truncated = false;          // the data ended inside a record or chunk
    uint32_t programsIgnored = 0;    // records claimed beyond the store's 128
    uint64_t parametersIgnored = 0;  // values beyond 42 per record, over all records
    std::string error;               // why the file was refused
};

// A bank as construction leaves it once the table is filled: default
// descriptors, every program "Init" at the defaults.
void freshBank(SynthBank& bank);

// Reads an FXB or FXP file into `bank`, which is made fresh first; a program
// file fills program 0. Nothing is read beyond `size`: what is there is taken
// within the store's 128 programs and 42 parameters and the rest is reported.
// False, with report.error, when the file is not a bank or program of this
// instrument or its chunk has the wrong size.
bool readFx(const uint8_t* data, size_t size, SynthBank& bank, FxReadReport& report);

// The whole file of the given kind; program files hold `program` of the bank.
std::vector<uint8_t> writeFx(const SynthBank& bank, FxKind kind, int program = 0);

// The little-endian chunk images, and their inverse over `size` bytes at most
// (bytes beyond a short chunk keep what the record held).
std::vector<uint8_t> bankChunkImage(const SynthBank& bank);
std::vector<uint8_t> programChunkImage(const SynthProgram& program);
void readBankChunkImage(const uint8_t* data, size_t size, SynthBank& bank);
void readProgramChunkImage(const uint8_t* data, size_t size, SynthProgram& program);
