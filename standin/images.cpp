// Image operations and the host's draw.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>

#include "host/limits.h"
#include "standin/encoding.h"
#include "standin/standin.h"

namespace standin {

ImageSlot* slot(ImageHandle image) {
    Host& h = state();
    const auto found = h.images.find(image.id);
    return found != h.images.end() ? found->second.get() : nullptr;
}

uint16_t rgb565(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t screenColour(uint32_t rgb, int32_t brightness) {
    const uint32_t b = uint32_t(std::clamp(brightness, 0, 2 * kNormalBrightness));
    auto channel = [b](uint32_t c) {
        return b <= 100 ? c * b / 100 : c + (255 - c) * (b - 100) / 100;
    };
    const uint32_t r = channel((rgb >> 16) & 0xFF), g = channel((rgb >> 8) & 0xFF), bl = channel(rgb & 0xFF);
    return rgb565((r << 16) | (g << 8) | bl);
}

uint32_t storedPaletteEntry(uint32_t rgb) {
    if (!state().paletteRedLow) return rgb;
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

void buildColours(ImageSlot& image) {
    const int32_t brightness = state().brightness;
    for (size_t i = 0; i < 256; ++i) image.colours[i] = screenColour(storedPaletteEntry(image.palette[i]), brightness);
    image.brightness = brightness;
    ++image.colourBuilds;
}

void setPalette(ImageSlot& image, const uint32_t* palette256) {
    for (size_t i = 0; i < 256; ++i) image.palette[i] = palette256[i] & 0xFFFFFF;
    buildColours(image);
}

void setBrightness(int32_t brightness) { state().brightness = brightness; }

}  // namespace standin

namespace host {

namespace {
constexpr uint8_t kUnclearedIndex = 0xA7;  // what a new pixel buffer holds
}  // namespace

using standin::ImageSlot;
using standin::slot;
using standin::state;

ImageHandle createImage() {
    standin::Host& h = state();
    if (h.failImageCreation) throw std::bad_alloc();
    const uint32_t id = h.nextImageId++;
    auto created = std::make_unique<ImageSlot>();
    created->record.palette = created->palette.data();
    created->record.colours = created->colours.data();
    h.images.emplace(id, std::move(created));
    return ImageHandle{id};
}

void setImageSize(ImageHandle image, int32_t width, int32_t height) {
    ImageSlot* s = slot(image);
    if (s == nullptr) return;
    if (width < 0 || height < 0) width = height = 0;
    // A buffer beyond the largest the plugin makes (the largest map's
    // texture), or beyond the largest this host is set to make, is not made:
    // its allocation fails, and the image keeps what it had.
    size_t area = 0;
    const int64_t largest = std::min(host::kMaxImageBufferPixels, state().largestImageBuffer);
    if (!host::checkedArea(width, height, largest, area)) throw std::bad_alloc();
    // Like the runtime's allocator, the stand-in promises nothing of a new
    // buffer's bytes: it fills them with an index other than 0, so that a
    // texel the plugin leaves unpainted shows.
    s->pixels.assign(area, kUnclearedIndex);
    s->record.width = width;
    s->record.height = height;
    s->record.pixels = s->pixels.empty() ? nullptr : s->pixels.data();
}

bool loadImage(ImageHandle image, const char* path, bool /*firstOption*/, bool secondOption) {
    standin::Host& h = state();
    ImageSlot* s = slot(image);
    if (s == nullptr || path == nullptr) return false;
    standin::IndexedPng png;
    std::string error;
    // The name is opened as given, relative to the game folder unless it is a
    // full path: the plugin finds names through findGraphicFile first.
    const std::string file =
        standin::pathOf(path).is_absolute() ? std::string(path) : standin::joinPath(h.gameFolder, path);
    if (!standin::readIndexedImage(file, png, error)) {
        const std::string diagnostic = std::string("cannot load image \"") + path + "\": " + error;
        h.diagnostics.push_back(diagnostic);
        if (h.printMessages) std::cerr << diagnostic << '\n';
        return false;
    }
    s->pixels = std::move(png.pixels);
    s->record.width = png.width;
    s->record.height = png.height;
    s->record.pixels = s->pixels.empty() ? nullptr : s->pixels.data();
    for (uint32_t& entry : png.palette) entry = standin::storedPaletteEntry(entry & 0xFFFFFF);
    standin::setPalette(*s, png.palette.data());
    s->record.secondOption = secondOption;
    s->name = *h.imageNames.emplace(path).first;
    return true;
}

void destroyImage(ImageHandle image) {
    standin::Host& h = state();
    const auto found = h.images.find(image.id);
    if (found == h.images.end()) return;
    h.destroyed.push_back(image.id);
    h.images.erase(found);
}

void setImagePalette(ImageHandle image, const uint32_t* palette256) {
    ImageSlot* s = slot(image);
    if (s != nullptr && palette256 != nullptr) standin::setPalette(*s, palette256);
}

void setImageMask(ImageHandle image, bool on) {
    if (ImageSlot* s = slot(image)) s->record.maskIndexZero = on;
}

HostImage* image(ImageHandle image) {
    ImageSlot* s = slot(image);
    return s != nullptr ? &s->record : nullptr;
}

void matchScreenBrightness(ImageHandle image) {
    ImageSlot* s = slot(image);
    if (s != nullptr && s->brightness != state().brightness) standin::buildColours(*s);
}

void drawImage(ScreenCanvas* canvas, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
               ImageHandle image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
    standin::Host& h = state();
    ImageSlot* s = slot(image);
    h.draws.push_back({dstX, dstY, dstWidth, dstHeight, image.id, s != nullptr ? s->name : std::string_view(), srcX, srcY,
                       srcWidth, srcHeight});
    if (s == nullptr || canvas == nullptr || canvas->row0 == nullptr) return;
    // Drawn at the screen's brightness, as the runtime draws.
    if (s->brightness != h.brightness) standin::buildColours(*s);
    const HostImage& img = s->record;
    const int64_t sw = srcWidth == -1 ? img.width : srcWidth;
    const int64_t sh = srcHeight == -1 ? img.height : srcHeight;
    if (dstWidth <= 0 || dstHeight <= 0 || sw <= 0 || sh <= 0 || img.pixels == nullptr) return;

    // Only the part of the destination that lies on the canvas is visited.
    const int64_t x0 = std::max<int64_t>(dstX, 0), x1 = std::min<int64_t>(int64_t(dstX) + dstWidth, kScreenWidth);
    const int64_t y0 = std::max<int64_t>(dstY, 0), y1 = std::min<int64_t>(int64_t(dstY) + dstHeight, kScreenHeight);
    // The source column of every destination column, found once for all rows.
    // It never falls as x grows, so the columns that land inside the image
    // are one run, [first, last).
    std::array<int32_t, kScreenWidth> sourceColumn;
    int64_t first = x1, last = x1;
    for (int64_t x = x0; x < x1; ++x) {
        const int64_t sx = srcX + (x - dstX) * sw / dstWidth;
        if (sx < 0 || sx >= img.width) continue;
        sourceColumn[size_t(x)] = int32_t(sx);
        first = std::min(first, x);
        last = x + 1;
    }
    for (int64_t y = y0; y < y1 && first < last; ++y) {
        const int64_t sy = srcY + (y - dstY) * sh / dstHeight;
        if (sy < 0 || sy >= img.height) continue;
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(canvas->row0) + y * canvas->lineSize);
        const uint8_t* source = img.pixels + sy * img.width;
        if (img.maskIndexZero) {
            for (int64_t x = first; x < last; ++x)
                if (const uint8_t index = source[sourceColumn[size_t(x)]]; index != 0) row[x] = img.colours[index];
        } else {
            for (int64_t x = first; x < last; ++x) row[x] = img.colours[source[sourceColumn[size_t(x)]]];
        }
    }
}

}  // namespace host
