/*
 * Runs the bank tool with command-line arguments on files in a folder of the test's own, and
 * judges it by exit code, printed text and the files left behind. Sources go through build or
 * program to a binary file and come back through dump, so one test can check both directions. Exit
 * code 0 means success, 1 a refused input or output, and 2 a missing argument. The shipped-bank
 * test skips the tool: it reads the bundled file with readFx and compares it with its parsed
 * source.
 */
#include "bank_fixture.h"

#include "tools/bank/fx_format.h"
#include "tools/bank/preset_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <unistd.h>

namespace {

// The lower-case key, the comments and the order of Brass before Brigthness must all be accepted,
// though a dump gives none of them back. Brigthness is the parameter table's own spelling; with
// the usual one the build would fail on an unknown parameter.
constexpr const char* kSource =
    "# Two programs and a third left at Init\n"
    "[Warm]\n"
    "Viola = 0.5\n"
    "violin.on = 0\n"
    "[Init]\n"
    "[Bright Brass]\n"
    "Brass = 0.8\n"
    "Brigthness = 0.95  # all the way up\n";

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

TEST(BankTool, TextToBankToTextGivesTheSameTextInBothForms) {
    BankFolder folder;
    folder.write("source.txt", kSource);
    std::string dumps[2];
    const char* forms[2] = {"chunk", "regular"};
    for (int f = 0; f < 2; ++f) {
        std::vector<std::string> build = {"build", folder.file("source.txt"), folder.file("a.fxb")};
        // The option goes straight after the command, so the two paths stay the last two
        // arguments; the rebuild below replaces them by counting from the end.
        if (f == 1) build.insert(build.begin() + 1, "--regular");
        RunResult built = runBankTool(build, folder);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        RunResult dumped = runBankTool({"dump", folder.file("a.fxb")}, folder);
        ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
        // Keys come back in the table's spelling and order, which puts Brigthness before Brass.
        // Init has no lines because values still at their defaults are left out.
        EXPECT_NE(dumped.out.find("[Warm]\nViola = 0.5\nViolin.on = 0\n\n[Init]\n\n[Bright Brass]\nBrigthness = 0.95\n"
                                  "Brass = 0.8\n"),
                  std::string::npos)
            << dumped.out;

        // The dump is itself a source: built again, it gives the same file and the same text.
        folder.write("dumped.txt", dumped.out);
        build[build.size() - 2] = folder.file("dumped.txt");
        build.back() = folder.file("b.fxb");
        ASSERT_EQ(runBankTool(build, folder).exitCode, 0);
        EXPECT_EQ(folder.read("b.fxb"), folder.read("a.fxb")) << forms[f];
        RunResult again = runBankTool({"dump", folder.file("b.fxb"), folder.file("again.txt")}, folder);
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(folder.read("again.txt"), dumped.out) << forms[f];
        dumps[f] = dumped.out;
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(BankTool, DumpsARegularBankWrittenElsewhere) {
    BankFolder folder;
    BigEndianBytes file;
    file.bankHeader("FxBk", 2);
    std::vector<float> values;
    // The first record carries all 42 values, but only the two that differ from the defaults may
    // show in the dump. Program Two brings just two values; its other 40 fall back to the
    // defaults.
    for (int j = 0; j < kParameterTableSize; ++j) values.push_back(kParameterInfo[j].defaultValue);
    values[0] = 0.25f;
    values[22] = 1.0f;
    file.programRecord("From A Host", values).programRecord("Two", {0.5f, 0.0f});
    folder.write("host.fxb", file.bytes);
    RunResult r = runBankTool({"dump", folder.file("host.fxb")}, folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("[From A Host]\nVolume = 0.25\nCello.on = 1\n\n[Two]\nVolume = 0.5\nPan = 0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("The remaining 126 programs are \"Init\""), std::string::npos) << r.out;
}

TEST(BankTool, WritesAndDumpsProgramFilesInBothForms) {
    BankFolder folder;
    folder.write("one.txt", "[Solo Violin]\nViolin = 0.7\nViola.on = 0\n");
    for (const char* form : {"", "--regular"}) {
        std::vector<std::string> args = {"program", folder.file("one.txt"), folder.file("one.fxp")};
        if (*form) args.insert(args.begin() + 1, form);
        RunResult built = runBankTool(args, folder);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        std::string fxp = folder.read("one.fxp");
        // The type code sits at byte 8, after the 4-byte magic and the 4-byte size: FxCk for plain
        // values, FPCh for a chunk.
        EXPECT_EQ(fxp.substr(8, 4), *form ? "FxCk" : "FPCh");
        RunResult dumped = runBankTool({"dump", folder.file("one.fxp")}, folder);
        ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
        EXPECT_NE(dumped.out.find("[Solo Violin]\nViolin = 0.7\nViola.on = 0\n"), std::string::npos) << dumped.out;
        EXPECT_EQ(dumped.out.find("remaining"), std::string::npos) << dumped.out;
    }

    folder.write("two.txt", "[A]\n[B]\n");
    RunResult two = runBankTool({"program", folder.file("two.txt"), folder.file("two.fxp")}, folder);
    EXPECT_EQ(two.exitCode, 1);
    EXPECT_NE(two.err.find("a program file holds one program; the source gives 2"), std::string::npos) << two.err;
    EXPECT_FALSE(folder.exists("two.fxp"));
}

TEST(BankTool, BadSourcesFailWithTheLineAndWriteNothing) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"[A]\nVolumen = 0.2\n", "source.txt:2: error: unknown parameter \"Volumen\""},
        {"[A]\nPan = left\n", "source.txt:2: error: value \"left\" for \"Pan\" is not a number"},
        {"# header\n[ ]\nPan = 0.2\n", "source.txt:2: error: missing program name"},
        {"[A]\nPan: 0.2\n", "source.txt:2: error: expected \"Parameter = value\""},
    };
    for (const Case& c : cases) {
        BankFolder folder;
        folder.write("source.txt", c.text);
        RunResult r = runBankTool({"build", folder.file("source.txt"), folder.file("out.fxb")}, folder);
        EXPECT_EQ(r.exitCode, 1) << c.text;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Comparing the whole folder also catches a temporary file left behind, which a check for
        // out.fxb alone would miss.
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"source.txt"}) << c.text;
    }

    BankFolder folder;
    std::string many;
    for (int i = 0; i <= 128; ++i) many += "[P" + std::to_string(i) + "]\n";
    folder.write("source.txt", many);
    RunResult r = runBankTool({"build", folder.file("source.txt"), folder.file("out.fxb")}, folder);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("source.txt:129: error: more than 128 programs"), std::string::npos) << r.err;
    EXPECT_FALSE(folder.exists("out.fxb"));
}

