#include "tools/render/render_options.h"

#include <gtest/gtest.h>

namespace {

bool parse(std::vector<const char*> args, tool::RenderOptions& options, std::string& error) {
    args.insert(args.begin(), "aurivelle-render");
    return tool::parseRenderOptions(static_cast<int>(args.size()), args.data(), options, error);
}

} // namespace

TEST(RenderOptions, ReadsEveryOptionInBothSpellings) {
    tool::RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--rate=48000", "--block", "64", "--program", "5", "--bank", "b.fxb", "--preset=p.fxp",
                       "--param", "3=0.25", "--param=7=1", "--tail", "2.5", "--format", "16", "--plugin", "x.so",
                       "in.mid", "out.wav"},
                      o, error))
        << error;
    EXPECT_EQ(o.sampleRate, 48000);
    EXPECT_EQ(o.blockSize, 64);
    EXPECT_EQ(o.program, 5);
    EXPECT_EQ(o.bankPath, "b.fxb");
    EXPECT_EQ(o.presetPath, "p.fxp");
    ASSERT_EQ(o.parameters.size(), 2u);
    EXPECT_EQ(o.parameters[1].index, 7);
    EXPECT_EQ(o.parameters[1].value, 1.0f);
    EXPECT_EQ(o.tailSeconds, 2.5);
    EXPECT_EQ(o.format, tool::SampleFormat::pcm16);
    EXPECT_EQ(o.pluginPath, "x.so");
    EXPECT_EQ(o.midiPath, "in.mid");
    EXPECT_EQ(o.outputPath, "out.wav");
}

TEST(RenderOptions, RefusesUnusableCommandLines) {
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{"in.mid"}, "expected an input MIDI file and an output WAV file"},
        {{"in.mid", "out.wav", "more.wav"}, "unexpected argument 'more.wav'"},
        {{"--volume", "3", "in.mid", "out.wav"}, "unknown option '--volume'"},
        {{"-x", "in.mid", "out.wav"}, "unknown option '-x'"},
        {{"in.mid", "out.wav", "--rate"}, "missing value for --rate"},
        {{"--rate", "4000", "in.mid", "out.wav"}, "bad value '4000' for --rate"},
        {{"--block", "0", "in.mid", "out.wav"}, "bad value '0' for --block"},
        {{"--block", "64k", "in.mid", "out.wav"}, "bad value '64k' for --block"},
        {{"--program", "-1", "in.mid", "out.wav"}, "bad value '-1' for --program"},
        {{"--tail", "-1", "in.mid", "out.wav"}, "bad value '-1' for --tail"},
        {{"--tail", "nan", "in.mid", "out.wav"}, "bad value 'nan' for --tail"},
        {{"--param", "3", "in.mid", "out.wav"}, "bad value '3' for --param"},
        {{"--param", "3=1.5", "in.mid", "out.wav"}, "bad value '3=1.5' for --param"},
        {{"--param", "-2=0.5", "in.mid", "out.wav"}, "bad value '-2=0.5' for --param"},
        {{"--format", "8", "in.mid", "out.wav"}, "bad value '8' for --format"},
        {{"--bank=", "in.mid", "out.wav"}, "empty value for --bank"},
    };
    for (const Case& c : cases) {
        tool::RenderOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

TEST(RenderOptions, HelpNeedsNoFiles) {
    tool::RenderOptions o;
    std::string error;
    EXPECT_TRUE(parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
}
