/*
 * Writes small PNG files into a temporary skin folder and checks which bitmap getSkinBitmap
 * returns for a name. The names go through a store in the SkinContext, which hands out one shared
 * bitmap for spellings that differ in case and holds its own reference to it. Pixels are compared
 * as ARGB values to test the green colour key, and widths tell which file was really loaded. A
 * name that cannot be loaded gives a bitmap of size 0, not a null pointer.
 */
#include "skin/skin_bitmaps.h"

#include "platform/gui/cbitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Colours are 0xAARRGGBB. The near green is one step off in its green channel and the half green
// differs in alpha alone, so both miss an exact comparison with kGreen.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kNearGreen = 0xFF00FE00u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kHalfGreen = 0x8000FF00u;

// A skin folder with PNG fixtures written by the test.
class SkinImages : public ::testing::Test {
protected:
    std::filesystem::path root;
    SkinContext context;
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/aurivelle-bitmaps-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The skin lies one level below root, which leaves room for files that are outside the
        // skin but still removed with the test.
        std::filesystem::create_directories(root / "skin");
        context.skinFolder = (root / "skin").string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Writes ARGB pixels, row-major, as an RGBA PNG.
    void writePng(const std::filesystem::path& path, int width, int height, const std::vector<uint32_t>& argb) {
        std::filesystem::create_directories(path.parent_path());
        std::vector<uint8_t> rgba;
        for (uint32_t p : argb) {
            // The PNG writer takes bytes in the order R, G, B, A, so alpha, the top byte of the
            // ARGB value, goes last.
            rgba.push_back(uint8_t(p >> 16));
            rgba.push_back(uint8_t(p >> 8));
            rgba.push_back(uint8_t(p));
            rgba.push_back(uint8_t(p >> 24));
        }
        ASSERT_TRUE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4));
    }
    void writeSkinPng(const char* name, int width, int height, const std::vector<uint32_t>& argb) {
        writePng(root / "skin" / name, width, height, argb);
    }
};

TEST_F(SkinImages, NamesDifferingInCaseShareOneBitmap) {
    writeSkinPng("knob.png", 2, 1, {kRed, kRed});
    CBitmap* first = getSkinBitmap(context, "knob.png");
    CBitmap* second = getSkinBitmap(context, "KNOB.PNG");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getWidth(), 2);
    EXPECT_EQ(context.bitmaps.count(), 1u);
    // getSkinBitmap adds no reference for its caller, even after two calls. A caller that wants to
    // keep the bitmap must call remember.
    EXPECT_EQ(first->getNbReference(), 1);  // the store's own reference
}

// The top left pixel switches the key on. Pixels 0 and 4 equal kGreen and become 0, fully
// transparent; the near and half greens keep their values.
TEST_F(SkinImages, AGreenCornerPunchesOutExactlyThePureGreenPixels) {
    writeSkinPng("handle.png", 3, 2, {kGreen, kNearGreen, kRed, kHalfGreen, kGreen, 0xFF102030u});
    CBitmap* bitmap = getSkinBitmap(context, "handle.png");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getWidth(), 3);
    ASSERT_EQ(bitmap->getHeight(), 2);
    const uint32_t expected[] = {0, kNearGreen, kRed, kHalfGreen, 0, 0xFF102030u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bitmap->getPixel(i % 3, i / 3), expected[i]) << i;
}

TEST_F(SkinImages, OtherCornersKeepTheirGreen) {
    struct Case { uint32_t corner; } cases[] = {{kNearGreen}, {kHalfGreen}, {kRed}};
    int n = 0;
    for (auto c : cases) {
        // A new name for each case, since a repeated one would return the bitmap already in the
        // store.
        std::string name = "plain" + std::to_string(n++) + ".png";
        writeSkinPng(name.c_str(), 2, 1, {c.corner, kGreen});
        CBitmap* bitmap = getSkinBitmap(context, name);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getPixel(0, 0), c.corner);
        EXPECT_EQ(bitmap->getPixel(1, 0), kGreen);
    }
}

