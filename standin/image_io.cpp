// BMP and XYZ graphics, the runtime's two formats besides PNG, read into the
// indexed image the PNG reader gives (palette indexes exactly as stored), and
// a graphic of any of the three formats told by its first bytes. Nothing in a
// file is trusted: every size and offset is checked against the bytes that
// are there before it is used.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/limits.h"
#include "standin/standin.h"

namespace standin {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kXyzMagic[4] = {'X', 'Y', 'Z', '1'};
constexpr size_t kXyzHeader = 8;
constexpr size_t kXyzPalette = 768;

uint32_t u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }
int32_t s32(const uint8_t* p) {
    const uint32_t v = u32(p);
    int32_t s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool refuse(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// Run-length coded pixels (BI_RLE8, BI_RLE4) from `at`, into `pixels` (top
// row first, already cleared: what the code skips stays index 0). Pairs of
// bytes: a count and a value (the value repeated, or for 4 bits its two
// nibbles in turn), or 0 and a code: 0 the end of a row, 1 the end of the
// image, 2 a move right and up by the next two bytes, 3 to 255 that many
// pixels as written (padded to an even number of bytes). Rows go bottom row
// first. Pixels outside the image are dropped; every step reads at least two
// bytes, so the loop ends with the data.
bool decodeRunLengths(const uint8_t* data, size_t size, uint64_t at, uint32_t bits, int64_t width, int64_t height,
                      std::vector<uint8_t>& pixels, std::string& error) {
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](uint8_t index) {
        if (x < width && y < height) pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)] = index;
        ++x;
    };
    while (at + 2 <= size && y < height) {
        const uint32_t count = data[at], value = data[at + 1];
        at += 2;
        const int64_t start = x;
        if (count > 0) {
            for (uint32_t i = 0; i < count && x < width; ++i)
                put(uint8_t(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15)));
            x = std::max(x, std::min<int64_t>(start + count, width));  // a run past the row's end is cut there
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > size) break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            const uint64_t bytes = bits == 8 ? value : (value + 1) / 2;
            if (at + bytes > size) return refuse(error, "the BMP pixels are cut short");
            for (uint32_t i = 0; i < value && x < width; ++i) {
                const uint8_t b = data[at + (bits == 8 ? i : i / 2)];
                put(uint8_t(bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 15)));
            }
            x = std::max(x, std::min<int64_t>(start + value, width));
            at += bytes + (bytes & 1);
        }
    }
    // Data that ends without the end code leaves the rest of the image at 0,
    // as most readers have it.
    return true;
}

}  // namespace

