// A host's generic controls name a selector's or a switch's step only when
// the stored value is one of its scale points: every shipped program stores
// each stepped value exactly at its step's value (the LV2 scale points are
// these values too).
#include "bank_fixture.h"

#include "instrument/parameter_catalogue.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ShippedSteps, EveryShippedProgramStoresItsStepsAtScalePoints) {
    auto bank = std::make_unique<SynthBank>();
    int programCount = 0;
    ASSERT_TRUE(parseShippedSource(*bank, programCount));
    ASSERT_GT(programCount, 0);
    for (int program = 0; program < programCount; ++program) {
        for (int i = 0; i < kParameterTableSize; ++i) {
            if (kParameterCatalogue[i].steps == 0) continue;
            const float stored = parameterValueIn(*bank, program, i);
            bool atAPoint = false;
            for (int step = 0; step < kParameterCatalogue[i].steps; ++step)
                atAPoint = atAPoint || stepValue(i, step) == stored;
            EXPECT_TRUE(atAPoint) << "program " << program << " (" << bank->programs[program].name << ") stores "
                                  << kParameterCatalogue[i].name << " = " << stored << ", between scale points";
        }
    }
}