TEST_F(SkinImages, MissingOrUnreadableFilesGiveAnEmptyBitmap) {
    std::filesystem::create_directories(root / "skin" / "folder.png");
    FILE* f = std::fopen((root / "skin" / "text.png").c_str(), "wb");
    std::fputs("not an image", f);
    std::fclose(f);
    for (const char* name : {"absent.png", "text.png", "folder.png", ""}) {
        CBitmap* bitmap = getSkinBitmap(context, name);
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->getWidth(), 0) << name;
        EXPECT_EQ(bitmap->getHeight(), 0) << name;
    }
    // A missing file behaves like a present one here: two spellings of its name give the same
    // bitmap.
    EXPECT_EQ(getSkinBitmap(context, "ABSENT.png"), getSkinBitmap(context, "absent.png"));
}

TEST_F(SkinImages, NamesMayReachIntoSubfoldersButNotOutOfTheSkin) {
    writeSkinPng("knobs/big.png", 4, 4, std::vector<uint32_t>(16, kRed));
    // This file exists and is 4 wide, so a width of 0 below shows that the name was refused and
    // not just that nothing was found.
    writePng(root / "outside.png", 4, 4, std::vector<uint32_t>(16, kRed));
    EXPECT_EQ(getSkinBitmap(context, "knobs/big.png")->getWidth(), 4);
    EXPECT_EQ(getSkinBitmap(context, "./knobs/big.png")->getWidth(), 4);
    std::string absolute = (root / "outside.png").string();
    for (const std::string& name : {std::string("../outside.png"), std::string("knobs/../../outside.png"), absolute}) {
        CBitmap* bitmap = getSkinBitmap(context, name);
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->getWidth(), 0) << name;
    }
}

// Every file has a width of its own, which identifies the one that was picked: EXACT.png must give
// 6, not the 5 of exact.png. A backslash works as a folder separator. Outside.png differs from the
// requested name in case, so the search that ignores case is also shown to stay inside the skin.
TEST_F(SkinImages, NamesFromSystemsThatIgnoreCaseFindTheirFilesInsideTheSkinOnly) {
    writeSkinPng("Knob.PNG", 3, 3, std::vector<uint32_t>(9, kRed));
    writeSkinPng("Images/Handle.png", 2, 2, std::vector<uint32_t>(4, kRed));
    writeSkinPng("exact.png", 5, 5, std::vector<uint32_t>(25, kRed));
    writeSkinPng("EXACT.png", 6, 6, std::vector<uint32_t>(36, kRed));
    writePng(root / "Outside.png", 4, 4, std::vector<uint32_t>(16, kRed));
    struct Case {
        const char* name;
        int width;
    } cases[] = {
        {"knob.png", 3}, {"images/handle.PNG", 2}, {"IMAGES\\handle.png", 2},
        {"EXACT.png", 6},  // an exact match wins over one that differs in case
        {"../outside.png", 0}, {"Images/../../outside.png", 0}, {"nothing.png", 0},
    };
    for (const Case& c : cases) {
        // A fresh context per case makes the name go to the disk instead of being answered from
        // the store.
        SkinContext load;
        load.skinFolder = context.skinFolder;
        CBitmap* bitmap = getSkinBitmap(load, c.name);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->getWidth(), c.width) << c.name;
    }
}

TEST_F(SkinImages, ViewsKeepTheirBitmapsAfterTheStoreIsReleased) {
    writeSkinPng("bg.png", 1, 1, {kRed});
    CBitmap* kept = nullptr;
    {
        SkinContext load;
        load.skinFolder = context.skinFolder;
        kept = getSkinBitmap(load, "bg.png");
        ASSERT_NE(kept, nullptr);
        // The second reference keeps the bitmap alive when the context, and with it the store's
        // reference, goes at the end of this block.
        kept->remember();
        EXPECT_EQ(kept->getNbReference(), 2);
    }
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(kept->getPixel(0, 0), kRed);
    kept->forget();
}

// A .. counts only as a whole path component, so ..png and a..b/c pass. As a component it is
// refused even where the path would end up inside again, as in a\..\x.png, and a backslash
// separates components like a slash.
TEST(SkinRelativePath, OnlyPathsInsideTheSkinFolder) {
    struct Case { const char* name; bool inside; } cases[] = {
        {"knob.png", true}, {"a/b/c.png", true}, {"..png", true}, {"a..b/c", true}, {"./x.png", true},
        {"", false}, {"/etc/passwd", false}, {"..", false}, {"../x.png", false}, {"a/../../x.png", false},
        {"a/..", false}, {"a\\..\\x.png", false}, {"\\x.png", false},
    };
    for (auto c : cases) EXPECT_EQ(isSkinRelativePath(c.name), c.inside) << c.name;
}

} // namespace
