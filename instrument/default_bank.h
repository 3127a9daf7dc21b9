#pragma once
// The bank a new instance starts with: "default.fxb" beside the module.
#include <atomic>
#include <cstdint>
#include <vector>

class Instrument;

// Process-wide: set when the last load found no file to open.
extern std::atomic<bool> defaultBankMissing;

// Reads the file in either FXB form. Nothing is read beyond the file's data:
// records or a chunk running past its end are cut there, and no more than the
// store's 128 programs and 42 parameters are taken.
void loadDefaultBank(Instrument& synth);

// The same for a file already read into memory.
void loadBankFileData(Instrument& synth, const std::vector<uint8_t>& bytes);
