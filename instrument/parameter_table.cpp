#include "instrument/parameter_table.h"

#include <cmath>
#include <cstring>

namespace {

void copyName(char* field, const char* name, size_t size) {
    std::memset(field, 0, size);
    std::strncpy(field, name, size - 1);
}

} // namespace

void storeBankDefaults(SynthBank& bank) {
    std::memset(&bank, 0, sizeof bank);
    for (ParamDescriptor& d : bank.descriptors) {
        d.perProgram = 1;
        d.unclamped = 0;
        d.spare = 0;
        d.globalValue = 1.0f;
        d.spareInt = 0;
        copyName(d.name, " ", sizeof d.name);
    }
    for (SynthProgram& p : bank.programs) {
        copyName(p.name, "Init", sizeof p.name);
        for (float& v : p.values) v = 1.0f;
    }
}

void fillParameterTable(SynthBank& bank) {
    for (int i = 0; i < kParameterTableSize; ++i) {
        ParamDescriptor& d = bank.descriptors[i];
        copyName(d.name, kParameterInfo[i].name, sizeof d.name);
        d.globalValue = kParameterInfo[i].defaultValue;
        d.perProgram = 1;
        d.unclamped = 0;
        for (SynthProgram& p : bank.programs) p.values[i] = kParameterInfo[i].defaultValue;
    }
}

namespace {

void replaceNonFinite(float& value, int index) {
    if (!std::isfinite(value)) value = kParameterInfo[index].defaultValue;
}

} // namespace

void replaceNonFiniteValues(SynthProgram& program) {
    for (int i = 0; i < kParameterTableSize; ++i) replaceNonFinite(program.values[i], i);
}

void replaceNonFiniteValues(SynthBank& bank) {
    for (int i = 0; i < kParameterTableSize; ++i) replaceNonFinite(bank.descriptors[i].globalValue, i);
    for (SynthProgram& p : bank.programs) replaceNonFiniteValues(p);
}

void loadName(char* out, const char* field, size_t limit) {
    size_t n = 0;
    for (; n < limit; ++n) {
        const char c = loadField(field[n]);
        if (c == '\0') break;
        out[n] = c;
    }
    out[n] = '\0';
}

void storeName(char* field, const char* text, size_t size) {
    size_t n = 0;
    for (; n + 1 < size && text[n] != '\0'; ++n) storeField(field[n], text[n]);
    for (; n < size; ++n) storeField(field[n], '\0');
}

namespace {

// One direction of a record copy: `move` is a relaxed load or store.
template <typename Move>
void eachProgramField(SynthProgram& to, const SynthProgram& from, Move move) {
    for (int i = 0; i < kProgramNameSize; ++i) move(to.name[i], from.name[i]);
    for (int i = 0; i < kParameterTableSize; ++i) move(to.values[i], from.values[i]);
}

template <typename Move>
void eachBankField(SynthBank& to, const SynthBank& from, Move move) {
    for (int d = 0; d < kParameterTableSize; ++d) {
        ParamDescriptor& t = to.descriptors[d];
        const ParamDescriptor& f = from.descriptors[d];
        move(t.perProgram, f.perProgram);
        move(t.unclamped, f.unclamped);
        move(t.spare, f.spare);
        move(t.pad, f.pad);
        move(t.globalValue, f.globalValue);
        move(t.spareInt, f.spareInt);
        for (int i = 0; i < kParamNameSize; ++i) move(t.name[i], f.name[i]);
    }
    for (int p = 0; p < kProgramCount; ++p) eachProgramField(to.programs[p], from.programs[p], move);
}

constexpr auto kLoad = [](auto& to, const auto& from) { to = loadField(from); };
constexpr auto kStore = [](auto& to, const auto& from) { storeField(to, from); };

} // namespace

void loadProgram(SynthProgram& image, const SynthProgram& live) { eachProgramField(image, live, kLoad); }
void storeProgram(SynthProgram& live, const SynthProgram& image) { eachProgramField(live, image, kStore); }
void loadBank(SynthBank& image, const SynthBank& live) { eachBankField(image, live, kLoad); }
void storeBank(SynthBank& live, const SynthBank& image) { eachBankField(live, image, kStore); }