TEST(BankTool, BrokenOrForeignFilesAreClearErrors) {
    BankFolder folder;
    folder.write("source.txt", kSource);
    ASSERT_EQ(runBankTool({"build", folder.file("source.txt"), folder.file("good.fxb")}, folder).exitCode, 0);
    std::string good = folder.read("good.fxb");
    std::string wrongMagic = good;
    wrongMagic.replace(0, 4, "RIFF");
    // A chunk bank one byte short is an error for the tool, though readFx itself accepts a cut
    // chunk and sets truncated. The 20-byte piece still has its magic and type code but not a full
    // header.
    struct Case { const char* name; std::string bytes; const char* message; } cases[] = {
        {"cut.fxb", good.substr(0, good.size() - 1), "the chunk bank ('FBCh') is truncated"},
        {"header.fxb", good.substr(0, 20), "too short for an FXB or FXP header"},
        {"magic.fxb", wrongMagic, "not an FXB or FXP file"},
        {"empty.fxb", "", "too short"},
    };
    for (const Case& c : cases) {
        folder.write(c.name, bytesOf(c.bytes));
        RunResult r = runBankTool({"dump", folder.file(c.name), folder.file("out.txt")}, folder);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(std::string(c.name) + ": error: " + c.message), std::string::npos) << r.err;
        EXPECT_FALSE(folder.exists("out.txt")) << c.name;
    }
    RunResult missing = runBankTool({"dump", folder.file("nothing.fxb")}, folder);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read the file"), std::string::npos) << missing.err;
    // The output path is missing, which is a usage error with its own exit code, unlike the 1 that
    // bad files give.
    EXPECT_EQ(runBankTool({"build", folder.file("source.txt")}, folder).exitCode, 2);
}

