// PNG files through libpng, the project's one PNG reader and writer. Reading
// keeps palette indexes exactly (bit depths 1, 2, 4 and 8 are unpacked to one
// byte per pixel) and ignores tRNS: index 0 is the transparent colour by the
// runtime's own rule. Writing encodes in memory, paletted or RGB.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/limits.h"
#include "standin/standin.h"

namespace standin {

namespace {

struct ErrorSink {
    char message[256];
    bool tooLarge;                           // the image is beyond the caps, of this size:
    uint32_t tooLargeWidth, tooLargeHeight;
};

void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message != nullptr ? message : "libpng error");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The decode proper. Holds no C++ objects with destructors across setjmp:
// its buffers are malloc'ed and freed on both paths.
bool decode(std::FILE* file, IndexedPng& image, ErrorSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (png == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        std::free(pixels);
        std::free(rows);
        return false;
    }
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    // The size is checked against the caps below, with its numbers.
    png_set_user_limits(png, uint32_t(host::kMaxDecodedSide), uint32_t(host::kMaxDecodedSide));
    // Only IHDR, PLTE, tRNS, IDAT and IEND are read. Every other chunk
    // (text, profiles, histograms) is skipped unread: libpng would read a
    // known one whole into memory first, so a chunk length of 2 GB in a
    // hundred-byte file would cost 2 GB.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (colourType != PNG_COLOR_TYPE_PALETTE) png_error(png, "not a paletted PNG");
    size_t area = 0;
    if (width > uint32_t(host::kMaxImageSide) || height > uint32_t(host::kMaxImageSide) ||
        !host::checkedArea(width, height, host::kMaxImagePixels, area)) {
        sink.tooLarge = true;
        sink.tooLargeWidth = width;
        sink.tooLargeHeight = height;
        png_error(png, "image too large");
    }

    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) == 0) png_error(png, "no palette");

    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    pixels = static_cast<uint8_t*>(std::calloc(area + 1, 1));
    rows = static_cast<png_bytep*>(std::calloc(size_t(height) + 1, sizeof(png_bytep)));
    if (pixels == nullptr || rows == nullptr) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + size_t(y) * width;
    png_read_image(png, rows);

    image.width = int32_t(width);
    image.height = int32_t(height);
    image.pixels.assign(pixels, pixels + area);
    image.palette.fill(0);
    for (int i = 0; i < entries && i < 256; ++i)
        image.palette[size_t(i)] = (uint32_t(plte[i].red) << 16) | (uint32_t(plte[i].green) << 8) | plte[i].blue;

    png_destroy_read_struct(&png, &info, nullptr);
    std::free(pixels);
    std::free(rows);
    return true;
}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void onFlush(png_structp) {}

// Plain C data only between setjmp and the end: the longjmp skips no destructor.
bool encode(std::vector<uint8_t>& out, int32_t width, int32_t height, int colourType, const uint8_t* data,
            size_t rowBytes, const std::array<uint32_t, 256>* palette, bool fast, ErrorSink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    if (png == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, onWrite, onFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (fast) {
        // Chosen by measurement on the previewer's frames (the example scene,
        // maps of TestGame-2000): no filter at level 2 encodes them in about
        // two thirds of the time of the Sub filter at level 3, the files a
        // tenth smaller. Unfiltered rows keep a repeated tile's bytes
        // repeated, which the match search finds at once.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 2);
    }
    if (palette != nullptr) {
        png_color entries[256];
        for (size_t i = 0; i < 256; ++i) {
            entries[i].red = png_byte((*palette)[i] >> 16);
            entries[i].green = png_byte((*palette)[i] >> 8);
            entries[i].blue = png_byte((*palette)[i]);
        }
        png_set_PLTE(png, info, entries, 256);
    }
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) png_write_row(png, data + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeFile(const std::string& path, int32_t width, int32_t height, const uint8_t* data, size_t rowBytes,
               const std::array<uint32_t, 256>* palette, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "empty image";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!encodePng(width, height, data, rowBytes, palette, false, bytes, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create file " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) error = "cannot write " + path;
    return written && closed;
}

}  // namespace

bool encodePng(int32_t width, int32_t height, const uint8_t* data, size_t rowBytes,
               const std::array<uint32_t, 256>* palette, bool fast, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    ErrorSink sink{};
    if (encode(bytes, width, height, palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, data, rowBytes,
               palette, fast, sink))
        return true;
    error = sink.message;
    return false;
}

std::string imageTooLarge(int64_t width, int64_t height) {
    return "the image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, larger than a graphic can be (at most " + std::to_string(host::kMaxImageSide) +
           " pixels a side and " + std::to_string(host::kMaxImagePixels) + " pixels, 8000 x 8000)";
}

bool readIndexedPng(const std::string& path, IndexedPng& image, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "file not found: " + path;
        return false;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        error = "not a PNG file: " + path;
        return false;
    }
    ErrorSink sink{};
    IndexedPng decoded;
    const bool ok = decode(file, decoded, sink);
    std::fclose(file);
    if (!ok) {
        error = (sink.tooLarge ? imageTooLarge(sink.tooLargeWidth, sink.tooLargeHeight)
                                         : std::string(sink.message)) +
                ": " + path;
        return false;
    }
    image = std::move(decoded);
    return true;
}

bool writeIndexedPng(const std::string& path, const IndexedPng& image, std::string& error) {
    if (image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        error = "pixel count does not match the size";
        return false;
    }
    return writeFile(path, image.width, image.height, image.pixels.data(), size_t(image.width), &image.palette, error);
}

bool writeRgbPng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                 std::string& error) {
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
        error = "pixel count does not match the size";
        return false;
    }
    return writeFile(path, width, height, rgb.data(), size_t(width) * 3, nullptr, error);
}

}  // namespace standin