// BITMAPFILEHEADER (14 bytes: "BM", file size, two reserved words, offset of
// the pixels), then an information header: 12 bytes (OS/2: 16-bit sizes,
// 3-byte palette entries) or 40 bytes and more (Windows: signed 32-bit sizes,
// a negative height for rows top row first, 4-byte palette entries B G R 0).
// Rows are padded to 4 bytes and stored bottom row first; or run-length coded
// (8 or 4 bits per pixel), bottom row first.
bool decodeIndexedBmp(const uint8_t* data, size_t size, IndexedPng& image, std::string& error) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return refuse(error, "not a BMP file");
    const uint64_t pixelsAt = u32(data + 10);
    const uint64_t headerSize = u32(data + 14);
    int64_t width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = 0;
    uint64_t colours = 0, entrySize = 4;
    if (headerSize == 12) {
        width = u16(data + 18);
        height = u16(data + 20);
        planes = u16(data + 22);
        bits = u16(data + 24);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 4096) {
        if (size < 14 + 40) return refuse(error, "the BMP header is cut short");
        width = s32(data + 18);
        height = s32(data + 22);
        planes = u16(data + 26);
        bits = u16(data + 28);
        compression = u32(data + 30);
        colours = u32(data + 46);
    } else {
        return refuse(error, "not a BMP header this reader knows (" + std::to_string(headerSize) + " bytes)");
    }
    if (14 + headerSize > size) return refuse(error, "the BMP header is cut short");
    if (planes != 1) return refuse(error, "a BMP of " + std::to_string(planes) + " planes");
    if (bits != 1 && bits != 4 && bits != 8)
        return refuse(error, "not a paletted BMP (" + std::to_string(bits) +
                                 " bits per pixel); the runtime reads only 256-colour graphics: save it with a "
                                 "256-colour palette");
    constexpr uint32_t kRle8 = 1, kRle4 = 2;
    const bool runLengths = (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4);
    if (compression != 0 && !runLengths)
        return refuse(error, "a compressed BMP (method " + std::to_string(compression) + "); save it uncompressed");
    const bool topRowFirst = height < 0;
    if (topRowFirst && runLengths) return refuse(error, "a run-length coded BMP stored top row first");
    if (topRowFirst) height = -height;
    if (width <= 0 || height <= 0) return refuse(error, "empty image");
    size_t area = 0;
    if (width > host::kMaxDecodedSide || height > host::kMaxDecodedSide ||
        !host::checkedArea(width, height, host::kMaxImageBufferPixels, area))
        return refuse(error, "image too large");

    const uint64_t indexable = uint64_t(1) << bits;
    uint64_t entries = colours == 0 || colours > indexable ? indexable : colours;
    const uint64_t paletteAt = 14 + headerSize;
    // A palette shorter than its count says ends where the pixels start.
    if (pixelsAt >= paletteAt) entries = std::min(entries, (pixelsAt - paletteAt) / entrySize);
    if (paletteAt + entries * entrySize > size) return refuse(error, "the BMP palette is cut short");

    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t lastRowBytes = (uint64_t(width) * bits + 7) / 8;  // the last row's padding may be left out
    if (pixelsAt > size || (!runLengths && (uint64_t(height) - 1) * rowBytes + lastRowBytes > size - pixelsAt))
        return refuse(error, "the BMP pixels are cut short");

    IndexedPng read;
    read.width = int32_t(width);
    read.height = int32_t(height);
    read.pixels.resize(area);
    for (uint64_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + paletteAt + i * entrySize;
        read.palette[size_t(i)] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    if (runLengths) {
        if (!decodeRunLengths(data, size, pixelsAt, bits, width, height, read.pixels, error)) return false;
        image = std::move(read);
        return true;
    }
    const uint32_t perByte = 8 / bits, mask = (1u << bits) - 1;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + pixelsAt + uint64_t(topRowFirst ? y : height - 1 - y) * rowBytes;
        uint8_t* out = read.pixels.data() + size_t(y) * size_t(width);
        if (bits == 8) {
            std::memcpy(out, row, size_t(width));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t byte = row[x / perByte];
            const uint32_t shift = 8 - bits * (uint32_t(x % perByte) + 1);
            out[x] = uint8_t((byte >> shift) & mask);
        }
    }
    image = std::move(read);
    return true;
}

// "XYZ1", width and height as 16-bit little-endian numbers, then one zlib
// stream holding the 256-colour palette (R G B each) and the indexes, one
// byte per pixel, top row first. Only the bytes the image needs are inflated.
bool decodeXyz(const uint8_t* data, size_t size, IndexedPng& image, std::string& error) {
    if (size < kXyzHeader || std::memcmp(data, kXyzMagic, sizeof kXyzMagic) != 0) return refuse(error, "not an XYZ file");
    const uint32_t width = u16(data + 4), height = u16(data + 6);
    if (width == 0 || height == 0) return refuse(error, "empty image");
    size_t area = 0;
    if (!host::checkedArea(width, height, host::kMaxImageBufferPixels, area)) return refuse(error, "image too large");
    std::vector<uint8_t> unpacked(kXyzPalette + area);

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return refuse(error, "out of memory");
    const uint8_t* in = data + kXyzHeader;
    size_t inLeft = size - kXyzHeader;
    stream.next_out = unpacked.data();
    size_t outLeft = unpacked.size();
    constexpr size_t kPiece = std::numeric_limits<uInt>::max();
    int status = Z_OK;
    while (outLeft > 0) {
        if (stream.avail_in == 0) {
            stream.next_in = const_cast<Bytef*>(in);
            stream.avail_in = uInt(std::min(inLeft, kPiece));
            in += stream.avail_in;
            inLeft -= stream.avail_in;
        }
        stream.avail_out = uInt(std::min(outLeft, kPiece));
        const uInt before = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        outLeft -= before - stream.avail_out;
        if (status != Z_OK) break;
    }
    const std::string message = stream.msg != nullptr ? stream.msg : "";
    inflateEnd(&stream);
    if (outLeft > 0) {
        if (status == Z_STREAM_END || status == Z_BUF_ERROR) return refuse(error, "the XYZ data is cut short");
        return refuse(error, "the XYZ data is damaged" + (message.empty() ? std::string() : " (" + message + ")"));
    }

    IndexedPng read;
    read.width = int32_t(width);
    read.height = int32_t(height);
    for (size_t i = 0; i < 256; ++i)
        read.palette[i] = uint32_t(unpacked[3 * i]) << 16 | uint32_t(unpacked[3 * i + 1]) << 8 | unpacked[3 * i + 2];
    read.pixels.assign(unpacked.begin() + kXyzPalette, unpacked.end());
    image = std::move(read);
    return true;
}

