// clap.state: the bank and the current program in and out of the host's
// streams. A state that is short, long, of another version or damaged is
// refused before anything changes, so the instance plays on as it was.
#include "plugin/clap/clap_extensions.h"
#include "plugin/clap/clap_guard.h"
#include "plugin/clap/clap_plugin.h"
#include "plugin/clap/clap_state_layout.h"

#include <cstring>
#include <vector>

namespace clapshell {
namespace {

// Streams may take or give fewer bytes than asked: keep going until done.
bool writeAll(const clap_ostream_t& stream, const uint8_t* data, size_t size) {
    while (size > 0) {
        const int64_t written = stream.write(&stream, data, size);
        if (written <= 0 || uint64_t(written) > size) return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The number of bytes read, which is less than asked only at the end.
size_t readUpTo(const clap_istream_t& stream, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const int64_t got = stream.read(&stream, data + done, size - done);
        if (got <= 0 || uint64_t(got) > size - done) break;
        done += size_t(got);
    }
    return done;
}

bool save(ClapPlugin& self, const clap_ostream_t& stream) {
    Instrument& instrument = self.core();
    const std::span<const uint8_t> bank = instrument.bankState();
    uint8_t header[kStateHeaderSize];
    std::memcpy(header, kStateMagic, sizeof kStateMagic);
    putWord(header + 4, kStateVersion);
    putWord(header + 8, uint32_t(instrument.currentProgram()));
    putWord(header + 12, uint32_t(bank.size()));
    return writeAll(stream, header, sizeof header) && writeAll(stream, bank.data(), bank.size());
}

bool load(ClapPlugin& self, const clap_istream_t& stream) {
    uint8_t header[kStateHeaderSize];
    if (readUpTo(stream, header, sizeof header) != sizeof header) return false;
    const uint32_t program = wordAt(header + 8);
    if (std::memcmp(header, kStateMagic, sizeof kStateMagic) != 0 || wordAt(header + 4) != kStateVersion ||
        program >= uint32_t(kProgramCount) || wordAt(header + 12) != uint32_t(kBankChunkSize))
        return false;
    std::vector<uint8_t> bank(static_cast<size_t>(kBankChunkSize));
    uint8_t beyond = 0;
    if (readUpTo(stream, bank.data(), bank.size()) != bank.size() || readUpTo(stream, &beyond, 1) != 0) return false;
    Instrument& instrument = self.core();
    instrument.setProgram(int32_t(program));
    instrument.loadBankState(bank.data(), bank.size());
    return true;
}

bool stateSave(const clap_plugin_t* p, const clap_ostream_t* stream) {
    return guarded("state.save", false, [&] {
        ClapPlugin& self = ClapPlugin::of(p);
        return stream && stream->write && self.ready() && save(self, *stream);
    });
}

bool stateLoad(const clap_plugin_t* p, const clap_istream_t* stream) {
    return guarded("state.load", false, [&] {
        ClapPlugin& self = ClapPlugin::of(p);
        return stream && stream->read && self.ready() && load(self, *stream);
    });
}

} // namespace

const clap_plugin_state_t kState = {stateSave, stateLoad};

} // namespace clapshell
