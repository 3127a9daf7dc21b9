// The bundle's description, as a host reads it: ports from the parameter
// table with the editor's names, their laws and units, steps that land where
// the parameter laws put them, the project's version, the editor.
#include "aurivelle_version.h"
#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "instrument/parameter_catalogue.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "plugin/vst2/vst_synth.h"
#include "tests/bank/bank_fixture.h"
#include "tests/lv2/lv2_test_host.h"
#include "tools/bank/lv2_presets.h"

#include <lv2/ui/ui.h>

#include <map>
#include <set>

namespace {

class Lv2Description : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world.plugin, nullptr); }

    bool portIs(const LilvPort* port, const char* classUri) {
        return lilv_port_is_a(world.plugin, port, world.node(classUri));
    }
    bool portHas(const LilvPort* port, const char* propertyUri) {
        return lilv_port_has_property(world.plugin, port, world.node(propertyUri));
    }

    PrivateUserData user;
    Lv2World world;
};

} // namespace

TEST_F(Lv2Description, AnInstrumentWithMidiInAndTwoAudioOutputs) {
    EXPECT_TRUE(lilv_world_ask(world.world, lilv_plugin_get_uri(world.plugin), world.node(LILV_NS_RDF "type"),
                               world.node(LV2_CORE__InstrumentPlugin)));
    EXPECT_EQ(lilv_plugin_get_num_ports(world.plugin), lv2port::kPortCount);
    const LilvPort* midi = world.port(lv2port::kMidiInPort);
    EXPECT_TRUE(portIs(midi, LV2_CORE__InputPort) && portIs(midi, LV2_ATOM__AtomPort));
    EXPECT_TRUE(lilv_port_supports_event(world.plugin, midi, world.node(LV2_MIDI__MidiEvent)));
    for (uint32_t p : {lv2port::kLeftOutPort, lv2port::kRightOutPort})
        EXPECT_TRUE(portIs(world.port(p), LV2_CORE__OutputPort) && portIs(world.port(p), LV2_CORE__AudioPort)) << p;
    LilvNodes* required = lilv_plugin_get_required_features(world.plugin);
    EXPECT_TRUE(lilv_nodes_contains(required, world.node(LV2_URID__map)));
    EXPECT_EQ(lilv_nodes_size(required), 1u);
    lilv_nodes_free(required);
}

// The defaults are the shipped first program's values, so ports left at
// their defaults describe what a new instance plays.
TEST_F(Lv2Description, EveryParameterIsAControlPortWithTheEditorsNameAndTheFirstProgramsValue) {
    auto shipped = std::make_unique<SynthBank>();
    int programCount = 0;
    ASSERT_TRUE(parseShippedSource(*shipped, programCount));
    std::set<std::string> symbols;
    for (int i = 0; i < kParameterTableSize; ++i) {
        const LilvPort* port = world.port(lv2port::controlPort(i));
        ASSERT_NE(port, nullptr) << i;
        EXPECT_TRUE(portIs(port, LV2_CORE__InputPort) && portIs(port, LV2_CORE__ControlPort)) << i;
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(world.plugin, port));
        EXPECT_EQ(symbol, lv2PortSymbol(i));
        EXPECT_TRUE(symbols.insert(symbol).second) << "repeated symbol " << symbol;
        LilvNode* name = lilv_port_get_name(world.plugin, port);
        EXPECT_STREQ(lilv_node_as_string(name), kParameterCatalogue[i].label) << i;
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(world.plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max) << i;
        EXPECT_EQ(lilv_node_as_float(def), parameterValueIn(*shipped, 0, i)) << i;
        EXPECT_EQ(lilv_node_as_float(min), 0.0f) << i;
        EXPECT_EQ(lilv_node_as_float(max), 1.0f) << i;
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
}