bool encodeIndexedBmp(const IndexedPng& image, std::vector<uint8_t>& bytes) {
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height))
        return false;
    const uint64_t rowBytes = (uint64_t(image.width) + 3) / 4 * 4;
    const uint64_t pixelsAt = 14 + 40 + 256 * 4;
    const uint64_t total = pixelsAt + rowBytes * uint64_t(image.height);
    if (total > 0xFFFFFFFFu) return false;
    bytes.clear();
    bytes.reserve(size_t(total));
    bytes.push_back('B');
    bytes.push_back('M');
    put32(bytes, uint32_t(total));
    put32(bytes, 0);
    put32(bytes, uint32_t(pixelsAt));
    put32(bytes, 40);
    put32(bytes, uint32_t(image.width));
    put32(bytes, uint32_t(image.height));  // bottom row first
    put16(bytes, 1);
    put16(bytes, 8);
    put32(bytes, 0);                        // uncompressed
    put32(bytes, uint32_t(rowBytes * uint64_t(image.height)));
    put32(bytes, 2835);                     // 72 dots per inch
    put32(bytes, 2835);
    put32(bytes, 256);
    put32(bytes, 0);
    for (const uint32_t c : image.palette) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
        bytes.push_back(uint8_t(c >> 16));
        bytes.push_back(0);
    }
    for (int32_t y = image.height - 1; y >= 0; --y) {
        const auto row = image.pixels.begin() + ptrdiff_t(size_t(y) * size_t(image.width));
        bytes.insert(bytes.end(), row, row + image.width);
        bytes.resize(bytes.size() + size_t(rowBytes - uint64_t(image.width)), 0);
    }
    return true;
}

bool encodeXyz(const IndexedPng& image, std::vector<uint8_t>& bytes) {
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return false;
    std::vector<uint8_t> plain;
    plain.reserve(kXyzPalette + image.pixels.size());
    for (const uint32_t c : image.palette) {
        plain.push_back(uint8_t(c >> 16));
        plain.push_back(uint8_t(c >> 8));
        plain.push_back(uint8_t(c));
    }
    plain.insert(plain.end(), image.pixels.begin(), image.pixels.end());
    uLongf packedSize = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), Z_BEST_COMPRESSION) != Z_OK) return false;
    bytes.assign(kXyzMagic, kXyzMagic + sizeof kXyzMagic);
    put16(bytes, uint32_t(image.width));
    put16(bytes, uint32_t(image.height));
    bytes.insert(bytes.end(), packed.begin(), packed.begin() + ptrdiff_t(packedSize));
    return true;
}

bool readIndexedImage(const std::string& path, IndexedPng& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, size_t(host::kMaxGraphicFileBytes))) return refuse(error, "file not found: " + path);
    const size_t n = bytes.size();
    if (n >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
        return readIndexedPng(path, image, error);
    bool ok = false;
    if (n >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        ok = decodeIndexedBmp(bytes.data(), n, image, error);
    else if (n >= sizeof kXyzMagic && std::memcmp(bytes.data(), kXyzMagic, sizeof kXyzMagic) == 0)
        ok = decodeXyz(bytes.data(), n, image, error);
    else
        error = "not a PNG, BMP or XYZ file";
    if (!ok) error += ": " + path;
    return ok;
}

std::string chipsetSizeProblem(int32_t width, int32_t height) {
    if (width == host::kChipsetWidth && height == host::kChipsetHeight) return {};
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; a chipset is " +
           std::to_string(host::kChipsetWidth) + " x " + std::to_string(host::kChipsetHeight) +
           " (30 x 16 tiles of 16 x 16), and the floor is black where a tile lies outside it";
}

}  // namespace standin
