// The built DLL loaded the way a Windows host loads it (LoadLibraryA,
// VSTPluginMain), compared with the Linux module where both must agree.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/plugin/signal.h"
#include "tests/windows/reference/reference_script.h"
#include "tools/host/plugin_host.h"

namespace {

// Loads the plug-in DLL through the host tool, feeds it MIDI events and checks the sound, the
// messages and the bank data that come back. Two tests run a copy of the DLL in a temporary
// folder, so that they decide whether a bank lies beside it. The last one uses the DLL in its
// bundle, plays the shared reference session and compares the record with files made on Linux;
// without those files it is skipped.
constexpr double kRate = 44100.0;

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string bundleFolder() { return backslashed(AURIVELLE_BUNDLE_DEFAULT); }
std::string dllPath() { return bundleFolder() + "\\Aurivelle.dll"; }

// Gives null on failure, with the loader's error already reported. EXPECT is used because ASSERT
// cannot stand in a function that returns a value.
std::unique_ptr<host::PluginHost> loadDll(const std::string& path) {
    std::string error;
    auto plugin = host::PluginHost::load(path, error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}

// Appends to bytes without clearing them, and gives false when the file cannot be opened.
bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return true;
}

// A private folder holding a copy of the DLL, and the bank if asked.
struct ModuleCopy {
    // A null bankText leaves the folder without a bank. The folder name depends on the process
    // alone, so two copies must not exist at the same time.
    explicit ModuleCopy(const char* bankText) {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "aurivelle-module-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        dll = folder + "\\Aurivelle.dll";
        CopyFileA(dllPath().c_str(), dll.c_str(), FALSE);
        if (bankText) {
            FILE* file = std::fopen((folder + "\\default.fxb").c_str(), "wb");
            std::fputs(bankText, file);
            std::fclose(file);
        }
    }
    // Windows does not delete a DLL that is still loaded. The tests therefore declare the copy
    // before the plugin, which is then destroyed first.
    ~ModuleCopy() {
        DeleteFileA(dll.c_str());
        DeleteFileA((folder + "\\default.fxb").c_str());
        RemoveDirectoryA(folder.c_str());
    }
    std::string folder;
    std::string dll;
};

} // namespace

TEST(WindowsDll, PlaysA4At440Hz) {
    // Alone in its folder: the initial program, not the shipped bank's.
    ModuleCopy copy(nullptr);
    auto plugin = loadDll(copy.dll);
    ASSERT_TRUE(plugin);
    plugin->setParameter(26, 0.0f);  // the chorus moves the pitch while its delay sweeps
    plugin->start();
    host::EventList events;
    std::vector<float> left, right(1024), block(1024);
    float* outputs[] = {block.data(), right.data()};
    // 43 blocks of 1024 give 44032 samples, enough for the stretch from 22050 to 38434 that is
    // measured below. The note gets no note-off, so it is still held there.
    for (int i = 0; i < 43; i++) {
        events.clear();
        if (i == 0) events.addMidi(0, 0x90, 69, 100);
        plugin->processEvents(events.events());
        plugin->processReplacing(outputs, 1024);
        left.insert(left.end(), block.begin(), block.end());
    }
    EXPECT_GT(rms(left, 22050, 16384), 1e-3);
    // MIDI key 69 is A4; 0.44 Hz is a tolerance of 0.1 %.
    EXPECT_NEAR(peakFrequency(left, 22050, 16384, 400, 480, kRate), 440.0, 0.44);
}

TEST(WindowsDll, FindsItsBankBesideItselfNotBesideTheHost) {
    {
        // A file that is not a bank, beside the DLL only: the DLL must look there and say so.
        ModuleCopy copy("not a bank at all, but long enough to hold a header of one, and more bytes......"
                        "..............................................................................."
                        "...............");
        // The bank is looked for during loading, so the capture has to start before it.
        testing::internal::CaptureStderr();
        auto plugin = loadDll(copy.dll);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Preset loader: Default bank error: not an fxb file"), std::string::npos) << said;
    }
    {
        ModuleCopy copy(nullptr);
        testing::internal::CaptureStderr();
        auto plugin = loadDll(copy.dll);
        // A missing bank is no error and must leave standard error empty.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(WindowsDll, BankChunkAndOutputMatchTheLinuxModule) {
    std::vector<uint8_t> linuxChunk, linuxAudioBytes;
    if (!readBytes(std::string(AURIVELLE_LINUX_REFERENCE) + "/bank.chunk", linuxChunk) ||
        !readBytes(std::string(AURIVELLE_LINUX_REFERENCE) + "/render.f32", linuxAudioBytes))
        GTEST_SKIP() << "no Linux reference in " << AURIVELLE_LINUX_REFERENCE;
    auto plugin = loadDll(dllPath());
    ASSERT_TRUE(plugin);
    const ReferenceRecord record = playReferenceSession(*plugin);

    ASSERT_EQ(record.bankChunk.size(), 26088u);
    EXPECT_TRUE(record.bankChunk == linuxChunk) << "the bank chunks differ";

    std::vector<float> linuxAudio(linuxAudioBytes.size() / sizeof(float));
    std::memcpy(linuxAudio.data(), linuxAudioBytes.data(), linuxAudio.size() * sizeof(float));
    // One round of block sizes is 1929 frames. Twelve rounds for each of four programs make 92592
    // frames, or 185184 interleaved samples.
    ASSERT_EQ(record.audio.size(), linuxAudio.size());
    double worst = 0.0, loudest = 0.0;
    size_t different = 0;
    for (size_t i = 0; i < linuxAudio.size(); i++) {
        // std::max would pass over a NaN difference and keep the old worst, so such samples must
        // be caught here.
        ASSERT_TRUE(std::isfinite(record.audio[i])) << "sample " << i;
        const double d = std::fabs(double(record.audio[i]) - double(linuxAudio[i]));
        if (record.audio[i] != linuxAudio[i]) different++;
        worst = std::max(worst, d);
        loudest = std::max(loudest, std::fabs(double(linuxAudio[i])));
    }
    std::printf("%zu of %zu samples differ from the Linux module's; largest difference %.3g (peak %.3g)\n", different,
                linuxAudio.size(), worst, loudest);
    // Two silent renders would agree perfectly; this makes sure there was something to compare.
    EXPECT_GT(loudest, 1e-2);
    EXPECT_LE(worst, 1e-6);
}