// Names a user reads in a host's generic controls: each switch its own.
TEST_F(Lv2Description, PortNamesAreTheEditorsAndEachIsUnique) {
    std::set<std::string> names;
    for (int i = 0; i < kParameterTableSize; ++i) {
        LilvNode* name = lilv_port_get_name(world.plugin, world.port(lv2port::controlPort(i)));
        EXPECT_TRUE(names.insert(lilv_node_as_string(name)).second) << "repeated name " << lilv_node_as_string(name);
        lilv_node_free(name);
    }
    const std::pair<int, const char*> shown[] = {{kParamHP, "Low Cut"},       {kParamBrigthness, "Brightness"},
                                                 {kParamMasterP, "Tune"},      {kParamVlphs, "Phase"},
                                                 {kParamConfigs, "Paraphonic"}, {kParamDepth1, "Slow"},
                                                 {kParamDepth6, "Fast"},        {kParamDryAdd, "Dry"},
                                                 {kParamAmnt, "Amount"},        {kParamBrite, "Bright"},
                                                 {kParamViolaSwitch, "Viola On"}};
    for (const auto& [index, expected] : shown) {
        LilvNode* name = lilv_port_get_name(world.plugin, world.port(lv2port::controlPort(index)));
        EXPECT_STREQ(lilv_node_as_string(name), expected) << index;
        lilv_node_free(name);
    }
}

// Every port says what it does and what its 0 to 1 means; only a plain share
// carries a unit (a coefficient), since the seconds, hertz and semitones of
// the other laws are not the port's own number.
TEST_F(Lv2Description, PortsCarryTheirLawAndOnlySharesAUnit) {
    LilvNode* comment = world.node(LILV_NS_RDFS "comment");
    LilvNode* unit = world.node("http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* coefficient = world.node("http://lv2plug.in/ns/extensions/units#coef");
    for (int i = 0; i < kParameterTableSize; ++i) {
        const LilvPort* port = world.port(lv2port::controlPort(i));
        LilvNodes* comments = lilv_port_get_value(world.plugin, port, comment);
        ASSERT_EQ(lilv_nodes_size(comments), 1u) << i;
        const std::string text = lilv_node_as_string(lilv_nodes_get_first(comments));
        lilv_nodes_free(comments);
        EXPECT_EQ(text.rfind(kParameterCatalogue[i].description, 0), 0u) << text;
        LilvNodes* units = lilv_port_get_value(world.plugin, port, unit);
        const CatalogueEntry& p = kParameterCatalogue[i];
        const bool share = p.steps == 0 && p.unit == ParameterUnit::percent;
        EXPECT_EQ(lilv_nodes_size(units), share ? 1u : 0u) << i;
        if (share) {
            EXPECT_TRUE(lilv_node_equals(lilv_nodes_get_first(units), coefficient)) << i;
        }
        lilv_nodes_free(units);
    }
    // The laws in their units, at the ends and the middle.
    auto commentOf = [&](int index) {
        LilvNodes* nodes = lilv_port_get_value(world.plugin, world.port(lv2port::controlPort(index)), comment);
        std::string text = lilv_node_as_string(lilv_nodes_get_first(nodes));
        lilv_nodes_free(nodes);
        return text;
    };
    EXPECT_NE(commentOf(kParamEnvAttack).find("0.5 gives 0.625 s"), std::string::npos) << commentOf(kParamEnvAttack);
    EXPECT_NE(commentOf(kParamHP).find("0 gives 20 Hz"), std::string::npos) << commentOf(kParamHP);
    EXPECT_NE(commentOf(kParamMasterP).find("1 gives +1.00 st"), std::string::npos) << commentOf(kParamMasterP);
    EXPECT_NE(commentOf(kParamWaveform).find("Wavetable at 0.5"), std::string::npos) << commentOf(kParamWaveform);
}

// The version hosts show is the project's: LV2 has no major version, so
// minor.micro are the project's minor and patch, and the release names it whole.
TEST_F(Lv2Description, TheVersionIsTheProjects) {
    auto number = [&](const char* property) {
        LilvNodes* values = lilv_plugin_get_value(world.plugin, world.node(property));
        const int n = lilv_nodes_size(values) == 1 ? lilv_node_as_int(lilv_nodes_get_first(values)) : -1;
        lilv_nodes_free(values);
        return n;
    };
    EXPECT_EQ(number(LV2_CORE__minorVersion), kVersionMinor);
    EXPECT_EQ(number(LV2_CORE__microVersion), kVersionPatch);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(os::readFile(lv2BundleFolder() + "/aurivelle.ttl", bytes));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("doap:revision \"" AURIVELLE_VERSION "\""), std::string::npos);
}

