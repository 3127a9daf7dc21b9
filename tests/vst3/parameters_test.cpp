// The parameters as a host lists and shows them, the program list, and the
// MIDI mapping onto hidden parameters.
#include "instrument/parameter_catalogue.h"
#include "instrument/parameter_table.h"
#include "tests/vst3/vst3_fixture.h"

#include <cmath>
#include <string>

namespace vst3test {
namespace {

std::string text(const int16_t* t) {
    std::string out;
    for (; *t; ++t) out += char(*t);
    return out;
}

void toUtf16(const std::string& s, int16_t* out) {
    size_t i = 0;
    for (; i < s.size() && i < 127; ++i) out[i] = int16_t(s[i]);
    out[i] = 0;
}

class Vst3Parameters : public Vst3Test {
protected:
    v3_param_info info(int32_t place) {
        v3_param_info i{};
        EXPECT_EQ(v3_cpp_obj(plugin->controller)->get_parameter_info(plugin->controller, place, &i), V3_OK);
        return i;
    }
    std::string valueText(v3_param_id id, double v) {
        v3_str_128 t{};
        EXPECT_EQ(v3_cpp_obj(plugin->controller)->get_parameter_string_for_value(plugin->controller, id, v, t), V3_OK);
        return text(t);
    }
    bool valueOf(v3_param_id id, const std::string& typed, double& v) {
        v3_str_128 t{};
        toUtf16(typed, t);
        return v3_cpp_obj(plugin->controller)->get_parameter_value_for_string(plugin->controller, id, t, &v) == V3_OK;
    }
};

TEST_F(Vst3Parameters, TheTablesParametersComeFirstWithTheCataloguesNamesAndSteps) {
    const int32_t count = v3_cpp_obj(plugin->controller)->get_parameter_count(plugin->controller);
    ASSERT_EQ(count, kParameterCount + 1 + 130);
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const CatalogueEntry& entry = kParameterCatalogue[i];
        const v3_param_info p = info(i);
        EXPECT_EQ(p.param_id, v3_param_id(i));
        EXPECT_EQ(text(p.title), entry.label);
        EXPECT_EQ(text(p.short_title), entry.shortName);
        EXPECT_EQ(p.step_count, entry.steps > 0 ? entry.steps - 1 : 0) << entry.label;
        EXPECT_TRUE(p.flags & V3_PARAM_CAN_AUTOMATE);
        EXPECT_FALSE(p.flags & V3_PARAM_IS_HIDDEN);
        EXPECT_EQ(p.unit_id, 0);
        EXPECT_GE(p.default_normalised_value, 0.0);
        EXPECT_LE(p.default_normalised_value, 1.0);
    }
    v3_param_info none{};
    EXPECT_NE(v3_cpp_obj(plugin->controller)->get_parameter_info(plugin->controller, count, &none), V3_OK);
}

TEST_F(Vst3Parameters, ValuesReadInTheirUnitsAndTextGoesBackToTheSameValue) {
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const CatalogueEntry& entry = kParameterCatalogue[i];
        if (entry.steps > 0) {
            for (int32_t step = 0; step < entry.steps; ++step) {
                const double v = double(step) / (entry.steps - 1);
                EXPECT_EQ(valueText(v3_param_id(i), v), stepLabel(i, step)) << entry.label;
                double back = -1.0;
                ASSERT_TRUE(valueOf(v3_param_id(i), stepLabel(i, step), back)) << entry.label;
                EXPECT_DOUBLE_EQ(back, v);
                EXPECT_DOUBLE_EQ(v3_cpp_obj(plugin->controller)->normalised_parameter_to_plain(plugin->controller,
                                                                                              v3_param_id(i), v),
                                 double(step));
            }
            continue;
        }
        for (double v : {0.0, 0.13, 0.5, 0.87, 1.0}) {
            char expected[64];
            parameterValueText(i, float(v), expected, sizeof expected);
            const std::string shown = valueText(v3_param_id(i), v);
            EXPECT_EQ(shown, expected);
            double back = -1.0;
            ASSERT_TRUE(valueOf(v3_param_id(i), shown, back)) << entry.label << " " << shown;
            EXPECT_EQ(valueText(v3_param_id(i), back), shown) << entry.label;
        }
    }
    double v = 0.0;
    EXPECT_FALSE(valueOf(v3_param_id(kParamWaveform), "no such wave", v));
    EXPECT_FALSE(valueOf(v3_param_id(kParamVolume), "loud", v));
}

