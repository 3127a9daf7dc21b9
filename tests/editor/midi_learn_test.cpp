#include "editor/midi_learn.h"

#include "menu_script.h"
#include "platform/gui/vstgui.h"
#include "instrument/controller_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr long kParameter = 12;

struct Change {
    long tag;
    float value;
};

struct Listener : CControlListener {
    std::vector<Change> changes;
    void valueChanged(CControl* control) override { changes.push_back({control->getTag(), control->getValue()}); }
};

// A knob of parameter 12 under its overlay, in a frame without a window.
class MidiLearnTest : public ::testing::Test {
protected:
    MidiLearnTest() : frame(CRect(0, 0, 200, 200), nullptr, nullptr) {
        for (auto& entry : controllerMap) entry.store(kUnbound);
        frame.setKnobMode(kLinearMode);
        knob = new CKnob(CRect(20, 20, 60, 60), &knobListener, kParameter, nullptr, nullptr);
        knob->setValue(0.5f);
        frame.addView(knob);
        overlay = new CMidiLearn(knob->getViewSize(), &learnListener, kLearnTagBase + kParameter, knob, nullptr);
        frame.addView(overlay);
        script.attach(frame);
    }
    ~MidiLearnTest() override {
        for (auto& entry : controllerMap) entry.store(kUnbound);
    }

    CFrame frame;
    CKnob* knob = nullptr;
    CMidiLearn* overlay = nullptr;
    Listener knobListener;
    Listener learnListener;
    MenuScript script;
};

} // namespace

TEST_F(MidiLearnTest, UnboundParameterOffersOnlyLearning) {
    rightClick(frame, CPoint(30, 30));
    EXPECT_EQ(script.opened, 1);
    EXPECT_EQ(script.entries, (std::vector<std::string>{"MidiLearn"}));
}

TEST_F(MidiLearnTest, BoundParameterOffersToForgetItsController) {
    controllerMap[kParameter] = 74;
    rightClick(frame, CPoint(30, 30));
    EXPECT_EQ(script.entries, (std::vector<std::string>{"MidiLearn", "Forget CC 74"}));
}

TEST_F(MidiLearnTest, FirstEntryArmsThroughTheListenerAndLeavesTheValueAtRest) {
    script.choose = 0;
    rightClick(frame, CPoint(30, 30));
    ASSERT_EQ(learnListener.changes.size(), 1u);
    EXPECT_EQ(learnListener.changes[0].tag, kLearnTagBase + kParameter);
    EXPECT_EQ(learnListener.changes[0].value, kLearnArm);
    EXPECT_EQ(overlay->getValue(), 0.0f);
    EXPECT_EQ(controllerMap[kParameter].load(), kUnbound);
    EXPECT_TRUE(knobListener.changes.empty());
    EXPECT_EQ(knob->getValue(), 0.5f);
}

TEST_F(MidiLearnTest, SecondEntryUnbindsAndTheNextMenuOnlyOffersLearning) {
    controllerMap[kParameter] = 21;
    script.choose = 1;
    rightClick(frame, CPoint(30, 30));
    ASSERT_EQ(learnListener.changes.size(), 1u);
    EXPECT_EQ(learnListener.changes[0].value, kLearnForget);
    EXPECT_EQ(controllerMap[kParameter].load(), kUnbound);
    EXPECT_EQ(overlay->getValue(), 0.0f);

    script.choose = -1;
    rightClick(frame, CPoint(30, 30));
    EXPECT_EQ(script.entries, (std::vector<std::string>{"MidiLearn"}));
}

TEST_F(MidiLearnTest, DismissingTheMenuChangesNothingAndRemovesIt) {
    controllerMap[kParameter] = 21;
    const long views = frame.getNbViews();
    rightClick(frame, CPoint(30, 30));
    EXPECT_EQ(script.opened, 1);
    EXPECT_TRUE(learnListener.changes.empty());
    EXPECT_EQ(controllerMap[kParameter].load(), 21);
    EXPECT_EQ(frame.getNbViews(), views);
    EXPECT_FALSE(frame.isPopupOpen());
}

TEST_F(MidiLearnTest, LeftDragMovesTheControlUnderneathAsWithoutOverlay) {
    // The same drag on a bare knob in another frame gives the reference.
    CFrame bare(CRect(0, 0, 200, 200), nullptr, nullptr);
    bare.setKnobMode(kLinearMode);
    Listener bareListener;
    auto* plain = new CKnob(CRect(20, 20, 60, 60), &bareListener, kParameter, nullptr, nullptr);
    plain->setValue(0.5f);
    bare.addView(plain);
    for (CFrame* f : {&frame, &bare}) {
        pressAt(*f, CPoint(40, 40));
        for (int dy = 5; dy <= 40; dy += 5) dragTo(*f, CPoint(40, 40 - dy));
        releaseAt(*f, CPoint(40, 0));
    }
    EXPECT_GT(knob->getValue(), 0.5f);
    EXPECT_EQ(knob->getValue(), plain->getValue());
    ASSERT_FALSE(knobListener.changes.empty());
    EXPECT_EQ(knobListener.changes.size(), bareListener.changes.size());
    EXPECT_EQ(knobListener.changes.back().tag, kParameter);
    EXPECT_TRUE(learnListener.changes.empty());
    EXPECT_EQ(script.opened, 0);
}

TEST_F(MidiLearnTest, WheelTurnsTheControlUnderneath) {
    EXPECT_TRUE(frame.onWheel(CPoint(40, 40), 1.0f, 0));
    EXPECT_GT(knob->getValue(), 0.5f);
}

TEST_F(MidiLearnTest, CopyKeepsTargetAndPlugin) {
    CView* copy = overlay->newCopy();
    auto* learn = dynamic_cast<CMidiLearn*>(copy);
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->getTarget(), knob);
    EXPECT_EQ(learn->getTag(), kLearnTagBase + kParameter);
    copy->forget();
}
