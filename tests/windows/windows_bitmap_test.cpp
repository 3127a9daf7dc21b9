// Skin bitmaps decoded by GDI+ from files, with the skin's colour keying,
// and GDI+ running exactly while the kit uses it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/gdiplus_session.h"
#include "skin/skin_bitmaps.h"
#include "skin/skin_context.h"

namespace {

// Writes small images to a temporary folder, loads them back as skin bitmaps and compares single
// pixels as 0xAARRGGBB words. The fixture points a skin context at that folder, and the helpers
// fill it with PNG or BMP files before a test asks for them by name. Pure green is the colour that
// may turn into transparent 0. The last test needs no files: it follows the count of GDI+ users
// while drawing objects come and go.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kAlmostGreen = 0xFF00FE00u;
constexpr uint32_t kRed = 0xFFFF0000u;

// A 24-bit bottom-up BMP file of 2 x 2 pixels, written by hand.
void writeBmp(const std::string& path, const uint32_t (&rgb)[2][2]) {
    const int rowBytes = 8;  // 2 pixels of 3 bytes, padded to 4
    // The headers take 14 + 40 = 54 bytes and the pixels 16, so 70 in all. Fields not set below
    // stay zero, which in the compression field means plain RGB.
    std::vector<uint8_t> file(54 + rowBytes * 2, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    // Planes and bits per pixel are 16-bit fields; their high bytes are already zero.
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) {
            const uint32_t p = rgb[1 - y][x];  // bottom row first
            const size_t at = 54 + size_t(y) * rowBytes + size_t(x) * 3;
            // BMP stores blue, green, red; the alpha byte of the word is dropped.
            file[at] = uint8_t(p);
            file[at + 1] = uint8_t(p >> 8);
            file[at + 2] = uint8_t(p >> 16);
        }
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

class WindowsBitmaps : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "aurivelle-bitmaps-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        context.skinFolder = folder;
    }
    void TearDown() override {
        // RemoveDirectoryA fails on a folder that still holds something, so a test must list in
        // files whatever it writes.
        for (const std::string& file : files) DeleteFileA((folder + file).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // A PNG made through the kit's own drawing, one pixel per colour.
    void writePng(const std::string& name, const std::vector<uint32_t>& row) {
        CDrawContext image(int(row.size()), 1);
        for (size_t x = 0; x < row.size(); x++)
            image.drawPoint(CPoint(int(x), 0), CColor{uint8_t(row[x] >> 16), uint8_t(row[x] >> 8), uint8_t(row[x]),
                                                       uint8_t(row[x] >> 24)});
        ASSERT_TRUE(image.writePng(folder + name));
        files.push_back(name);
    }

    std::string folder;
    std::vector<std::string> files;
    SkinContext context;
};

} // namespace

// The first row starts with green, and both its green pixels must come back as 0; the second
// starts with red and keeps its green. 0xFF00FE00 is one step off and must survive in both.
TEST_F(WindowsBitmaps, KeyedImagesLoseExactlyTheirPureGreen) {
    struct Case {
        const char* name;
        std::vector<uint32_t> row;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"keyed.png", {kGreen, kRed, kGreen, kAlmostGreen}, {0, kRed, 0, kAlmostGreen}},
        {"unkeyed.png", {kRed, kGreen, kAlmostGreen}, {kRed, kGreen, kAlmostGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePng(c.name, c.row);
        CBitmap* bitmap = getSkinBitmap(context, c.name);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->getWidth(), int(c.row.size()));
        ASSERT_EQ(bitmap->getHeight(), 1);
        for (size_t x = 0; x < c.expected.size(); x++) EXPECT_EQ(bitmap->getPixel(int(x), 0), c.expected[x]) << x;
    }
}

TEST_F(WindowsBitmaps, BmpFilesDecodeAndMissingOnesGiveAnEmptyBitmap) {
    writeBmp(folder + "strip.bmp", {{kGreen, kRed}, {0xFF102030u, kGreen}});
    files.push_back("strip.bmp");
    CBitmap* bitmap = getSkinBitmap(context, "strip.bmp");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getWidth(), 2);
    EXPECT_EQ(bitmap->getPixel(0, 0), 0u);
    EXPECT_EQ(bitmap->getPixel(1, 0), kRed);
    EXPECT_EQ(bitmap->getPixel(0, 1), 0xFF102030u);
    EXPECT_EQ(bitmap->getPixel(1, 1), 0u);

    // A file that cannot be found still gives a non-null bitmap, of size 0 x 0.
    CBitmap* missing = getSkinBitmap(context, "nothing-here.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
}

TEST(WindowsGdiplus, RunsWhileTheKitUsesItAndStopsWithTheLastUser) {
    EXPECT_EQ(gdiplusUsers(), 0);
    {
        CDrawContext first(4, 4);
        auto* second = new CDrawContext(2, 2);
        CBitmap bitmap(2, 2);
        bitmap.draw(second, CRect(0, 0, 2, 2));  // caches a GDI+ image of its own
        // Three users: the two contexts and the bitmap with its cached image.
        EXPECT_EQ(gdiplusUsers(), 3);
        delete second;
        EXPECT_EQ(gdiplusUsers(), 2);
        first.setFillColor(CColor{10, 20, 30, 255});
        first.fillRect(CRect(1, 1, 3, 3));
        // 10, 20, 30 are 0x0A, 0x14, 0x1E, under an alpha of 0xFF.
        EXPECT_EQ(first.getPixel(1, 1), 0xFF0A141Eu);
        EXPECT_EQ(first.getPixel(0, 0), 0u);
    }
    EXPECT_EQ(gdiplusUsers(), 0);
}
