// A generic LV2 host on lilv: it knows the plug-in only from its bundle's
// description (the ports by their classes, the defaults it declares), as a
// host does, so it plays the bundle of any build.
#include "tests/sound/render.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace sound {
namespace {

// Bytes per atom port, the atom header included, held as 8192 words of 8 bytes. A three-byte MIDI
// event takes 24 bytes with header and padding, so one block has room for 2730 of them.
constexpr size_t kSequenceBytes = 65536;
constexpr uint8_t kProgramChange = 0xC0;

// Hands out numbers for URIs in the order they are first asked for. The two LV2 structs below
// carry a pointer to this object, so it must stay where it is and outlive the plug-in instance.
class UridTable {
public:
    LV2_URID map(const char* uri) {
        // The number is the index plus one, because LV2 reserves 0 to mean no URID. The first URI
        // mapped gets 1, and asking for it again finds the same entry.
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return LV2_URID(i + 1);
        uris.emplace_back(uri);
        return LV2_URID(uris.size());
    }
    const char* unmap(LV2_URID urid) const {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    // Lambdas without captures convert to the plain C function pointers LV2 expects; the object
    // comes back through the handle.
    LV2_URID_Map mapData{this, [](LV2_URID_Map_Handle h, const char* uri) {
                             return static_cast<UridTable*>(h)->map(uri);
                         }};
    LV2_URID_Unmap unmapData{this, [](LV2_URID_Unmap_Handle h, LV2_URID u) {
                                 return static_cast<const UridTable*>(h)->unmap(u);
                             }};

private:
    std::vector<std::string> uris;
};

// The world holds this one bundle, so an installed copy is never what plays.
struct World {
    explicit World(const std::string& bundle) : world(lilv_world_new()) {
        // The trailing slash marks the URI as a folder, which lilv requires of a bundle.
        bundleUri = lilv_new_file_uri(world, nullptr, (bundle + "/").c_str());
        lilv_world_load_bundle(world, bundleUri);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
        LILV_FOREACH (plugins, i, plugins) {
            const LilvPlugin* candidate = lilv_plugins_get(plugins, i);
            // Stays null when the bundle holds no plug-in, which renderLv2 checks before it uses
            // the world any further.
            if (lilv_node_equals(lilv_plugin_get_bundle_uri(candidate), bundleUri)) plugin = candidate;
        }
        // The order must match the enum below, whose values index classes.
        for (const char* uri : {LV2_CORE__InputPort, LV2_CORE__OutputPort, LV2_CORE__AudioPort, LV2_CORE__ControlPort,
                                LV2_ATOM__AtomPort})
            classes.push_back(lilv_new_uri(world, uri));
    }
    // The nodes belong to the world they were made in, so they are freed before it. The plugin
    // pointer is the world's own and is not freed here.
    ~World() {
        for (LilvNode* n : classes) lilv_node_free(n);
        lilv_node_free(bundleUri);
        lilv_world_free(world);
    }
    // A copy would free the same nodes and world a second time.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool is(uint32_t port, size_t classIndex) const {
        return lilv_port_is_a(plugin, lilv_plugin_get_port_by_index(plugin, port), classes[classIndex]);
    }

