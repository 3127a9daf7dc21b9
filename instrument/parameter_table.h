#pragma once
// The parameter table and the program store: fixed-size little-endian
// records that are also the bank and program chunks hosts save.
#include "engine/parameter_index.h"
#include "instrument/parameter_catalogue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int kParameterTableSize = kParameterCount;
constexpr int kProgramCount = 128;
constexpr int kProgramNameSize = 24;
constexpr int kParamNameSize = 24;

struct ParamDescriptor {
    uint8_t perProgram;  // 1: the value lives in each program
    uint8_t unclamped;   // 1: setParameter stores the value as given
    uint8_t spare;
    uint8_t pad;
    float globalValue;   // the value when perProgram is 0
    int32_t spareInt;
    char name[kParamNameSize];
};

struct SynthProgram {
    char name[kProgramNameSize];
    float values[kParameterTableSize];
};

struct SynthBank {
    ParamDescriptor descriptors[kParameterTableSize];
    SynthProgram programs[kProgramCount];
};

static_assert(sizeof(ParamDescriptor) == 36);
static_assert(offsetof(ParamDescriptor, globalValue) == 4);
static_assert(offsetof(ParamDescriptor, spareInt) == 8);
static_assert(offsetof(ParamDescriptor, name) == 12);
static_assert(sizeof(SynthProgram) == 192);
static_assert(offsetof(SynthProgram, values) == 24);
static_assert(sizeof(SynthBank) == 26088);
static_assert(offsetof(SynthBank, programs) == 1512);

constexpr int32_t kBankChunkSize = sizeof(SynthBank);
constexpr int32_t kProgramChunkSize = sizeof(SynthProgram);

// The store as construction leaves it before the table is filled: every
// descriptor per-program, clamped, value 1.0, name " "; every program "Init"
// with values 1.0.
void storeBankDefaults(SynthBank& bank);
// Names, defaults and flags of the 42 descriptors; every program's values
// become the defaults.
void fillParameterTable(SynthBank& bank);

// Values that are no number (a damaged chunk) become the parameter's default.
void replaceNonFiniteValues(SynthProgram& program);
void replaceNonFiniteValues(SynthBank& bank);

// The live store is read by other threads while one writes it (the editor,
// the host's displays and chunks, the render): every field goes through
// relaxed atomics on the field itself, so the saved layout stays as it is.
template <typename T>
T loadField(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <typename T>
void storeField(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// A name field copied out: at most `limit` characters, always terminated.
void loadName(char* out, const char* field, size_t limit);
// The field cleared, then at most size - 1 characters of text.
void storeName(char* field, const char* text, size_t size);

// Whole records between the live store and a plain image of it.
void loadProgram(SynthProgram& image, const SynthProgram& live);
void storeProgram(SynthProgram& live, const SynthProgram& image);
void loadBank(SynthBank& image, const SynthBank& live);
void storeBank(SynthBank& live, const SynthBank& image);

// Where parameter i's current value lives.
inline float parameterValueIn(const SynthBank& bank, int program, int index) {
    const ParamDescriptor& d = bank.descriptors[index];
    return loadField(d.perProgram) ? loadField(bank.programs[program].values[index]) : loadField(d.globalValue);
}
