#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/cbitmap.h"
#include "platform/os/files.h"
#include "tests/gui/zero_png.h"
#include "tests/os/planted_files.h"

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

std::string tempPath(const char* name) {
    return std::string(::testing::TempDir()) + name;
}

// Writes a 3 x 2 RGBA PNG with known pixels.
std::string writeSmallPng() {
    const uint8_t rgba[] = {
        255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
        10, 20, 30, 128,  0, 0, 0, 0,       255, 255, 255, 255,
    };
    std::string path = tempPath("bitmap_small.png");
    EXPECT_NE(stbi_write_png(path.c_str(), 3, 2, 4, rgba, 3 * 4), 0);
    return path;
}

} // namespace

TEST(Bitmap, LoadsPngAsStraightArgbRowMajor) {
    CBitmap* bitmap = new CBitmap();
    ASSERT_TRUE(bitmap->loadFromFile(writeSmallPng()));
    EXPECT_EQ(bitmap->getWidth(), 3);
    EXPECT_EQ(bitmap->getHeight(), 2);
    struct Case { int x, y; uint32_t argb; } cases[] = {
        {0, 0, 0xFFFF0000u}, {1, 0, 0xFF00FF00u}, {2, 0, 0xFF0000FFu},
        {0, 1, 0x800A141Eu}, {1, 1, 0x00000000u}, {2, 1, 0xFFFFFFFFu},
    };
    for (auto c : cases) {
        EXPECT_EQ(bitmap->getPixel(c.x, c.y), c.argb) << c.x << "," << c.y;
        EXPECT_EQ(bitmap->pixels()[c.y * 3 + c.x], c.argb) << c.x << "," << c.y;
    }
    bitmap->forget();
}

TEST(Bitmap, MissingOrUndecodableFileGivesEmptyBitmap) {
    CBitmap bitmap(4, 4);
    EXPECT_FALSE(bitmap.loadFromFile(tempPath("no_such_image.png")));
    EXPECT_EQ(bitmap.getWidth(), 0);
    EXPECT_EQ(bitmap.getHeight(), 0);

    const char junk[] = "not an image at all";
    std::string path = tempPath("junk.png");
    ASSERT_TRUE(os::writeFileAtomically(path, junk, sizeof junk));
    CBitmap other(4, 4);
    EXPECT_FALSE(other.loadFromFile(path));
    EXPECT_EQ(other.getWidth(), 0);
    EXPECT_EQ(other.getPixel(0, 0), 0u);
}

TEST(Bitmap, EmptyBitmapIsTransparentAndPixelAccessOutsideIsHarmless) {
    CBitmap bitmap(5, 3);
    EXPECT_EQ(bitmap.getWidth(), 5);
    EXPECT_EQ(bitmap.getHeight(), 3);
    EXPECT_EQ(bitmap.getPixel(4, 2), 0u);
    bitmap.setPixel(4, 2, 0xFF123456u);
    EXPECT_EQ(bitmap.getPixel(4, 2), 0xFF123456u);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 3}}) {
        bitmap.setPixel(x, y, 0xFFFFFFFFu);
        EXPECT_EQ(bitmap.getPixel(x, y), 0u);
    }
    CBitmap negative(-2, 7);
    EXPECT_EQ(negative.getWidth(), 0);
    EXPECT_EQ(negative.getHeight(), 0);
}

TEST(Bitmap, KeepsTransparentColourAndNoAlphaFlag) {
    CBitmap bitmap(1, 1);
    EXPECT_FALSE(bitmap.hasTransparentColor());
    bitmap.setTransparentColor(MakeCColor(0, 255, 0, 255));
    bitmap.setNoAlpha(true);
    EXPECT_TRUE(bitmap.hasTransparentColor());
    EXPECT_EQ(bitmap.getTransparentColor(), MakeCColor(0, 255, 0, 255));
    EXPECT_TRUE(bitmap.getNoAlpha());
}

namespace {
struct Counted : CBitmap {
    explicit Counted(bool* gone) : CBitmap(1, 1), gone(gone) {}
    ~Counted() override { *gone = true; }
    bool* gone;
};
} // namespace

TEST(Bitmap, ForgetDeletesAtTheLastReference) {
    bool gone = false;
    CBitmap* bitmap = new Counted(&gone);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->remember();
    bitmap->forget();
    EXPECT_FALSE(gone);
    bitmap->forget();
    EXPECT_TRUE(gone);
}

TEST(Bitmap, AnImageBombIsRefusedWithoutTakingTheHostDown) {
    if (planted::kSanitized) GTEST_SKIP() << "a sanitizer's reserved address space defeats the limit";
    // A PNG of under 2 MB that declares 16000 x 16000 pixels (a gigabyte
    // decoded, twice over while it is copied), opened by a host that has
    // 1.5 GiB of address space.
    const std::string path = tempPath("bomb.png");
    ASSERT_TRUE(zero_png::write(path, 16000, 16000));
    const int status = planted::withAddressSpaceLimit(size_t(3) << 29, [&] {
        CBitmap bitmap(4, 4);
        const bool loaded = bitmap.loadFromFile(path);
        return !loaded && bitmap.getWidth() == 0 && bitmap.getHeight() == 0 ? 0 : 1;
    });
    ASSERT_NE(status, planted::kCannotLimitMemory);
    EXPECT_EQ(status, 0) << "1: the image was taken; " << planted::kEscapedException
                         << ": an exception left the load; above 128: the host died of a signal";
}

TEST(Bitmap, AFifoNamedLikeAnImageIsNotWaitedOn) {
    const std::string path = tempPath("waiting.png");
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const int status = planted::inChild([&] {
        alarm(20);  // a load that waits for a writer ends here
        CBitmap bitmap(4, 4);
        return !bitmap.loadFromFile(path) && bitmap.getWidth() == 0 ? 0 : 1;
    });
    std::remove(path.c_str());
    EXPECT_EQ(status, 0) << (status == 128 + SIGALRM ? "the load waited on the FIFO" : "the FIFO gave an image");
}
