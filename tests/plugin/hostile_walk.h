/*
 * Puts a plug-in through a random sequence of harmful calls and watches its audio output. Walk
 * draws the kind of each step and its details from a Source, and sends them through the effect's
 * dispatcher, setParameter or processReplacing. Nothing is reset between steps, so damage from one
 * step carries over into the next. Only steps that render a block inspect samples, so harm done by
 * the other kinds shows up in a later block. WalkReport keeps the first failure, and a seeded run
 * can be repeated from its seed.
 */
#pragma once
// A hostile host: damaged bank and program chunks, unclamped descriptors,
// values that are no number or huge, rates from 1e-30 to 1e6, voice counts
// out of range, blocks of 0 to 16384 frames with random MIDI. Each step is
// drawn from a source of numbers: a seeded generator in the suite, the
// fuzzer's bytes in a fuzz run. It talks to the plug-in only through its
// AEffect record, as a host does.
#include "platform/vst/aeffect.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace hostile {

// The bank is 42 descriptors followed by 128 programs: 42 * 36 + 128 * 192 = 1512 + 24576 = 26088.
constexpr size_t kBankSize = 26088;
constexpr size_t kDescriptorSize = 36;
constexpr size_t kDescriptors = 42;
constexpr size_t kProgramSize = 192;
constexpr size_t kProgramsAt = kDescriptors * kDescriptorSize;
// The values of a program fill it to its end: 24 + 42 * 4 = 192.
constexpr size_t kValuesAt = 24;
constexpr int32_t kMaxBlock = 16384;
// The largest absolute sample value that still passes.
constexpr float kOutputLimit = 4.0f;

