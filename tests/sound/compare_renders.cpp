// aurivelle-compare-renders: plays every shipped program's phrase and the demo
// song through the VST2 module and the LV2 bundle of two build folders and
// reports whether each output is bit-identical, with the first sample that
// differs when it is not.
#include "tests/sound/render.h"
#include "tests/support/test_folder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace sound;

constexpr int kExitDiffer = 1;
constexpr int kExitUsage = 2;

struct Build {
    std::string folder;
    std::string vstModule() const { return folder + "/bundle/Aurivelle/Aurivelle.so"; }
    std::string lv2Bundle() const { return folder + "/bundle/Aurivelle.lv2"; }
};

struct Difference {
    size_t count = 0;
    size_t firstFrame = 0;
    int channel = 0;
    float a = 0.0f, b = 0.0f;
};

// Bit for bit: a NaN equals only the same NaN, and -0 is not +0.
Difference differences(const Stereo& a, const Stereo& b) {
    Difference d;
    const std::vector<float>* channels[2][2] = {{&a.left, &b.left}, {&a.right, &b.right}};
    for (size_t i = 0; i < a.left.size(); ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            float x = (*channels[ch][0])[i], y = (*channels[ch][1])[i];
            if (std::memcmp(&x, &y, sizeof x) == 0) continue;
            if (d.count++ == 0) d = {1, i, ch, x, y};
        }
    }
    return d;
}

float peakOf(const Stereo& sound) {
    float peak = 0.0f;
    for (const std::vector<float>* channel : {&sound.left, &sound.right})
        for (float x : *channel) peak = std::max(peak, std::fabs(x));
    return peak;
}

using Renderer = bool (*)(const std::string&, const Scenario&, Stereo&, std::string&);

// One scenario in one format: true when both builds give the same bits.
bool compareOne(const char* format, Renderer render, const std::string& pathA, const std::string& pathB,
                const Scenario& s, bool& failed) {
    Stereo a, b;
    std::string error;
    if (!render(pathA, s, a, error) || !render(pathB, s, b, error)) {
        std::printf("%-4s %-34s cannot render: %s\n", format, s.name.c_str(), error.c_str());
        failed = true;
        return false;
    }
    Difference d = differences(a, b);
    const float peak = peakOf(a);
    if (d.count == 0 && peak == 0.0f) {
        // Two silent renders are equal and prove nothing.
        std::printf("%-4s %-34s SILENT in both builds\n", format, s.name.c_str());
        failed = true;
        return false;
    }
    if (d.count == 0) {
        std::printf("%-4s %-34s identical (%zu frames, peak %.1f dBFS)\n", format, s.name.c_str(), a.left.size(),
                    20.0 * std::log10(double(peak)));
        return true;
    }
    std::printf("%-4s %-34s DIFFERS: %zu samples; the first at frame %zu (%.6f s), %s: %.9g against %.9g\n",
                format, s.name.c_str(), d.count, d.firstFrame, double(d.firstFrame) / s.sampleRate,
                d.channel ? "right" : "left", double(d.a), double(d.b));
    return false;
}

bool sameProgramNames(const Build& a, const Build& b) {
    std::vector<ProgramSketch> programsA, programsB;
    std::string error;
    if (!sketchPrograms(b.vstModule(), programsB, error) || !sketchPrograms(a.vstModule(), programsA, error)) {
        std::printf("cannot list the programs: %s\n", error.c_str());
        return false;
    }
    bool same = programsA.size() == programsB.size();
    for (size_t i = 0; same && i < programsA.size(); ++i)
        same = programsA[i].name == programsB[i].name && programsA[i].index == programsB[i].index;
    if (!same) std::printf("the two builds ship different programs (names or order)\n");
    return same;
}

int run(const Build& a, const Build& b) {
    std::vector<Scenario> scenarios;
    std::string error;
    if (!allScenarios(a.vstModule(), std::string(AURIVELLE_SOURCE_DIR) + "/assets/demo/demo.mid", scenarios,
                      error)) {
        std::fprintf(stderr, "aurivelle-compare-renders: %s\n", error.c_str());
        return kExitUsage;
    }
    bool failed = !sameProgramNames(a, b);
    size_t identical = 0, total = 0;
    for (const Scenario& s : scenarios) {
        identical += compareOne("vst", renderVst, a.vstModule(), b.vstModule(), s, failed);
        identical += compareOne("lv2", renderLv2, a.lv2Bundle(), b.lv2Bundle(), s, failed);
        total += 2;
    }
    std::printf("%zu of %zu renders bit-identical between %s and %s\n", identical, total, a.folder.c_str(),
                b.folder.c_str());
    return identical == total && !failed ? 0 : kExitDiffer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: aurivelle-compare-renders BUILD_FOLDER OTHER_BUILD_FOLDER\n"
                             "Exits 0 when every render of the two builds is bit-identical, 1 when one differs.\n");
        return kExitUsage;
    }
    Build a{argv[1]}, b{argv[2]};
    for (const Build* build : {&a, &b}) {
        if (!std::filesystem::is_regular_file(build->vstModule()) ||
            !std::filesystem::is_directory(build->lv2Bundle())) {
            std::fprintf(stderr, "aurivelle-compare-renders: %s holds no built bundle (bundle/Aurivelle/Aurivelle.so "
                                 "and bundle/Aurivelle.lv2)\n", build->folder.c_str());
            return kExitUsage;
        }
    }
    // The modules keep their controller map in the user's folders: a private pair.
    const std::string userRoot = makeTestFolder("aurivelle-compare");
    useUserFoldersIn(userRoot);
    const int status = run(a, b);
    std::error_code ignored;
    std::filesystem::remove_all(userRoot, ignored);
    return status;
}
