#include "tests/sound/render.h"

#include "tools/host/plugin_host.h"
#include "tools/render/plugin_setup.h"

#include <algorithm>

namespace sound {

bool renderVst(const std::string& modulePath, const Scenario& scenario, Stereo& out, std::string& error) {
    host::HostSettings settings;
    settings.sampleRate = scenario.sampleRate;
    settings.blockSize = kBlockSize;
    std::unique_ptr<host::PluginHost> plugin = host::PluginHost::load(modulePath, error, settings);
    if (!plugin) return false;
    if (!tool::checkRenderable(*plugin, error)) return false;
    if (plugin->effect()->numOutputs != 2) {
        error = modulePath + ": not a stereo instrument";
        return false;
    }
    plugin->start();
    if (!tool::selectProgram(*plugin, scenario.program, error)) return false;

    out.left.assign(size_t(scenario.frames), 0.0f);
    out.right.assign(size_t(scenario.frames), 0.0f);
    host::EventList events;
    size_t next = 0;
    for (int64_t at = 0; at < scenario.frames; at += kBlockSize) {
        const int32_t frames = int32_t(std::min<int64_t>(kBlockSize, scenario.frames - at));
        events.clear();
        for (; next < scenario.messages.size() && scenario.messages[next].frame < at + frames; ++next) {
            const tool::ScheduledMessage& m = scenario.messages[next];
            events.addMidi(int32_t(m.frame - at), m.bytes[0], m.bytes[1], m.bytes[2]);
        }
        plugin->processEvents(events.events());
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        plugin->processReplacing(outputs, frames);
    }
    plugin->dispatch(vst::effMainsChanged, 0, 0);
    return true;
}

} // namespace sound
