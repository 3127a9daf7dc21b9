// What a host learns of the plug-in before it plays: the descriptor, the
// ports, the latency and the 42 parameters with their kinds and text.
#include "aurivelle_version.h"
#include "instrument/parameter_catalogue.h"
#include "tests/clap/clap_instance.h"

#include <cmath>
#include <set>

namespace {

class ClapDescription : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(module.factory, nullptr) << "no factory in " << clapModulePath();
        instance = std::make_unique<ClapInstance>(module, host);
        ASSERT_TRUE(instance->ok());
    }
    void TearDown() override {
        instance.reset();
        EXPECT_TRUE(host.violations().empty()) << host.violations().front();
    }
    std::string text(clap_id id, double value) {
        char display[CLAP_NAME_SIZE] = {};
        EXPECT_TRUE(instance->params->value_to_text(instance->plugin, id, value, display, sizeof display));
        return display;
    }

    PrivateFolders folders;
    TestHost host;
    ClapModule module;
    std::unique_ptr<ClapInstance> instance;
};

} // namespace

TEST_F(ClapDescription, TheDescriptorNamesTheInstrumentItsMakerAndItsFeatures) {
    const clap_plugin_descriptor_t* d = module.factory->get_plugin_descriptor(module.factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
    EXPECT_STREQ(d->id, "example.pellorant.aurivelle");
    EXPECT_STREQ(d->name, "Aurivelle");
    EXPECT_STREQ(d->vendor, "Pellorant");
    EXPECT_STREQ(d->version, AURIVELLE_VERSION);  // the project's, as the build names it
    std::set<std::string> features;
    for (const char* const* f = d->features; *f; ++f) features.insert(*f);
    EXPECT_EQ(features, (std::set<std::string>{"instrument", "synthesizer", "stereo"}));
    EXPECT_EQ(module.factory->get_plugin_descriptor(module.factory, 1), nullptr);
    EXPECT_EQ(module.factory->create_plugin(module.factory, &host.host, "example.other"), nullptr);
    EXPECT_EQ(module.entry->get_factory("clap.no-such-factory"), nullptr);
}

TEST_F(ClapDescription, OneStereoOutputNoInputOneNoteInputAndNoLatency) {
    const auto* audio = instance->extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    const auto* notes = instance->extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    const auto* latency = instance->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    ASSERT_TRUE(audio && notes && latency);
    const clap_plugin_t* p = instance->plugin;
    EXPECT_EQ(audio->count(p, true), 0u);
    ASSERT_EQ(audio->count(p, false), 1u);
    clap_audio_port_info_t port{};
    ASSERT_TRUE(audio->get(p, 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
    EXPECT_FALSE(audio->get(p, 1, false, &port));
    EXPECT_FALSE(audio->get(p, 0, true, &port));

    EXPECT_EQ(notes->count(p, false), 0u);
    ASSERT_EQ(notes->count(p, true), 1u);
    clap_note_port_info_t note{};
    ASSERT_TRUE(notes->get(p, 0, true, &note));
    EXPECT_EQ(note.supported_dialects, uint32_t(CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ(note.preferred_dialect, uint32_t(CLAP_NOTE_DIALECT_CLAP));
    EXPECT_EQ(latency->get(p), 0u);
    EXPECT_EQ(instance->extension<void>("clap.no-such-extension"), nullptr);
}

TEST_F(ClapDescription, TheFortyTwoParametersCarryTheCataloguesNamesKindsAndDefaults) {
    const clap_plugin_params_t& params = *instance->params;
    ASSERT_EQ(params.count(instance->plugin), uint32_t(kParameterCount));
    ASSERT_EQ(kParameterCount, 42);
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const CatalogueEntry& entry = kParameterCatalogue[i];
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(instance->plugin, uint32_t(i), &info));
        EXPECT_EQ(info.id, clap_id(i));
        EXPECT_STREQ(info.name, entry.label);
        EXPECT_STREQ(info.module, entry.group);
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE) << i;
        EXPECT_EQ(bool(info.flags & CLAP_PARAM_IS_STEPPED), entry.steps > 0) << i;
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, entry.steps > 0 ? entry.steps - 1 : 1.0) << i;
        const double expectedDefault = entry.steps > 0 ? stepOf(i, entry.defaultValue) : entry.defaultValue;
        EXPECT_EQ(info.default_value, expectedDefault) << i;
    }
    clap_param_info_t info{};
    EXPECT_FALSE(params.get_info(instance->plugin, uint32_t(kParameterCount), &info));
    double v = 0.0;
    EXPECT_FALSE(params.get_value(instance->plugin, clap_id(kParameterCount), &v));
}

// Every value's text reads back to a value with the same text: steps by
// their words (or numbers), continuous values by their number and unit.
TEST_F(ClapDescription, EveryParametersTextReadsBackToTheSameText) {
    const clap_plugin_params_t& params = *instance->params;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const CatalogueEntry& entry = kParameterCatalogue[i];
        std::vector<double> values;
        if (entry.steps > 0)
            for (int32_t k = 0; k < entry.steps; ++k) values.push_back(k);
        else
            values = {0.0, 0.013, 0.25, 0.5, 0.77, 0.999, 1.0};
        for (double value : values) {
            const std::string shown = text(clap_id(i), value);
            ASSERT_FALSE(shown.empty()) << i;
            double back = -1.0;
            ASSERT_TRUE(params.text_to_value(instance->plugin, clap_id(i), shown.c_str(), &back)) << i << " " << shown;
            EXPECT_EQ(text(clap_id(i), back), shown) << "parameter " << i << " at " << value;
            if (entry.steps > 0) {
                EXPECT_EQ(back, value) << i;
            }
        }
    }
}

