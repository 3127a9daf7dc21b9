#include "platform/gui/cbitmap.h"

#include "platform/gui/bitmap_surfaces.h"
#include "platform/os/files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

CBitmap::CBitmap(CCoord w, CCoord h) { resize(w, h); }

CBitmap::~CBitmap() { releaseBitmapSurfaces(cache); }

void CBitmap::resize(CCoord w, CCoord h) {
    if (w <= 0 || h <= 0) w = h = 0;
    width = w;
    height = h;
    data.assign(size_t(w) * size_t(h), 0u);
    version++;
}

bool CBitmap::loadFromFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!os::readFile(path, bytes)) {
        resize(0, 0);
        return false;
    }
    return loadFromMemory(bytes.data(), bytes.size());
}

bool CBitmap::loadFromMemory(const uint8_t* bytes, size_t size) {
    resize(0, 0);
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
    if (!rgba) return false;
    resize(w, h);
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; i++) {
        const stbi_uc* p = rgba + i * 4;
        data[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

uint32_t* CBitmap::pixels() {
    version++;
    return data.data();
}

uint32_t CBitmap::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return data[size_t(y) * size_t(width) + size_t(x)];
}

void CBitmap::setPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    data[size_t(y) * size_t(width) + size_t(x)] = argb;
    version++;
}

void CBitmap::setTransparentColor(const CColor& color) {
    transparentColor = color;
    transparentColorSet = true;
    version++;
}