TEST_F(Lv2Description, SwitchesAndStepsShowTheirWords) {
    for (int i = 0; i < kParameterTableSize; ++i) {
        const LilvPort* port = world.port(lv2port::controlPort(i));
        const lv2port::PortKind kind = lv2port::portKind(i);
        EXPECT_EQ(portHas(port, LV2_CORE__toggled), kind == lv2port::PortKind::Toggle) << i;
        EXPECT_EQ(portHas(port, LV2_CORE__integer), kind == lv2port::PortKind::Toggle) << i;
        EXPECT_EQ(portHas(port, LV2_CORE__enumeration), kind == lv2port::PortKind::Steps) << i;
        LilvScalePoints* points = lilv_port_get_scale_points(world.plugin, port);
        std::map<float, std::string> found;
        LILV_FOREACH (scale_points, it, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, it);
            found[lilv_node_as_float(lilv_scale_point_get_value(point))] =
                lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        ASSERT_EQ(int(found.size()), lv2port::scalePointCount(i)) << i;
        for (int p = 0; p < lv2port::scalePointCount(i); ++p) {
            const lv2port::ScalePoint expected = lv2port::scalePoint(i, p);
            EXPECT_EQ(found[expected.value], expected.label) << i << " point " << p;
        }
    }
    // Words a user reads in a host's menu.
    EXPECT_EQ(lv2port::scalePoint(kParamWaveform, 1).label, "Wavetable");
    EXPECT_EQ(lv2port::scalePoint(kParamKSplit, 3).label, "Below A2 (57)");
    EXPECT_EQ(lv2port::scalePoint(kParamChorus, 1).label, "On");
}

// A host's menu sets a port to a scale point's value exactly: each must select
// its own step of the parameter law, not the one below.
TEST_F(Lv2Description, EveryScalePointSelectsItsOwnStep) {
    const std::string module = user.root + "/module";
    ASSERT_TRUE(os::makeFolders(module));
    os::overrideModuleFolder(module);
    os::setMessageSink([](const std::string&, const std::string&, os::MessageIcon) {});
    {
        VstSynth synth(nullptr);
        EngineState& engine = synth.synthEngine().engine;
        for (int k = 0; k < kSplitSteps; ++k) {
            synth.setParameter(kParamKSplit, lv2port::scalePoint(kParamKSplit, k).value);
            EXPECT_EQ(engine.splitValue.load(), kSplitValues[k]) << k;
        }
        for (int k = 0; k < lv2port::scalePointCount(kParamWaveform); ++k) {
            synth.setParameter(kParamWaveform, lv2port::scalePoint(kParamWaveform, k).value);
            EXPECT_EQ(engine.waveformMode.load(), k) << k;
        }
    }
    os::setMessageSink(nullptr);
    os::overrideModuleFolder("");
}

TEST_F(Lv2Description, TheEditorIsAnX11UiThatReachesThePluginObject) {
    LilvUIs* uis = lilv_plugin_get_uis(world.plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), lv2port::kUiUri);
    EXPECT_TRUE(lilv_ui_is_a(ui, world.node(LV2_UI__X11UI)));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), lilv_node_as_uri(lilv_plugin_get_library_uri(world.plugin)));
    for (const char* feature : {LV2_UI__parent, "http://lv2plug.in/ns/ext/instance-access"})
        EXPECT_TRUE(lilv_world_ask(world.world, lilv_ui_get_uri(ui), world.node(LV2_CORE__requiredFeature),
                                   world.node(feature)))
            << feature;
    lilv_uis_free(uis);
}

// The whole description against the LV2 schemas, when Debian's validator is there.
TEST_F(Lv2Description, ValidatesAgainstTheLv2Schemas) {
    if (std::system("command -v lv2_validate >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lv2_validate (lv2-dev, sordi)";
    const std::string command = "cd '" + lv2BundleFolder() +
                                "' && lv2_validate manifest.ttl aurivelle.ttl presets.ttl >'" + user.root +
                                "/validate.log' 2>&1";
    const int status = std::system(command.c_str());
    std::vector<uint8_t> log;
    os::readFile(user.root + "/validate.log", log);
    EXPECT_EQ(status, 0) << std::string(log.begin(), log.end());
}