    enum { input, output, audio, control, atom };
    LilvWorld* world;
    LilvNode* bundleUri = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::vector<LilvNode*> classes;
};

// Buffers for every port, connected once.
struct PortBuffers {
    // The instance keeps raw pointers into these buffers, so none of them may be resized once
    // connectPorts has run.
    std::vector<float> controls;              // one value per port; control ports read theirs
    std::vector<std::vector<float>> audio;    // per port; empty for other ports
    std::vector<std::vector<uint64_t>> atoms; // per port; empty for other ports
    // UINT32_MAX stands for no such port.
    uint32_t midiIn = UINT32_MAX;
    std::vector<uint32_t> audioOuts;
};

bool connectPorts(World& world, LilvInstance* instance, int32_t blockSize, PortBuffers& ports, std::string& error) {
    const uint32_t count = lilv_plugin_get_num_ports(world.plugin);
    ports.controls.assign(count, 0.0f);
    // NaN marks a port without a declared default, which then starts at 0.
    std::vector<float> defaults(count, NAN);
    lilv_plugin_get_port_ranges_float(world.plugin, nullptr, nullptr, defaults.data());
    ports.audio.resize(count);
    ports.atoms.resize(count);
    for (uint32_t p = 0; p < count; ++p) {
        if (world.is(p, World::control)) {
            ports.controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port(instance, p, &ports.controls[p]);
        } else if (world.is(p, World::audio)) {
            ports.audio[p].assign(size_t(blockSize), 0.0f);
            lilv_instance_connect_port(instance, p, ports.audio[p].data());
            // Gathered in order of port index; renderLv2 takes the first as left and the second as
            // right.
            if (world.is(p, World::output)) ports.audioOuts.push_back(p);
        } else if (world.is(p, World::atom)) {
            ports.atoms[p].assign(kSequenceBytes / sizeof(uint64_t), 0);
            lilv_instance_connect_port(instance, p, ports.atoms[p].data());
            // The first atom input is the one that gets the MIDI events. Further ones are still
            // connected and receive an empty sequence.
            if (world.is(p, World::input) && ports.midiIn == UINT32_MAX) ports.midiIn = p;
        } else {
            lilv_instance_connect_port(instance, p, nullptr);
        }
    }
    if (ports.midiIn == UINT32_MAX || ports.audioOuts.size() != 2) {
        error = "the LV2 plug-in has no MIDI input or not two audio outputs";
        return false;
    }
    return true;
}

// An input sequence holds the block's events; an output one offers its room.
void prepareAtoms(const World& world, PortBuffers& ports, UridTable& urids) {
    const LV2_URID sequenceType = urids.map(LV2_ATOM__Sequence);
    const LV2_URID chunkType = urids.map(LV2_ATOM__Chunk);
    for (uint32_t p = 0; p < ports.atoms.size(); ++p) {
        // Runs before each block, because the plug-in overwrites the header of an output sequence
        // and an input one still holds the events of the block before.
        if (ports.atoms[p].empty()) continue;
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(ports.atoms[p].data());
        if (world.is(p, World::input)) {
            seq->atom.type = sequenceType;
            lv2_atom_sequence_clear(seq);
        } else {
            seq->atom.type = chunkType;
            // Before the run the size tells the plug-in how much it may write: 65536 bytes less
            // the 8 of the atom header.
            seq->atom.size = uint32_t(kSequenceBytes - sizeof(LV2_Atom));
        }
    }
}

// The frame counts from the start of the block, not of the scenario. Returns false when the
// sequence is full, and the event is then not added.
bool appendMidi(LV2_Atom_Sequence* seq, LV2_URID midiType, int64_t frame, const uint8_t bytes[3]) {
    // The bytes must directly follow the header, since the append copies header and body as one
    // run of memory.
    struct {
        LV2_Atom_Event header;
        uint8_t bytes[8];
    } event{};
    event.header.time.frames = frame;
    event.header.body.type = midiType;
    const uint8_t kind = bytes[0] & 0xF0;
    // Program change and channel pressure carry one data byte, other channel messages two. Three
    // bytes are copied either way, and the size decides how many count.
    event.header.body.size = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    std::memcpy(event.bytes, bytes, 3);
    return lv2_atom_sequence_append_event(seq, kSequenceBytes - sizeof(LV2_Atom), &event.header) != nullptr;
}

} // namespace

// The world and the URID table are declared before the instance and outlive it, and the instance
// is freed on each way out after it has started. A false return leaves the reason in error.
bool renderLv2(const std::string& bundleFolder, const Scenario& scenario, Stereo& out, std::string& error) {
    World world(bundleFolder);
    if (!world.plugin) {
        error = bundleFolder + ": no LV2 plug-in in this bundle";
        return false;
    }
    UridTable urids;
    int32_t nominal = kBlockSize, longest = kBlockSize;
    const LV2_URID intType = urids.map(LV2_ATOM__Int);
    LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &nominal},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &longest},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature mapFeature{LV2_URID__map, &urids.mapData};
    LV2_Feature unmapFeature{LV2_URID__unmap, &urids.unmapData};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr};
    const LV2_URID midiType = urids.map(LV2_MIDI__MidiEvent);

    LilvInstance* instance = lilv_plugin_instantiate(world.plugin, scenario.sampleRate, features);
    if (!instance) {
        error = bundleFolder + ": the LV2 plug-in refused to start";
        return false;
    }
    PortBuffers ports;
    // The instance is not active yet at this point, so it is freed without being deactivated.
    if (!connectPorts(world, instance, kBlockSize, ports, error)) {
        lilv_instance_free(instance);
        return false;
    }
    lilv_instance_activate(instance);

    std::vector<tool::ScheduledMessage> messages;
    // Placed ahead of the scenario's own messages, so at frame 0 the program is selected before
    // the first notes arrive.
    messages.push_back({0, {kProgramChange, uint8_t(scenario.program), 0}});
    messages.insert(messages.end(), scenario.messages.begin(), scenario.messages.end());
    out.left.assign(size_t(scenario.frames), 0.0f);
    out.right.assign(size_t(scenario.frames), 0.0f);
    auto* midiIn = reinterpret_cast<LV2_Atom_Sequence*>(ports.atoms[ports.midiIn].data());
    // Carries on from block to block, so the messages have to be in order of frame.
    size_t next = 0;
    bool fits = true;
    for (int64_t at = 0; at < scenario.frames; at += kBlockSize) {
        const uint32_t frames = uint32_t(std::min<int64_t>(kBlockSize, scenario.frames - at));
        // Must come before the appends, as clearing the input sequence afterwards would drop the
        // block's events.
        prepareAtoms(world, ports, urids);
        for (; next < messages.size() && messages[next].frame < at + frames; ++next)
            fits = appendMidi(midiIn, midiType, messages[next].frame - at, messages[next].bytes) && fits;
        lilv_instance_run(instance, frames);
        // The last block may be shorter than the buffers, so just the frames that were asked for
        // are copied.
        std::copy_n(ports.audio[ports.audioOuts[0]].begin(), frames, out.left.begin() + at);
        std::copy_n(ports.audio[ports.audioOuts[1]].begin(), frames, out.right.begin() + at);
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    if (!fits) error = "a block's MIDI events did not fit the input sequence";
    return fits;
}

} // namespace sound
