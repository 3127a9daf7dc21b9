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
        {{"--param", "3", "in.mid", "out.wav"}, "bad value '3' for --param (expected NAME=VALUE or INDEX=VALUE)"},
        {{"--param", "=0.5", "in.mid", "out.wav"}, "bad value '=0.5' for --param (expected NAME=VALUE or INDEX=VALUE)"},
        {{"--param", "3=1.5", "in.mid", "out.wav"}, "--param 3=1.5: the value must be from 0 to 1"},
        {{"--param", "Volume=-0.1", "in.mid", "out.wav"}, "--param Volume=-0.1: the value must be from 0 to 1"},
        {{"--param", "3=loud", "in.mid", "out.wav"}, "bad value '3=loud' for --param (the value is not a number)"},
        {{"--param", "-2=0.5", "in.mid", "out.wav"}, "bad value '-2=0.5' for --param"},
        {{"--param", "Env-Atack=0.5", "in.mid", "out.wav"},
         "--param Env-Atack=0.5: no parameter is called 'Env-Atack' (did you mean 'Env-Attack'?)"},
        {{"--param", "Loudness=0.5", "in.mid", "out.wav"}, "--param Loudness=0.5: no parameter is called 'Loudness'"},
        {{"--format", "float", "in.mid", "out.flac"},
         "FLAC holds 16 or 24-bit samples: use --format 24 or 16, or a .wav output for float"},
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

TEST(RenderOptions, HelpAndVersionNeedNoFiles) {
    tool::RenderOptions o;
    std::string error;
    EXPECT_TRUE(parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    tool::RenderOptions v;
    EXPECT_TRUE(parse({"--version"}, v, error));
    EXPECT_TRUE(v.version);
}

// Names as the preset source writes them, in any case; the section switches with ".on".
TEST(RenderOptions, ParametersGoByTheirPresetNames) {
    tool::RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--param", "env-attack=0.25", "--param=Viola.on=0", "--param", "VIOLA=1", "--param", "HP=0",
                       "in.mid", "out.wav"},
                      o, error))
        << error;
    ASSERT_EQ(o.parameters.size(), 4u);
    EXPECT_EQ(o.parameters[0].index, 7);
    EXPECT_EQ(o.parameters[0].value, 0.25f);
    EXPECT_EQ(o.parameters[1].index, 17);
    EXPECT_EQ(o.parameters[2].index, 11);
    EXPECT_EQ(o.parameters[3].index, 4);
}

// The file type follows the output's name; FLAC holds 24-bit samples unless told 16.
TEST(RenderOptions, AFlacOutputHoldsIntegerSamples) {
    struct Case {
        std::vector<const char*> args;
        tool::FileType type;
        tool::SampleFormat format;
    } cases[] = {
        {{"in.mid", "out.wav"}, tool::FileType::wav, tool::SampleFormat::float32},
        {{"in.mid", "out.flac"}, tool::FileType::flac, tool::SampleFormat::pcm24},
        {{"in.mid", "OUT.FLAC"}, tool::FileType::flac, tool::SampleFormat::pcm24},
        {{"--format", "16", "in.mid", "out.flac"}, tool::FileType::flac, tool::SampleFormat::pcm16},
        {{"in.mid", "flac"}, tool::FileType::wav, tool::SampleFormat::float32},
    };
    for (const Case& c : cases) {
        tool::RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_EQ(o.fileType, c.type) << c.args.back();
        EXPECT_EQ(o.format, c.format) << c.args.back();
    }
}

TEST(RenderOptions, ABarePluginNameIsAFileInTheCurrentFolder) {
    EXPECT_EQ(tool::pluginPathToLoad("Aurivelle.so"), "./Aurivelle.so");
    EXPECT_EQ(tool::pluginPathToLoad("bundle/Aurivelle.so"), "bundle/Aurivelle.so");
    EXPECT_EQ(tool::pluginPathToLoad("/opt/Aurivelle.so"), "/opt/Aurivelle.so");
}