TEST_F(ClapDescription, TextThatNamesNoValueIsRefused) {
    const clap_plugin_params_t& params = *instance->params;
    int32_t stepped = -1, percent = -1;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        if (stepped < 0 && kParameterCatalogue[i].steps > 2) stepped = i;
        if (percent < 0 && kParameterCatalogue[i].unit == ParameterUnit::percent) percent = i;
    }
    ASSERT_GE(stepped, 0);
    ASSERT_GE(percent, 0);
    struct Case {
        int32_t index;
        const char* text;
    } refused[] = {{stepped, "banana"}, {stepped, "99"}, {stepped, ""}, {percent, "loud"}, {percent, "40 Hz"}, {percent, ""}};
    for (const Case& c : refused) {
        double v = -1.0;
        EXPECT_FALSE(params.text_to_value(instance->plugin, clap_id(c.index), c.text, &v)) << c.index << " " << c.text;
    }
    double v = -1.0;
    ASSERT_TRUE(params.text_to_value(instance->plugin, clap_id(percent), "  40 ", &v));
    EXPECT_EQ(text(clap_id(percent), v), "40 %");
    ASSERT_TRUE(params.text_to_value(instance->plugin, clap_id(percent), "250 %", &v));
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(params.text_to_value(instance->plugin, clap_id(kParameterCount), "1", &v));
    char display[8];
    EXPECT_FALSE(params.value_to_text(instance->plugin, clap_id(percent), NAN, display, sizeof display));
}

// A host's value outside the range is held to it; a stepped value is
// truncated to its step.
TEST_F(ClapDescription, HostValuesApplyAtOnceThroughFlushWhenInactive) {
    ClapInstance idle(module, host, 44100.0, 512, false);
    ASSERT_TRUE(idle.ok());
    int32_t stepped = -1;
    for (int32_t i = 0; i < kParameterCount && stepped < 0; ++i)
        if (kParameterCatalogue[i].steps > 2) stepped = i;
    const std::vector<AnyEvent> events = {paramEvent(0, 3, 0.625), paramEvent(0, 4, 7.0), paramEvent(0, clap_id(stepped), 1.9),
                                          paramEvent(0, 999, 0.5)};
    InputEvents in(events);
    OutputEvents out;
    idle.params->flush(idle.plugin, &in.list, &out.list);
    EXPECT_EQ(idle.value(3), 0.625);
    EXPECT_EQ(idle.value(4), 1.0);
    EXPECT_EQ(idle.value(clap_id(stepped)), 1.0);
    EXPECT_TRUE(out.events.empty());
}

TEST_F(ClapDescription, ARateTheInstrumentCannotPlayAtIsRefused) {
    ClapInstance idle(module, host, 44100.0, 512, false);
    ASSERT_TRUE(idle.ok());
    EXPECT_FALSE(idle.plugin->activate(idle.plugin, 4000.0, 1, 512));
    EXPECT_FALSE(idle.plugin->activate(idle.plugin, NAN, 1, 512));
    EXPECT_TRUE(idle.plugin->activate(idle.plugin, 96000.0, 1, 512));
    idle.plugin->deactivate(idle.plugin);
}