TEST_F(Vst3Parameters, AStepHostsSetPlaysThatStep) {
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const CatalogueEntry& entry = kParameterCatalogue[i];
        if (entry.steps == 0) continue;
        for (int32_t step = 0; step < entry.steps; ++step) {
            const double v = double(step) / (entry.steps - 1);
            setNow(v3_param_id(i), v);
            EXPECT_DOUBLE_EQ(plugin->normalised(v3_param_id(i)), v) << entry.label << " step " << step;
        }
    }
}

TEST_F(Vst3Parameters, TheProgramParameterAndListNameAndSwitch128Programs) {
    const v3_param_info p = info(kParameterCount);
    EXPECT_EQ(p.param_id, kProgramId);
    EXPECT_TRUE(p.flags & V3_PARAM_PROGRAM_CHANGE);
    EXPECT_TRUE(p.flags & V3_PARAM_IS_LIST);
    EXPECT_EQ(p.step_count, kProgramCount - 1);

    v3_unit_information** units = plugin->units;
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(v3_cpp_obj(units)->get_unit_count(units), 1);
    v3_unit_info unit{};
    ASSERT_EQ(v3_cpp_obj(units)->get_unit_info(units, 0, &unit), V3_OK);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parent_unit_id, -1);
    ASSERT_EQ(v3_cpp_obj(units)->get_program_list_count(units), 1);
    v3_program_list_info list{};
    ASSERT_EQ(v3_cpp_obj(units)->get_program_list_info(units, 0, &list), V3_OK);
    EXPECT_EQ(list.id, unit.program_list_id);
    EXPECT_EQ(list.programCount, kProgramCount);
    for (int32_t program : {0, 3, 127}) {
        v3_str_128 name{};
        ASSERT_EQ(v3_cpp_obj(units)->get_program_name(units, list.id, program, name), V3_OK);
        EXPECT_FALSE(text(name).empty());
        const double v = double(program) / (kProgramCount - 1);
        EXPECT_EQ(valueText(kProgramId, v), text(name));
        setNow(kProgramId, v);
        EXPECT_DOUBLE_EQ(plugin->normalised(kProgramId), v);
    }
    v3_str_128 name{};
    EXPECT_NE(v3_cpp_obj(units)->get_program_name(units, list.id, kProgramCount, name), V3_OK);
    EXPECT_NE(v3_cpp_obj(units)->get_program_name(units, list.id + 1, 0, name), V3_OK);
}

TEST_F(Vst3Parameters, EveryControllerPressureAndBendMapToAHiddenParameter) {
    v3_midi_mapping** mapping = plugin->mapping;
    ASSERT_NE(mapping, nullptr);
    for (int16_t channel : {int16_t(0), int16_t(9), int16_t(15)}) {
        for (int16_t controller = 0; controller < 130; ++controller) {
            v3_param_id id = 0;
            ASSERT_EQ(v3_cpp_obj(mapping)->get_midi_controller_assignment(mapping, 0, channel, controller, &id), V3_OK);
            EXPECT_EQ(id, kFirstMidiId + v3_param_id(controller));
        }
    }
    v3_param_id id = 0;
    EXPECT_NE(v3_cpp_obj(mapping)->get_midi_controller_assignment(mapping, 1, 0, 7, &id), V3_OK);
    EXPECT_NE(v3_cpp_obj(mapping)->get_midi_controller_assignment(mapping, 0, 0, 130, &id), V3_OK);
    for (int32_t place = kParameterCount + 1; place < kParameterCount + 131; ++place) {
        const v3_param_info p = info(place);
        EXPECT_TRUE(p.flags & V3_PARAM_IS_HIDDEN);
        EXPECT_FALSE(p.flags & V3_PARAM_CAN_AUTOMATE);
    }
}

} // namespace
} // namespace vst3test