// Draws numbers; a run out of numbers (a short fuzz input) draws zeros.
class Source {
public:
    virtual ~Source() = default;
    virtual uint32_t next() = 0;
    // Yields 0 to n - 1; for n = 0 it returns 0 without drawing, which avoids a division by zero.
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

// A generator whose sequence is fixed by its seed on every platform.
class SeededSource : public Source {
public:
    // Unsigned arithmetic wraps modulo 2^64, so the overflow here and in next() is well defined.
    explicit SeededSource(uint64_t seed) : state(seed * 2862933555777941757ull + 3037000493ull) {}
    uint32_t next() override {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits, because the low bits of such a generator repeat after short
        // periods. Results therefore stay below 2^31.
        return static_cast<uint32_t>(state >> 33);
    }

private:
    uint64_t state;
};

// Reads its numbers from a caller's buffer, which it does not copy and which must outlive it.
class ByteSource : public Source {
public:
    ByteSource(const uint8_t* data, size_t size) : data(data), size(size) {}
    uint32_t next() override {
        uint32_t v = 0;
        // The first byte becomes the highest. If only 01 02 remain, the result is 0x01020000.
        for (int i = 0; i < 4; ++i) v = v << 8 | (at < size ? data[at++] : 0);
        return v;
    }
    // Becomes true as soon as the last byte is used; next() itself never reports the end, so a
    // driving loop has to ask here.
    bool exhausted() const { return at >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

inline float hostileValue(Source& source) {
    static const float values[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -1.77e15f, 1e30f, -1e30f, 1e-30f, -1.0f, 2.0f, 0.0f, 1.0f, 0.5f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 1.5f, -0.25f,
    };
    constexpr uint32_t count = sizeof values / sizeof values[0];
    // 16 of 20 picks take a table entry and the other 4 build a float from raw bits. A source that
    // has run dry picks entry 0, the NaN.
    const uint32_t pick = source.below(count + 4);
    if (pick < count) return values[pick];
    uint32_t bits = source.next();  // any float, NaN payloads included
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

inline float hostileRate(Source& source) {
    static const float refused[] = {1e-30f, 10.0f, 100.0f, 1000.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(),
                                    -44100.0f, 7999.0f, std::numeric_limits<float>::infinity()};
    static const float low[] = {8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f};
    static const float valid[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f, 384000.0f,
                                  500000.0f, 768000.0f, 1e6f};
    constexpr uint32_t refusedCount = sizeof refused / sizeof refused[0];
    constexpr uint32_t lowCount = sizeof low / sizeof low[0];
    constexpr uint32_t validCount = sizeof valid / sizeof valid[0];
    // One number selects across three tables of 9, 5 and 9 entries. Pick 10 becomes 1 after
    // subtracting 9 and gives low[1], 11025; pick 15 becomes 6 and gives valid[6 - 5], 48000.
    uint32_t pick = source.below(refusedCount + lowCount + validCount);
    if (pick < refusedCount) return refused[pick];
    pick -= refusedCount;
    return pick < lowCount ? low[pick] : valid[pick - lowCount];
}

struct WalkReport {
    int steps = 0;
    int badStep = -1;  // the first step whose output was not finite or beyond the limit
    std::string badWhat;
};

// Borrows the effect and the source, so both must outlive the walk.
class Walk {
public:
    Walk(vst::AEffect* effect, Source& source) : effect(effect), source(source) {
        // Sized once for the largest block, so that no size from blockSize() can run past the end.
        left.assign(kMaxBlock, 0.0f);
        right.assign(kMaxBlock, 0.0f);
    }

    // Numbers its steps from 0 on each call, while an earlier failure stays in the report.
    void run(int steps) {
        for (int i = 0; i < steps; ++i) step(i);
    }
    void step(int index) {
        report.steps = index + 1;
        // Kinds 0 to 7 have one case each; 8 and 9 both render a block, so about one step in five
        // checks the output.
        const uint32_t kind = source.below(10);
        lastStep = "kind " + std::to_string(kind);
        switch (kind) {
        case 0: damagedBank(); break;
        case 1: damagedProgram(); break;
        case 2: {
            const float rate = hostileRate(source);
            lastStep += " rate " + std::to_string(rate);
            dispatch(vst::effSetSampleRate, 0, 0, nullptr, rate);
            break;
        }
        case 3: {
            const int32_t p = parameterIndex();
            const float v = hostileValue(source);
            lastStep += " parameter " + std::to_string(p) + " = " + std::to_string(v);
            effect->setParameter(effect, p, v);
            break;
        }
        case 4: {
            const float v = hostileValue(source);
            lastStep += " voices " + std::to_string(v);
            // The index lies far outside the 42 table entries, so case 3 never reaches it.
            effect->setParameter(effect, 99999, v);
            break;
        }
        // The bank has 128 programs, so numbers 128 to 139 ask for one that does not exist.
        case 5: dispatch(vst::effSetProgram, 0, source.below(140)); break;
        case 6: names(); break;
        // Value 0 suspends the plug-in and 1 resumes it. Nothing forces a resume before the next
        // block, so blocks are also rendered while suspended.
        case 7: dispatch(vst::effMainsChanged, 0, source.below(2)); break;
        default: block(index); break;
        }
    }
    const WalkReport& result() const { return report; }
    std::string lastStep;  // what the last step did, for a report

private:
    vst::intptr dispatch(int32_t opcode, int32_t index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    int32_t parameterIndex() {
        const uint32_t pick = source.below(46);
        // Picks 42 and 43 give -2 and -1; 44 and 45 give 0 and 1 once more.
        return pick < 42 ? int32_t(pick) : int32_t(pick) - 44;  // a few outside the table
    }
    // Copies the chunk out of the memory the plug-in points to, so damage is done to the copy
    // only. A null pointer or a size of zero or less gives an empty vector.
    std::vector<uint8_t> currentChunk(bool isPreset) {
        void* data = nullptr;
        const auto size = dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return data && size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }
    void putValue(std::vector<uint8_t>& bytes, size_t at) {
        // An offset without room for four bytes is skipped, and no number is drawn for it.
        if (at + 4 > bytes.size()) return;
        const float v = hostileValue(source);
        std::memcpy(bytes.data() + at, &v, 4);
    }
    void damagedBank() {
        std::vector<uint8_t> bank = currentChunk(false);
        // A chunk of another size is replaced by zeros, since the offsets below rely on the full
        // size.
        if (bank.size() != kBankSize) bank.assign(kBankSize, 0);
        const uint32_t damages = 1 + source.below(64);
        for (uint32_t d = 0; d < damages; ++d) {
            switch (source.below(4)) {
            case 0: bank[source.below(kBankSize)] = uint8_t(source.next()); break;  // names, flags, anything
            case 1: bank[source.below(kDescriptors) * kDescriptorSize + 1] = 1; break;  // unclamped
            case 2: putValue(bank, source.below(kDescriptors) * kDescriptorSize + 4); break;
            default:
                // Program 2, value 3 lies at 1512 + 2 * 192 + 24 + 4 * 3 = 1932. The highest
                // offset, 26084, leaves exactly the four bytes needed.
                putValue(bank, kProgramsAt + source.below(128) * kProgramSize + kValuesAt + 4 * source.below(42));
                break;
            }
        }
        dispatch(vst::effSetChunk, 0, vst::intptr(bank.size()), bank.data());
    }
    void damagedProgram() {
        std::vector<uint8_t> program = currentChunk(true);
        if (program.size() != kProgramSize) program.assign(kProgramSize, 0);
        const uint32_t damages = 1 + source.below(16);
        for (uint32_t d = 0; d < damages; ++d) {
            if (source.below(3) == 0) program[source.below(kProgramSize)] = uint8_t(source.next());
            else putValue(program, kValuesAt + 4 * source.below(42));
        }
        // One time in eight a size from 0 to 192 is announced. The buffer always holds 192 bytes,
        // so the plug-in is never told of more than there is.
        const uint32_t size = source.below(8) == 0 ? source.below(kProgramSize + 1) : kProgramSize;
        dispatch(vst::effSetChunk, 1, vst::intptr(size), program.data());
    }
    void names() {
        char text[300];
        for (char& c : text) c = char(1 + source.below(255));  // no terminator anywhere
        dispatch(vst::effSetProgramName, 0, 0, text);
        std::memset(text, 0, sizeof text);
        // Ranges from -6 to 133, past both ends of the 128 programs.
        const auto index = int32_t(source.below(140)) - 6;
        dispatch(vst::effGetProgramNameIndexed, index, 0, text);
        dispatch(vst::effGetParamName, parameterIndex(), 0, text);
        dispatch(vst::effGetParamDisplay, parameterIndex(), 0, text);
        dispatch(vst::effCopyProgram, index);
    }
    int32_t blockSize() {
        static const int32_t sizes[] = {0, 1, 7, 64, 256, 512, 1024, 4096, kMaxBlock};
        const uint32_t pick = source.below(12);
        // A quarter of the picks take any size from 0 to kMaxBlock inclusive.
        return pick < 9 ? sizes[pick] : int32_t(source.below(kMaxBlock + 1));
    }
    void block(int index) {
        const int32_t frames = blockSize();
        lastStep += " block " + std::to_string(frames);
        const uint32_t count = source.below(24);
        std::vector<vst::VstMidiEvent> midi(count);
        static const uint8_t statuses[] = {0x80, 0x90, 0x90, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0, 0xF0};
        int32_t delta = 0;
        for (auto& m : midi) {
            m = vst::VstMidiEvent{};
            m.type = vst::kVstMidiType;
            m.byteSize = sizeof m;
            // Offsets never decrease but may pass the end of the block: with 64 frames each gap is
            // 0 to 9, so 23 events can reach frame 207.
            delta += int32_t(source.below(frames / 8 + 2));
            m.deltaFrames = delta;
            m.midiData[0] = char(statuses[source.below(sizeof statuses)] | source.below(16));
            // A quarter of the events carry 123, which after status 0xB0 is MIDI's All Notes Off.
            // Otherwise the data bytes run to 255, beyond MIDI's limit of 127.
            m.midiData[1] = char(source.below(4) == 0 ? 123 : source.below(256));
            m.midiData[2] = char(source.below(256));
        }
        // VstEvents ends in an array of pointers whose real length is numEvents, so the record is
        // built in a byte buffer with room for all of them. This buffer and midi stay alive until
        // the block is rendered, as the plug-in may keep the pointers until then.
        std::vector<uint8_t> listBytes(sizeof(vst::VstEvents) + (count + 2) * sizeof(vst::VstEvent*));
        auto* list = reinterpret_cast<vst::VstEvents*>(listBytes.data());
        list->numEvents = int32_t(count);
        vst::VstEvent** slots = list->events;
        for (uint32_t i = 0; i < count; ++i) slots[i] = reinterpret_cast<vst::VstEvent*>(&midi[i]);
        // Events go first because they belong to the block rendered next.
        dispatch(vst::effProcessEvents, 0, 0, list);
        float* outs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outs, frames);
        for (int32_t i = 0; i < frames && report.badStep < 0; ++i) {
            // Written as a negated <= so that NaN, for which every comparison is false, counts as
            // a failure along with infinities and excessive values.
            if (!(std::fabs(left[size_t(i)]) <= kOutputLimit) || !(std::fabs(right[size_t(i)]) <= kOutputLimit)) {
                report.badStep = index;
                report.badWhat = lastStep + ": output " + std::to_string(left[size_t(i)]) + " at frame " + std::to_string(i);
            }
        }
    }

    vst::AEffect* effect;
    Source& source;
    std::vector<float> left, right;
    WalkReport report;
};

} // namespace hostile
