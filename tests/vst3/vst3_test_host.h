#pragma once
// The tests' VST3 host: loads the built bundle's module through its entry
// points only, makes instances through the factory and drives them as a
// host does (initialize, handler, setup, activate, process, state, view).
#include "tests/vst3/host_objects.h"

#include <travesty/component.h>
#include <travesty/factory.h>
#include <travesty/unit.h>

#include <memory>
#include <string>
#include <vector>

namespace vst3test {

// The built bundle, or $AURIVELLE_VST3_BUNDLE.
std::string bundleFolder();
// The module of the bundle for this system.
std::string modulePath(const std::string& bundle);

class Module {
public:
    // Fails (ok() false, error set) when the module or its factory cannot be had.
    explicit Module(const std::string& bundle = bundleFolder());
    ~Module();  // releases the factory, ModuleExit/ExitDll, unloads
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool ok() const { return factory != nullptr; }
    std::string error;
    v3_plugin_factory** factory = nullptr;
    // The class id of the first class of the factory.
    bool firstClass(v3_tuid classId) const;

private:
    void* library = nullptr;
};

struct Stereo {
    std::vector<float> left, right;
};

class Instance {
public:
    Instance(Module& module, double rate = 44100.0, int32_t maxBlock = 512);
    ~Instance() { close(); }
    // Deactivates, terminates and releases everything it took; what the
    // last release answered (0 when it destroyed the instance).
    uint32_t close();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return controller != nullptr; }

    // One process call; `out` grows by `frames` samples per side.
    v3_result process(int32_t frames, EventList* events, ParameterChanges* changes, Stereo& out,
                      ParameterChanges* outputs = nullptr);
    std::vector<uint8_t> state();
    v3_result setState(const std::vector<uint8_t>& bytes, int32_t readPiece = 1 << 30);
    double normalised(v3_param_id id) { return v3_cpp_obj(controller)->get_parameter_normalised(controller, id); }

    v3_component** component = nullptr;
    v3_audio_processor** processor = nullptr;
    v3_edit_controller** controller = nullptr;
    v3_midi_mapping** mapping = nullptr;
    v3_unit_information** units = nullptr;
    HostApplication application;
    ComponentHandler handler;

private:
    double rate;
};

} // namespace vst3test
