#include "tests/vst3/vst3_test_host.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vst3test {
namespace {

using FactoryEntry = v3_plugin_factory** (V3_API*)();
using ModuleEntryPoint = bool (*)(void*);
using ModuleExitPoint = bool (*)();
using DllEntryPoint = bool (*)();

void* openLibrary(const std::string& path) {
#ifdef _WIN32
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

void* symbol(void* library, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

void closeLibrary(void* library) {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

template <class T>
T** queryFrom(void* object, const v3_tuid iid) {
    T** result = nullptr;
    auto** unknown = static_cast<v3_funknown**>(object);
    if ((*unknown)->query_interface(unknown, iid, reinterpret_cast<void**>(&result)) != V3_OK) return nullptr;
    return result;
}

template <class T>
void releaseInterface(T**& object) {
    if (object) v3_cpp_obj_unref(object);
    object = nullptr;
}

} // namespace

std::string bundleFolder() {
    const char* bundle = std::getenv("AURIVELLE_VST3_BUNDLE");
    return bundle ? bundle : AURIVELLE_VST3_BUNDLE_DEFAULT;
}

std::string modulePath(const std::string& bundle) {
#ifdef _WIN32
    return bundle + (sizeof(void*) == 8 ? "\\Contents\\x86_64-win\\Aurivelle.vst3" : "\\Contents\\x86-win\\Aurivelle.vst3");
#else
    return bundle + "/Contents/x86_64-linux/Aurivelle.so";
#endif
}

Module::Module(const std::string& bundle) {
    const std::string path = modulePath(bundle);
    library = openLibrary(path);
    if (!library) {
        error = "cannot load " + path;
        return;
    }
#ifdef _WIN32
    auto enter = reinterpret_cast<DllEntryPoint>(symbol(library, "InitDll"));
    if (enter && !enter()) error = "InitDll refused";
#else
    auto enter = reinterpret_cast<ModuleEntryPoint>(symbol(library, "ModuleEntry"));
    if (!enter) error = "no ModuleEntry";
    else if (!enter(library)) error = "ModuleEntry refused";
#endif
    auto entry = reinterpret_cast<FactoryEntry>(symbol(library, "GetPluginFactory"));
    if (!entry) error = "no GetPluginFactory";
    if (!error.empty()) return;
    factory = entry();
    if (!factory) error = "GetPluginFactory gave no factory";
}

Module::~Module() {
    if (factory) v3_cpp_obj_unref(factory);
    if (!library) return;
#ifdef _WIN32
    if (auto leave = reinterpret_cast<DllEntryPoint>(symbol(library, "ExitDll"))) leave();
#else
    if (auto leave = reinterpret_cast<ModuleExitPoint>(symbol(library, "ModuleExit"))) leave();
#endif
    closeLibrary(library);
}

bool Module::firstClass(v3_tuid classId) const {
    v3_class_info info{};
    if (!factory || v3_cpp_obj(factory)->get_class_info(factory, 0, &info) != V3_OK) return false;
    std::memcpy(classId, info.class_id, sizeof(v3_tuid));
    return true;
}

Instance::Instance(Module& module, double sampleRate, int32_t maxBlock) : rate(sampleRate) {
    v3_tuid classId;
    if (!module.firstClass(classId)) return;
    void* object = nullptr;
    if (v3_cpp_obj(module.factory)->create_instance(module.factory, classId, v3_component_iid, &object) != V3_OK)
        return;
    component = static_cast<v3_component**>(object);
    if (v3_cpp_obj_initialize(component, application.asUnknown()) != V3_OK) return;
    processor = queryFrom<v3_audio_processor>(component, v3_audio_processor_iid);
    mapping = queryFrom<v3_midi_mapping>(component, v3_midi_mapping_iid);
    units = queryFrom<v3_unit_information>(component, v3_unit_information_iid);
    v3_edit_controller** edit = queryFrom<v3_edit_controller>(component, v3_edit_controller_iid);
    if (!processor || !edit) {
        releaseInterface(edit);
        return;
    }
    v3_cpp_obj(edit)->set_component_handler(edit, handler.asInterface());
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, maxBlock, rate};
    if (v3_cpp_obj(processor)->setup_processing(processor, &setup) != V3_OK ||
        v3_cpp_obj(component)->set_active(component, 1) != V3_OK ||
        v3_cpp_obj(processor)->set_processing(processor, 1) != V3_OK) {
        releaseInterface(edit);
        return;
    }
    controller = edit;
}

uint32_t Instance::close() {
    uint32_t left = 1;
    if (processor) v3_cpp_obj(processor)->set_processing(processor, 0);
    if (component) v3_cpp_obj(component)->set_active(component, 0);
    if (controller) v3_cpp_obj(controller)->set_component_handler(controller, nullptr);
    releaseInterface(controller);
    releaseInterface(mapping);
    releaseInterface(units);
    releaseInterface(processor);
    if (component) {
        v3_cpp_obj_terminate(component);
        left = v3_cpp_obj_unref(component);
        component = nullptr;
    }
    return left;
}

v3_result Instance::process(int32_t frames, EventList* events, ParameterChanges* changes, Stereo& out,
                            ParameterChanges* outputs) {
    const size_t at = out.left.size();
    out.left.resize(at + size_t(frames));
    out.right.resize(at + size_t(frames));
    float* channels[2] = {out.left.data() + at, out.right.data() + at};
    v3_audio_bus_buffers bus{};
    bus.num_channels = 2;
    bus.channel_buffers_32 = channels;
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_output_buses = 1;
    data.outputs = &bus;
    data.input_params = changes ? changes->asInterface() : nullptr;
    data.output_params = outputs ? outputs->asInterface() : nullptr;
    data.input_events = events ? events->asInterface() : nullptr;
    return v3_cpp_obj(processor)->process(processor, &data);
}

std::vector<uint8_t> Instance::state() {
    MemoryStream stream;
    if (v3_cpp_obj(component)->get_state(component, stream.asInterface()) != V3_OK) return {};
    return stream.bytes;
}

v3_result Instance::setState(const std::vector<uint8_t>& bytes, int32_t readPiece) {
    MemoryStream stream(bytes);
    stream.readPiece = readPiece;
    const v3_result result = v3_cpp_obj(component)->set_state(component, stream.asInterface());
    if (result != V3_OK) return result;
    stream.position = 0;
    return v3_cpp_obj(controller)->set_component_state(controller, stream.asInterface());
}

} // namespace vst3test
