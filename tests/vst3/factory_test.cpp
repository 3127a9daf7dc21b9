// The module as a host scans it: its factory, its one class, the buses, and
// references given back.
#include "tests/vst3/vst3_fixture.h"

#include <cstring>
#include <string>

namespace vst3test {
namespace {

std::string utf8(const int16_t* text) {
    std::string out;
    for (; *text; ++text) out += char(*text);
    return out;
}

TEST_F(Vst3Test, TheFactoryDescribesOneInstrumentClass) {
    v3_plugin_factory** factory = module->factory;
    v3_factory_info info{};
    ASSERT_EQ(v3_cpp_obj(factory)->get_factory_info(factory, &info), V3_OK);
    EXPECT_STREQ(info.vendor, "Pellorant");
    EXPECT_EQ(v3_cpp_obj(factory)->num_classes(factory), 1);

    v3_class_info one{};
    ASSERT_EQ(v3_cpp_obj(factory)->get_class_info(factory, 0, &one), V3_OK);
    EXPECT_STREQ(one.category, "Audio Module Class");
    EXPECT_STREQ(one.name, "Aurivelle");
    EXPECT_NE(v3_cpp_obj(factory)->get_class_info(factory, 1, &one), V3_OK);

    v3_plugin_factory_2** second = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid, &second), V3_OK);
    v3_class_info_2 two{};
    ASSERT_EQ(v3_cpp_obj(second)->get_class_info_2(second, 0, &two), V3_OK);
    EXPECT_STREQ(two.sub_categories, "Instrument|Synth");
    EXPECT_STREQ(two.vendor, "Pellorant");
    // The project's version, as the build names it.
    EXPECT_STREQ(two.version, AURIVELLE_VERSION);
    v3_cpp_obj_unref(second);

    v3_plugin_factory_3** third = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_3_iid, &third), V3_OK);
    v3_class_info_3 three{};
    ASSERT_EQ(v3_cpp_obj(third)->get_class_info_utf16(third, 0, &three), V3_OK);
    EXPECT_EQ(utf8(three.name), "Aurivelle");
    EXPECT_EQ(utf8(three.vendor), "Pellorant");
    EXPECT_TRUE(std::memcmp(three.class_id, one.class_id, sizeof(v3_tuid)) == 0);
    v3_cpp_obj_unref(third);
}

TEST_F(Vst3Test, AClassOrInterfaceTheModuleDoesNotHaveGivesNothing) {
    v3_tuid classId;
    ASSERT_TRUE(module->firstClass(classId));
    v3_tuid other;
    std::memcpy(other, classId, sizeof other);
    other[15] ^= 1;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_NE(v3_cpp_obj(module->factory)->create_instance(module->factory, other, v3_component_iid, &object), V3_OK);
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(v3_cpp_obj(module->factory)->create_instance(module->factory, classId, v3_bstream_iid, &object), V3_OK);
    EXPECT_EQ(object, nullptr);
    void* none = nullptr;
    EXPECT_EQ(v3_cpp_obj_query_interface(plugin->component, v3_bstream_iid, reinterpret_cast<void***>(&none)),
              V3_NO_INTERFACE);
}

TEST_F(Vst3Test, OneEventInputAndOneStereoOutputWithNoAudioInput) {
    v3_component** c = plugin->component;
    EXPECT_EQ(v3_cpp_obj(c)->get_bus_count(c, V3_AUDIO, V3_INPUT), 0);
    EXPECT_EQ(v3_cpp_obj(c)->get_bus_count(c, V3_AUDIO, V3_OUTPUT), 1);
    EXPECT_EQ(v3_cpp_obj(c)->get_bus_count(c, V3_EVENT, V3_INPUT), 1);
    EXPECT_EQ(v3_cpp_obj(c)->get_bus_count(c, V3_EVENT, V3_OUTPUT), 0);
    v3_bus_info bus{};
    ASSERT_EQ(v3_cpp_obj(c)->get_bus_info(c, V3_AUDIO, V3_OUTPUT, 0, &bus), V3_OK);
    EXPECT_EQ(bus.channel_count, 2);
    EXPECT_EQ(bus.bus_type, V3_MAIN);
    EXPECT_TRUE(bus.flags & V3_DEFAULT_ACTIVE);
    ASSERT_EQ(v3_cpp_obj(c)->get_bus_info(c, V3_EVENT, V3_INPUT, 0, &bus), V3_OK);
    EXPECT_EQ(bus.media_type, V3_EVENT);
    EXPECT_NE(v3_cpp_obj(c)->get_bus_info(c, V3_AUDIO, V3_INPUT, 0, &bus), V3_OK);
    EXPECT_NE(v3_cpp_obj(c)->get_bus_info(c, V3_AUDIO, V3_OUTPUT, 1, &bus), V3_OK);

    v3_audio_processor** p = plugin->processor;
    v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R, mono = V3_SPEAKER_M;
    EXPECT_EQ(v3_cpp_obj(p)->set_bus_arrangements(p, nullptr, 0, &stereo, 1), V3_OK);
    EXPECT_NE(v3_cpp_obj(p)->set_bus_arrangements(p, nullptr, 0, &mono, 1), V3_OK);
    EXPECT_NE(v3_cpp_obj(p)->set_bus_arrangements(p, &stereo, 1, &stereo, 1), V3_OK);
    EXPECT_EQ(v3_cpp_obj(p)->can_process_sample_size(p, V3_SAMPLE_32), V3_OK);
    EXPECT_NE(v3_cpp_obj(p)->can_process_sample_size(p, V3_SAMPLE_64), V3_OK);
    v3_process_setup slow{V3_REALTIME, V3_SAMPLE_32, 512, 4000.0};
    EXPECT_NE(v3_cpp_obj(p)->setup_processing(p, &slow), V3_OK);
}

// Every reference the instance took of the host's objects it gave back,
// and its own last release destroyed it; the factory's too.
TEST(Vst3References, EveryObjectIsReleasedAsOftenAsItWasTaken) {
    PrivateFolders folders;
    Module module;
    ASSERT_TRUE(module.ok()) << module.error;
    auto plugin = std::make_unique<Instance>(module);
    ASSERT_TRUE(plugin->ok());
    EXPECT_GT(plugin->application.extraReferences() + plugin->handler.extraReferences(), 0);
    Stereo out;
    EventList events;
    events.noteOn(0, 60, 0.8f);
    ParameterChanges changes, outputs;
    changes.add(kPitchBendId, 3, 0.7);
    plugin->process(256, &events, &changes, out, &outputs);
    plugin->state();
    EXPECT_EQ(plugin->close(), 0u);
    EXPECT_EQ(plugin->handler.extraReferences(), 0);
    EXPECT_EQ(plugin->application.extraReferences(), 0);
    EXPECT_EQ(events.extraReferences(), 0);
    EXPECT_EQ(changes.extraReferences(), 0);
    EXPECT_EQ(outputs.extraReferences(), 0);

    v3_plugin_factory** factory = module.factory;
    v3_cpp_obj_ref(factory);
    EXPECT_EQ(v3_cpp_obj_unref(factory), 1u);
}

} // namespace
} // namespace vst3test
