// The render tool run as a program against the fake plug-in, whose log and
// output show what the tool handed over and when.
#include "aurivelle_version.h"
#include "tests/os/temp_folder.h"
#include "tests/tools/tool_support.h"

#include "platform/vst/aeffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

using test::Track;

namespace {

constexpr int32_t kFakeId = vst::fourCharCode('f', 'A', 'k', 'E');
constexpr int kRate = 48000;
// 24000 ticks per quarter at 120 bpm: one tick is one sample at 48 kHz.
constexpr uint16_t kSampleDivision = 24000;

class RenderTool : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return temp.file(name); }
    std::string logPath() const { return temp.file("plugin.log"); }

    void writeSong(const std::vector<uint8_t>& bytes, const std::string& name = "song.mid") {
        ASSERT_TRUE(test::writeBytes(path(name), bytes));
    }

    // A quarter note of key 60 at sample 0, the file ending one quarter later.
    void writeShortSong() {
        Track track;
        track.event(0, {0x90, 60, 100}).event(12000, {0x80, 60, 0}).end(12000);
        writeSong(test::midiFile(0, kSampleDivision, {track}));
    }

    test::Run render(std::vector<std::string> options, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv = {AURIVELLE_RENDER_TOOL, "--plugin", FAKE_PLUGIN_PATH};
        bool named = false;
        for (const std::string& o : options) named = named || o.find(".mid") != std::string::npos;
        argv.insert(argv.end(), options.begin(), options.end());
        if (!named) argv.insert(argv.end(), {path("song.mid"), path("out.wav")});
        std::vector<std::string> env = {"FAKE_PLUGIN_LOG=" + logPath()};
        env.insert(env.end(), environment.begin(), environment.end());
        return test::runProgram(argv, env);
    }

    std::vector<std::string> log() const { return test::readLines(logPath()); }

    // Log lines that set the plug-in up (everything but the block traffic).
    std::vector<std::string> setupLog() const {
        std::vector<std::string> lines;
        for (const std::string& line : log())
            if (line.rfind("events ", 0) != 0 && line.rfind("process ", 0) != 0) lines.push_back(line);
        return lines;
    }

    TempFolder temp;
};

std::string soxi(const std::string& flag, const std::string& file) {
    test::Run run = test::runProgram({"soxi", flag, file});
    if (run.exitCode != 0) return "";
    std::string text = run.out;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

bool soxiPresent() { return test::runProgram({"soxi", "-h"}).exitCode >= 0; }

// Positions and keys of the fake plug-in's note marks on channel 1.
std::vector<std::pair<int64_t, int>> noteMarks(const test::Wav& wav) {
    std::vector<std::pair<int64_t, int>> marks;
    for (int64_t i = 0; i < wav.frames; ++i) {
        float v = wav.at(i, 1);
        if (v != 0.0f) marks.push_back({i, static_cast<int>(std::lround(v * 1024.0f))});
    }
    return marks;
}

} // namespace

