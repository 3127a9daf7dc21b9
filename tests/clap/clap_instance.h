#pragma once
// One plug-in instance made through the test host, with the host's usual
// sequences: activate, process blocks on the audio thread, save and load
// state, read parameters.
#include "tests/clap/clap_test_host.h"

#include <algorithm>
#include <memory>

struct StereoOut {
    std::vector<float> left, right;
};

// An event at a frame of the whole song.
struct SongEvent {
    int64_t frame;
    AnyEvent event;
};

class ClapInstance {
public:
    ClapInstance(ClapModule& module, TestHost& host, double rate = 44100.0, uint32_t maxFrames = 4096,
                 bool activateNow = true)
        : host(host) {
        if (!module.factory || module.factory->get_plugin_count(module.factory) != 1) return;
        const clap_plugin_descriptor_t* d = module.factory->get_plugin_descriptor(module.factory, 0);
        plugin = d ? module.factory->create_plugin(module.factory, &host.host, d->id) : nullptr;
        if (!plugin) return;
        if (!plugin->init(plugin)) {
            plugin->destroy(plugin);
            plugin = nullptr;
            return;
        }
        params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
        gui = extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        timer = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        if (activateNow) activated = activate(rate, maxFrames);
    }
    ~ClapInstance() {
        if (!plugin) return;
        if (activated) {
            host.asAudioThread([&] { plugin->stop_processing(plugin); });
            plugin->deactivate(plugin);
        }
        plugin->destroy(plugin);
    }
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    bool ok() const { return plugin && params && state; }

    bool activate(double rate, uint32_t maxFrames) {
        if (!plugin->activate(plugin, rate, 1, maxFrames)) return false;
        bool started = false;
        host.asAudioThread([&] { started = plugin->start_processing(plugin); });
        activated = true;
        return started;
    }

    template <typename T>
    const T* extension(const char* id) {
        return static_cast<const T*>(plugin->get_extension(plugin, id));
    }

    // One block on the audio thread; what the plug-in sends is appended to `sent`.
    clap_process_status process(uint32_t frames, const std::vector<AnyEvent>& in, float* left, float* right,
                                std::vector<AnyEvent>* sent = nullptr) {
        InputEvents input(in);
        float* channels[2] = {left, right};
        clap_audio_buffer_t output{};
        output.data32 = channels;
        output.channel_count = 2;
        clap_process_t block{};
        block.steady_time = steadyTime;
        block.frames_count = frames;
        block.audio_outputs = &output;
        block.audio_outputs_count = 1;
        block.in_events = &input.list;
        block.out_events = &out.list;
        clap_process_status status = CLAP_PROCESS_ERROR;
        host.asAudioThread([&] { status = plugin->process(plugin, &block); });
        steadyTime += frames;
        if (sent) sent->insert(sent->end(), out.events.begin(), out.events.end());
        out.events.clear();
        return status;
    }

    // The song's events, each in its block at its frame, blocks of `block` frames.
    StereoOut render(int64_t frames, uint32_t block, const std::vector<SongEvent>& song,
                     std::vector<AnyEvent>* sent = nullptr) {
        StereoOut result;
        result.left.assign(size_t(frames), 0.0f);
        result.right.assign(size_t(frames), 0.0f);
        size_t next = 0;
        std::vector<AnyEvent> events;
        for (int64_t at = 0; at < frames; at += block) {
            const uint32_t n = uint32_t(std::min<int64_t>(block, frames - at));
            events.clear();
            for (; next < song.size() && song[next].frame < at + n; ++next) {
                AnyEvent e = song[next].event;
                e.header.time = uint32_t(song[next].frame - at);
                events.push_back(e);
            }
            process(n, events, result.left.data() + at, result.right.data() + at, sent);
        }
        return result;
    }

    std::vector<uint8_t> saveState() {
        std::vector<uint8_t> bytes;
        clap_ostream_t stream{&bytes, [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                                  auto& to = *static_cast<std::vector<uint8_t>*>(s->ctx);
                                  // A host that takes a little at a time.
                                  const uint64_t taken = std::min<uint64_t>(size, 1000);
                                  to.insert(to.end(), static_cast<const uint8_t*>(data),
                                            static_cast<const uint8_t*>(data) + taken);
                                  return int64_t(taken);
                              }};
        if (!state->save(plugin, &stream)) bytes.clear();
        return bytes;
    }

    bool loadState(const std::vector<uint8_t>& bytes) {
        struct Reader {
            const std::vector<uint8_t>& bytes;
            size_t at;
        } reader{bytes, 0};
        clap_istream_t stream{&reader, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                                  auto& r = *static_cast<Reader*>(s->ctx);
                                  const uint64_t n = std::min<uint64_t>({size, r.bytes.size() - r.at, 777});
                                  if (n > 0) std::memcpy(data, r.bytes.data() + r.at, n);
                                  r.at += n;
                                  return int64_t(n);
                              }};
        return state->load(plugin, &stream);
    }

    double value(clap_id id) {
        double v = -1.0;
        EXPECT_TRUE(params->get_value(plugin, id, &v));
        return v;
    }

    TestHost& host;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timer = nullptr;
    bool activated = false;

private:
    OutputEvents out;
    int64_t steadyTime = 0;
};

// The user's data and config folders in a private folder, so instances
// never read or write the real controller map or skin choice. (The Windows
// tests run in a fresh wine prefix of their own.)
#ifndef _WIN32
#include "tests/support/test_folder.h"
class PrivateFolders {
public:
    PrivateFolders() : root(makeTestFolder("aurivelle-clap")) { useUserFoldersIn(root); }
    ~PrivateFolders() { std::system(("rm -rf '" + root + "'").c_str()); }
    std::string root;
};
#else
class PrivateFolders {
public:
    PrivateFolders() {}
};
#endif
