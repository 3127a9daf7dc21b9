// Every named program of the shipped bank is an LV2 preset that loads and plays.
#include "tests/bank/bank_fixture.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/plugin/signal.h"
#include "tools/bank/lv2_presets.h"

#include <lv2/presets/presets.h>

#include <cmath>
#include <map>

namespace {

struct PortValues {
    std::map<std::string, float> bySymbol;

    static void take(const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
        if (size == sizeof(float)) static_cast<PortValues*>(self)->bySymbol[symbol] = *static_cast<const float*>(value);
    }
};

class Lv2Presets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.plugin, nullptr);
        ASSERT_TRUE(parseShippedSource(bank, programCount));
        ASSERT_GT(programCount, 0);
    }
    LilvState* preset(int program) {
        LilvNode* uri = world.node(lv2PresetUri(bank, program).c_str());
        lilv_world_load_resource(world.world, uri);
        return lilv_state_new_from_world(world.world, &world.urids.mapData, uri);
    }

    PrivateUserData user;
    Lv2World world;
    SynthBank bank{};
    int programCount = 0;
};

} // namespace

TEST_F(Lv2Presets, EveryNamedProgramIsAPresetWithItsNameAndValues) {
    LilvNodes* presets = lilv_plugin_get_related(world.plugin, world.node(LV2_PRESETS__Preset));
    EXPECT_EQ(int(lilv_nodes_size(presets)), programCount);
    lilv_nodes_free(presets);
    for (int p = 0; p < programCount; ++p) {
        LilvState* state = preset(p);
        ASSERT_NE(state, nullptr) << p;
        EXPECT_STREQ(lilv_state_get_label(state), bank.programs[p].name);
        PortValues values;
        lilv_state_emit_port_values(state, &PortValues::take, &values);
        EXPECT_EQ(values.bySymbol.size(), size_t(kParameterTableSize)) << bank.programs[p].name;
        for (int i = 0; i < kParameterTableSize; ++i)
            EXPECT_EQ(values.bySymbol[lv2PortSymbol(i)], parameterValueIn(bank, p, i)) << bank.programs[p].name << " " << i;
        lilv_state_free(state);
    }
}

// A host loads a preset by setting the ports it names; the plug-in's current
// program then holds the preset's values, and a chord sounds.
TEST_F(Lv2Presets, EveryPresetLoadsAndIsAudible) {
    const std::vector<TimedMidi> chord = {{0, {0x90, 48, 110}}, {0, {0x90, 60, 110}}, {0, {0x90, 67, 110}}};
    for (int p = 0; p < programCount; ++p) {
        const char* name = bank.programs[p].name;
        Lv2Instance plugin(world);
        ASSERT_TRUE(plugin.ok());
        LilvState* state = preset(p);
        ASSERT_NE(state, nullptr) << name;
        lilv_state_restore(
            state, plugin.instance,
            [](const char* symbol, void* instance, const void* value, uint32_t size, uint32_t) {
                auto* self = static_cast<Lv2Instance*>(instance);
                for (int i = 0; i < kParameterTableSize; ++i)
                    if (size == sizeof(float) && lv2PortSymbol(i) == symbol) self->controls[i] = *static_cast<const float*>(value);
            },
            &plugin, 0, nullptr);
        lilv_state_free(state);

        Stereo out = plugin.render(44100, 512, chord);
        bool finite = true;
        for (size_t i = 0; i < out.left.size(); ++i) finite = finite && std::isfinite(out.left[i]) && std::isfinite(out.right[i]);
        EXPECT_TRUE(finite) << name;
        EXPECT_GT(rms(out.left, 22050, 22050) + rms(out.right, 22050, 22050), 1e-4) << name;

        std::vector<uint8_t> bytes = plugin.bank();
        ASSERT_EQ(bytes.size(), sizeof(SynthBank));
        auto played = std::make_unique<SynthBank>();
        std::memcpy(played.get(), bytes.data(), bytes.size());
        for (int i = 0; i < kParameterTableSize; ++i)
            EXPECT_EQ(parameterValueIn(*played, plugin.program(), i), parameterValueIn(bank, p, i)) << name << " " << i;
    }
}