TEST_F(RenderTool, WritesAWavThatStandardToolsReadInEveryFormat) {
    writeShortSong();
    struct Case {
        const char* format;
        int subtype;
        const char* bits;
    } cases[] = {{"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "32"},
                 {"24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "24"},
                 {"16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "16"}};
    const int64_t expectedFrames = 24000 + 12000;  // the song, then a quarter second of tail
    for (const Case& c : cases) {
        test::Run run = render({"--rate", "48000", "--block", "100", "--tail", "0.25", "--format", c.format});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        test::Wav wav;
        ASSERT_TRUE(test::readWav(path("out.wav"), wav)) << c.format;
        EXPECT_EQ(wav.rate, kRate);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.frames, expectedFrames);
        EXPECT_EQ(wav.format, c.subtype) << c.format;
        EXPECT_NEAR(wav.at(100, 0), 0.25f, 1e-4f) << c.format;
        EXPECT_EQ(wav.at(12000, 0), 0.0f) << c.format;
        if (!soxiPresent()) continue;
        EXPECT_EQ(soxi("-r", path("out.wav")), "48000");
        EXPECT_EQ(soxi("-c", path("out.wav")), "2");
        EXPECT_EQ(soxi("-s", path("out.wav")), std::to_string(expectedFrames));
        EXPECT_EQ(soxi("-b", path("out.wav")), c.bits);
    }
}

// The same input gives the same bytes in every format: nothing in the file
// tells when it was written (a float WAV's peak chunk would), and SoX reads
// each without a word on its error output.
TEST_F(RenderTool, TheSameRenderGivesTheSameBytesInEveryFormat) {
    writeShortSong();
    struct Case {
        const char* format;
        const char* output;
        int type;
    } cases[] = {{"float", "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                 {"24", "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                 {"16", "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                 {"24", "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                 {"16", "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}};
    for (const Case& c : cases) {
        std::string bytes[2];
        for (std::string& taken : bytes) {
            const test::Run run = render({"--rate", "48000", "--tail", "0.25", "--format", c.format,
                                          path("song.mid"), path(c.output)});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            taken = test::readText(path(c.output));
        }
        EXPECT_EQ(bytes[0], bytes[1]) << c.format << " " << c.output;
        EXPECT_EQ(bytes[0].find("PEAK"), std::string::npos) << c.format << " " << c.output;
        SF_INFO info{};
        SNDFILE* file = sf_open(path(c.output).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << c.output;
        EXPECT_EQ(info.format, c.type) << c.format << " " << c.output;
        EXPECT_EQ(info.frames, 24000 + 12000) << c.output;
        sf_close(file);
        if (!soxiPresent()) continue;
        const test::Run sox = test::runProgram({"sox", path(c.output), "-n"});
        EXPECT_EQ(sox.exitCode, 0) << sox.err;
        EXPECT_EQ(sox.err, "") << c.format << " " << c.output;
    }
}

// A plug-in named without a folder is the file in the current folder, as
// for every other file argument (dlopen would search the library path).
TEST_F(RenderTool, APluginNamedWithoutAFolderIsTheOneInTheCurrentFolder) {
    writeShortSong();
    ASSERT_TRUE(test::writeBytes(path("Aurivelle.so"), [] {
        const std::string module = test::readText(FAKE_PLUGIN_PATH);
        return std::vector<uint8_t>(module.begin(), module.end());
    }()));
    const std::string command = "cd '" + temp.path + "' && exec '" + AURIVELLE_RENDER_TOOL +
                                "' --plugin Aurivelle.so --tail 0 song.mid here.wav";
    const test::Run run = test::runProgram({"/bin/sh", "-c", command}, {"FAKE_PLUGIN_LOG=" + logPath()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(test::readText(path("here.wav")).size() > 44u);
}

TEST_F(RenderTool, TellsItsVersion) {
    const test::Run run = test::runProgram({AURIVELLE_RENDER_TOOL, "--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "aurivelle-render " AURIVELLE_VERSION "\n");
}

TEST_F(RenderTool, PrintsDurationAndPeakOnOneLine) {
    writeShortSong();
    test::Run run = render({"--rate", "48000", "--tail", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, path("out.wav") + ": 1.00 s at 48000 Hz, peak -12.0 dBFS\n");
}

TEST_F(RenderTool, MessagesLandOnTheirSampleAcrossBlocksAndTempoChanges) {
    Track tempo;
    tempo.tempo(0, 500000).tempo(2000, 1000000).end(0);  // from tick 2000 on, one tick is two samples
    Track notes;
    notes.event(63, {0x90, 60, 100})  // the last sample of block 0
        .event(1, {61, 100})           // running status, the first sample of block 1
        .event(70, {0x80, 60, 0})      // sample 134
        .event(0, {0x91, 62, 90})      // another channel, same sample as the note-off before it
        .event(1866, {0x80, 61, 0})    // tick 2000: sample 2000, right at the tempo change
        .event(500, {0x81, 62, 0})     // tick 2500: sample 3000
        .end(0);
    writeSong(test::midiFile(1, kSampleDivision, {tempo, notes}));
    test::Run run = render({"--rate", "48000", "--block", "64", "--tail", "0.01"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    test::Wav wav;
    ASSERT_TRUE(test::readWav(path("out.wav"), wav));
    std::vector<std::pair<int64_t, int>> expected = {{63, 60}, {64, 61}, {134, 62}, {2000, -61}, {3000, -62}};
    // Two events on sample 134: the fake marks the later one (key 62 on) there.
    EXPECT_EQ(noteMarks(wav), expected);
    for (const std::string& line : log()) {
        EXPECT_EQ(line.rfind("late", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("unsorted", 0), std::string::npos) << line;
    }
}

TEST_F(RenderTool, FollowsTheHostSequenceWithFixedBlocks) {
    writeShortSong();
    test::Run run = render({"--rate", "44100", "--block", "256", "--tail", "0.1", "--param", "2=0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = log();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"open", "rate 44100", "block 256", "param 2 0.5", "mains 1"}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"mains 0", "close"}));

    // Between resume and suspend: an event list before every block, every block full but the last.
    const int64_t total = std::llround(0.5 * 44100) + std::llround(0.1 * 44100);
    int64_t rendered = 0;
    size_t blocks = 0;
    for (size_t i = 5; i + 2 < lines.size(); i += 2) {
        ASSERT_EQ(lines[i].rfind("events ", 0), 0u) << i << ": " << lines[i];
        int frames = std::stoi(lines[i + 1].substr(std::string("process ").size()));
        ++blocks;
        rendered += frames;
        if (rendered < total) {
            EXPECT_EQ(frames, 256) << "block " << blocks;
        }
    }
    EXPECT_EQ(rendered, total);
    EXPECT_EQ(blocks, size_t((total + 255) / 256));
    EXPECT_EQ(lines[5], "events 1");
    EXPECT_EQ(lines[7], "events 0");
}

TEST_F(RenderTool, ChunkFilesGoThroughSetChunkWithTheirSize) {
    writeShortSong();
    std::vector<uint8_t> bankChunk(26088), programChunk(192);
    for (size_t i = 0; i < bankChunk.size(); ++i) bankChunk[i] = uint8_t(i * 13);
    for (size_t i = 0; i < programChunk.size(); ++i) programChunk[i] = uint8_t(i + 1);
    ASSERT_TRUE(test::writeBytes(path("bank.fxb"), test::chunkBank(kFakeId, bankChunk)));
    ASSERT_TRUE(test::writeBytes(path("one.fxp"), test::chunkProgram(kFakeId, programChunk)));
    test::Run run = render({"--bank", path("bank.fxb"), "--preset", path("one.fxp"), "--tail", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto sum = [](const std::vector<uint8_t>& data) {
        unsigned s = 0;
        for (uint8_t b : data) s = s * 31u + b;
        return std::to_string(s);
    };
    std::vector<std::string> setup = setupLog();
    std::vector<std::string> expected = {"open", "rate 44100", "block 512", "chunk 0 26088 " + sum(bankChunk),
                                         "chunk 1 192 " + sum(programChunk), "mains 1", "mains 0", "close"};
    EXPECT_EQ(setup, expected);
}

TEST_F(RenderTool, RegularFilesSetProgramsThenParametersInOrder) {
    writeShortSong();
    ASSERT_TRUE(test::writeBytes(path("bank.fxb"),
                                 test::regularBank(kFakeId, {{"Warm", {0.25f, 0.5f}}, {"Bright", {0.75f, 1.0f}}})));
    ASSERT_TRUE(test::writeBytes(path("one.fxp"), test::regularProgram(kFakeId, {"Solo", {0.125f}})));
    test::Run run = render({"--bank", path("bank.fxb"), "--program", "3", "--preset", path("one.fxp"), "--param",
                            "1=0.375", "--param", "5=1", "--tail", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected = {
        "open",      "rate 44100", "block 512", "program 0",   "name Warm",   "param 0 0.25", "param 1 0.5",
        "program 1", "name Bright", "param 0 0.75", "param 1 1", "program 0", "program 3",    "name Solo",
        "param 0 0.125", "param 1 0.375", "param 5 1", "mains 1", "mains 0", "close"};
    EXPECT_EQ(setupLog(), expected);
}

TEST_F(RenderTool, TailWaitsForASecondOfSilenceAtMostThirtySeconds) {
    writeShortSong();  // the last note ends at sample 12000 of 48 kHz, the song at 24000
    const int rate = 8000;
    struct Case {
        const char* hold;  // parameter 0 of the fake: hold time after the release, x 10 s
        int64_t frames;
    } cases[] = {
        {"0", 4000 + rate},                  // silent from the release on: a second after the song's end
        {"0.1", 2000 + rate + rate},         // sounds one second past the release
        {"1", 4000 + 30 * rate},             // never silent: the tail gives up after 30 s
    };
    for (const Case& c : cases) {
        test::Run run = render({"--rate", "8000", "--block", "512", "--param", std::string("0=") + c.hold});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        test::Wav wav;
        ASSERT_TRUE(test::readWav(path("out.wav"), wav));
        EXPECT_EQ(wav.frames, c.frames) << c.hold;
        EXPECT_EQ(wav.at(wav.frames - 1, 0), c.frames == 4000 + 30 * rate ? 0.25f : 0.0f) << c.hold;
    }
}

TEST_F(RenderTool, BadInputFailsWithOneLineNamingTheFileAndLeavesNoOutput) {
    writeShortSong();
    std::string text = test::readText(path("song.mid"));
    std::vector<uint8_t> song(text.begin(), text.end());
    std::vector<uint8_t> notMidi = song;
    notMidi[0] = 'X';
    ASSERT_TRUE(test::writeBytes(path("cut.mid"), std::vector<uint8_t>(song.begin(), song.end() - 3)));
    ASSERT_TRUE(test::writeBytes(path("bad.mid"), notMidi));
    ASSERT_TRUE(test::writeBytes(path("not-a-plugin.so"), {'h', 'i', '\n'}));
    std::vector<uint8_t> bank = test::chunkBank(kFakeId, std::vector<uint8_t>(64, 1));
    std::vector<uint8_t> wrongMagic = bank;
    wrongMagic[8] = 'Z';
    ASSERT_TRUE(test::writeBytes(path("magic.fxb"), wrongMagic));
    ASSERT_TRUE(test::writeBytes(path("cut.fxb"), std::vector<uint8_t>(bank.begin(), bank.end() - 10)));
    ASSERT_TRUE(test::writeBytes(path("other.fxb"), test::chunkBank(vst::fourCharCode('k', 'z', 'w', 'a'), {1, 2})));
    ASSERT_TRUE(test::writeBytes(path("bank.fxb"), bank));
    std::vector<uint8_t> program = test::regularProgram(kFakeId, {"P", {0.5f}});
    std::vector<uint8_t> programMagic = program;
    programMagic[0] = 'c';
    ASSERT_TRUE(test::writeBytes(path("magic.fxp"), programMagic));
    std::vector<std::string> inputs = test::folderEntries(temp.path);

    const std::string out = path("out.wav");
    const std::string mid = path("song.mid");
    struct Case {
        const char* what;
        std::vector<std::string> argv;  // everything after the tool's name
        std::vector<std::string> environment;
        std::string mustMention;
        std::string fault;
    } cases[] = {
        {"missing MIDI file", {path("none.mid"), out}, {}, path("none.mid"), "no such file"},
        {"truncated MIDI file", {path("cut.mid"), out}, {}, path("cut.mid"), "truncated"},
        {"bad MIDI header", {path("bad.mid"), out}, {}, path("bad.mid"), "not a Standard MIDI File"},
        {"unwritable output", {mid, path("missing/out.wav")}, {}, path("missing/out.wav"), "cannot write"},
        {"output is a folder", {mid, temp.path}, {}, temp.path, "folder"},
        {"unknown option", {"--loud", mid, out}, {}, "--loud", "unknown option"},
        {"bad option value", {"--rate", "fast", mid, out}, {}, "--rate", "bad value"},
        {"plug-in is not a module", {"--plugin", path("not-a-plugin.so"), mid, out}, {}, path("not-a-plugin.so"),
         "cannot load"},
        {"plug-in refuses", {mid, out}, {"FAKE_PLUGIN_REFUSE=1"}, FAKE_PLUGIN_PATH, "refused"},
        {"bank with wrong magic", {"--bank", path("magic.fxb"), mid, out}, {}, path("magic.fxb"), "unknown kind"},
        {"truncated bank", {"--bank", path("cut.fxb"), mid, out}, {}, path("cut.fxb"), "truncated"},
        {"bank of another plug-in", {"--bank", path("other.fxb"), mid, out}, {}, path("other.fxb"), "'kzwa'"},
        {"bank given as preset", {"--preset", path("bank.fxb"), mid, out}, {}, path("bank.fxb"), "bank file"},
        {"preset with wrong magic", {"--preset", path("magic.fxp"), mid, out}, {}, path("magic.fxp"), "CcnK"},
        {"program out of range", {"--program", "8", mid, out}, {}, "--program 8", "0 to 7"},
        {"parameter out of range", {"--param", "6=0.5", mid, out}, {}, "--param 6", "0 to 5"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {AURIVELLE_RENDER_TOOL};
        bool ownPlugin = std::find(c.argv.begin(), c.argv.end(), "--plugin") != c.argv.end();
        if (!ownPlugin) argv.insert(argv.end(), {"--plugin", FAKE_PLUGIN_PATH});
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        test::Run run = test::runProgram(argv, c.environment);
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.mustMention), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.fault), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(test::folderEntries(temp.path), inputs) << c.what;
    }
}

TEST_F(RenderTool, HelpShowsUsage) {
    test::Run run = test::runProgram({AURIVELLE_RENDER_TOOL, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("usage: aurivelle-render [options] input.mid output.wav", 0), 0u);
    EXPECT_NE(run.out.find("~/.vst/Aurivelle/Aurivelle.so"), std::string::npos);
}

TEST_F(RenderTool, RefusesAnOutputThatIsOneOfItsInputsWhateverThePathSays) {
    writeShortSong();
    const std::vector<uint8_t> bank = test::chunkBank(kFakeId, std::vector<uint8_t>(64, 1));
    ASSERT_TRUE(test::writeBytes(path("bank.fxb"), bank));
    ASSERT_EQ(symlink(path("song.mid").c_str(), path("linked.mid").c_str()), 0);
    ASSERT_EQ(link(path("song.mid").c_str(), path("hard.mid").c_str()), 0);
    const std::string song = test::readText(path("song.mid"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"the same path", {path("song.mid"), path("song.mid")}},
        {"another spelling", {path("song.mid"), temp.path + "/./sub/../song.mid"}},
        {"a symbolic link", {path("song.mid"), path("linked.mid")}},
        {"a hard link", {path("hard.mid"), path("song.mid")}},
        {"the bank", {"--bank", path("bank.fxb"), path("song.mid"), path("bank.fxb")}},
        {"the plug-in", {"--plugin", path("copy.so"), path("song.mid"), path("copy.so")}},
    };
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    const std::string module = test::readText(FAKE_PLUGIN_PATH);
    ASSERT_TRUE(test::writeBytes(path("copy.so"), std::vector<uint8_t>(module.begin(), module.end())));
    for (const Case& c : cases) {
        test::Run run = render(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find("same file"), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
        EXPECT_EQ(test::readText(path("song.mid")), song) << c.what;
        EXPECT_EQ(test::readText(path("bank.fxb")), std::string(bank.begin(), bank.end())) << c.what;
        EXPECT_EQ(test::readText(path("copy.so")), module) << c.what;
    }
}