TEST(ShippedBank, IsInTheBundleWithTheProgramsOfItsSource) {
    BankFolder folder;
    std::string bundled = std::string(AURIVELLE_BUNDLE_FOLDER) + "/default.fxb";
    std::vector<uint8_t> file;
    {
        std::ifstream in(bundled, std::ios::binary);
        ASSERT_TRUE(in) << bundled;
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto shipped = std::make_unique<SynthBank>();
    FxReadReport report;
    ASSERT_TRUE(readFx(file.data(), file.size(), *shipped, report)) << report.error;
    EXPECT_EQ(report.kind, FxKind::ChunkBank);
    EXPECT_EQ(report.programsRead, 128);
    EXPECT_FALSE(report.truncated);

    auto source = std::make_unique<SynthBank>();
    int programCount = 0;
    ASSERT_TRUE(parseShippedSource(*source, programCount));
    EXPECT_GE(programCount, 24);
    // Names are compared first for a readable failure with the slot number. The byte comparison
    // below is stricter: it covers the values, the parameter descriptors and even what follows the
    // end of a name in its field.
    for (int p = 0; p < kProgramCount; ++p) EXPECT_STREQ(shipped->programs[p].name, source->programs[p].name) << p;
    EXPECT_EQ(std::memcmp(shipped.get(), source.get(), sizeof(SynthBank)), 0);
}

TEST(BankTool, RefusesToWriteOverItsInputWhateverThePathSays) {
    BankFolder folder;
    folder.write("source.txt", kSource);
    ASSERT_EQ(runBankTool({"build", folder.file("source.txt"), folder.file("bank.fxb")}, folder).exitCode, 0);
    // The same file under a second name: a symbolic link to the source, then a hard link to the
    // bank. Comparing path strings would take both for different files, as it would the /./ path
    // below.
    ASSERT_EQ(symlink(folder.file("source.txt").c_str(), folder.file("linked.txt").c_str()), 0);
    ASSERT_EQ(link(folder.file("bank.fxb").c_str(), folder.file("hard.fxb").c_str()), 0);
    const std::string source = folder.read("source.txt");
    const std::string bank = folder.read("bank.fxb");
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"build", folder.file("source.txt"), folder.file("source.txt")}},
        {{"build", folder.file("source.txt"), folder.file("linked.txt")}},
        {{"program", folder.file("source.txt"), folder.path + "/./source.txt"}},
        {{"dump", folder.file("bank.fxb"), folder.file("hard.fxb")}},
        {{"dump", folder.file("hard.fxb"), folder.file("bank.fxb")}},
    };
    for (const Case& c : cases) {
        RunResult run = runBankTool(c.args, folder);
        EXPECT_EQ(run.exitCode, 1) << c.args[0] << " " << c.args[2];
        // Exit code 1 alone proves little: the program case would give it anyway, since the source
        // holds three programs. The message shows that the path check is what stopped the run.
        EXPECT_NE(run.err.find("same file"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Later cases use the same two files, so both must keep their first contents through all
        // the runs.
        EXPECT_EQ(folder.read("source.txt"), source) << c.args[2];
        EXPECT_EQ(folder.read("bank.fxb"), bank) << c.args[2];
    }
}
