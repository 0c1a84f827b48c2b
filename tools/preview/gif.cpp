// An animated GIF of the frames (giflib), written in frame order as they are
// drawn. A frame with at most 256 colours keeps them exactly; a frame with
// more is reduced by giflib's quantizer.
#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "host/host.h"
#include "standin/encoding.h"
#include "tools/preview/preview.h"

namespace preview {

namespace {

// GifErrorString gives a null pointer for a code it does not know; such a code is shown as its
// number.
std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "error " + std::to_string(code);
}

// The file opened as the PNGs are (fopen): its permissions those a new file
// gets (0666 less the umask), not giflib's 0600.
int createFile(const std::filesystem::path& path) {
#ifdef _WIN32
    // _O_BINARY keeps Windows from turning each 0x0A byte of the image data into CR LF.
    return ::_open(standin::textOf(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(standin::textOf(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
#endif
}

}  // namespace

// A writer that goes out of scope before close() leaves no part file; after close() gif_ is null
// and this does nothing.
GifWriter::~GifWriter() { discard(); }

// Drops an unfinished GIF. The file is closed before it is removed, since Windows does not remove
// a file that is still open. The close error is ignored because the data is thrown away, and a
// second call returns at the null check.
void GifWriter::discard() {
    if (gif_ == nullptr) return;
    int code = 0;
    EGifCloseFile(static_cast<GifFileType*>(gif_), &code);
    gif_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(part_, ec);
}

// Frames go to PATH.part, and close() renames that to PATH, so a reader of PATH does not meet a
// half-written animation. The messages name the final path, which is the one the user gave.
bool GifWriter::open(const std::filesystem::path& path, int delayCentiseconds, std::string& error) {
    path_ = path;
    part_ = path;
    part_ += ".part";
    delay_ = delayCentiseconds;
    int code = 0;
    const int file = createFile(part_);
    if (file < 0) return error = "cannot write " + standin::textOf(path) + ": " + std::strerror(errno), false;
    // From here a successful gif owns the handle, and EGifCloseFile closes it. If giflib refuses
    // the handle, it is still ours to close.
    GifFileType* gif = EGifOpenFileHandle(file, &code);
    if (gif == nullptr) {
#ifdef _WIN32
        ::_close(file);
#else
        ::close(file);
#endif
        return error = "cannot write " + standin::textOf(path) + ": " + gifError(code), false;
    }
    // Stored before the first write, so that discard() or the destructor cleans up when one of the
    // steps below fails.
    gif_ = gif;
    // True selects GIF89a, which the extension blocks need. It is set before the screen descriptor
    // because that call writes the version stamp. The descriptor has no global colour map, as
    // add() gives each image its own.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, 8, 0, nullptr) == GIF_ERROR)
        return error = "cannot write " + standin::textOf(path) + ": " + gifError(gif->Error), false;
    // Loop for ever (the application extension browsers read).
    const char loop[3] = {1, 0, 0};
    // The three data bytes are the sub-block id 1 and a 16-bit little-endian repeat count, where 0
    // means endless.
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return error = "cannot write " + standin::textOf(path) + ": " + gifError(gif->Error), false;
    return true;
}

// Writes one image. The frame must hold kScreenWidth * kScreenHeight pixels, row 0 first, because
// the quantizer and the line loop read that many.
bool GifWriter::add(const Frame& frame, std::string& error) {
    auto* gif = static_cast<GifFileType*>(gif_);
    if (gif == nullptr) return error = "the GIF is not open", false;
    const size_t n = frame.pixels.size();
    std::vector<GifByteType> indexes(n);
    GifColorType colours[256] = {};
    int colourCount = 0;
    std::unordered_map<uint16_t, int> exact;
    // Counting stops at the 257th distinct colour, which is enough to know that the exact palette
    // does not fit.
    for (size_t i = 0; i < n && exact.size() <= 256; ++i) exact.emplace(frame.pixels[i], 0);
    if (exact.size() <= 256) {
        // The palette order is the map's iteration order. That is arbitrary but harmless, since
        // the pixels are translated through the same indexes.
        for (auto& [pixel, index] : exact) {
            index = colourCount++;
            const harness::Rgb888 c = harness::expandRgb565(pixel);
            colours[index] = {c.r, c.g, c.b};
        }
        for (size_t i = 0; i < n; ++i) indexes[i] = GifByteType(exact[frame.pixels[i]]);
    } else {
        const std::vector<uint8_t> rgb = harness::toRgb888(frame.pixels);
        std::vector<GifByteType> r(n), g(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            r[i] = rgb[3 * i];
            g[i] = rgb[3 * i + 1];
            b[i] = rgb[3 * i + 2];
        }
        colourCount = 256;
        // The quantizer takes separate colour planes. It fills both indexes and colours, and sets
        // colourCount to the number of entries it used.
        if (GifQuantizeBuffer(kScreenWidth, kScreenHeight, &colourCount, r.data(), g.data(), b.data(), indexes.data(),
                              colours) == GIF_ERROR)
            return error = "cannot reduce a frame to 256 colours for " + standin::textOf(path_), false;
    }
    // A GIF colour map has a power of two entries: 3 colours give bits 2 and a map of 4, 200 give
    // bits 8 and 256. One colour still gets a map of 2. Unused entries are black, as colours
    // starts zeroed.
    int bits = 1;
    while ((1 << bits) < colourCount) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours);
    if (map == nullptr) return error = "out of memory writing " + standin::textOf(path_), false;
    GraphicsControlBlock control{};
    control.DelayTime = delay_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, kScreenWidth, kScreenHeight, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < kScreenHeight; ++y)
        ok = EGifPutLine(gif, indexes.data() + size_t(y) * kScreenWidth, kScreenWidth) != GIF_ERROR;
    // giflib keeps its own copy of the map, so ours is freed here, before ok is looked at, on
    // success and failure alike.
    GifFreeMapObject(map);
    if (!ok) return error = "cannot write " + standin::textOf(path_) + ": " + gifError(gif->Error), false;
    return true;
}

bool GifWriter::close(std::string& error) {
    auto* gif = static_cast<GifFileType*>(gif_);
    // Cleared first: EGifCloseFile frees the object even when it fails, and the destructor must
    // not close it again.
    gif_ = nullptr;
    int code = 0;
    std::error_code ec;
    if (gif == nullptr || EGifCloseFile(gif, &code) == GIF_ERROR) {
        std::filesystem::remove(part_, ec);
        return error = "cannot write " + standin::textOf(path_) + ": " + gifError(code), false;
    }
    // Renamed after the close, when the trailer and buffered data have been written.
    std::filesystem::rename(part_, path_, ec);
    if (ec) {
        std::error_code ignored;  // ec holds the rename's reason
        std::filesystem::remove(part_, ignored);
        return error = "cannot write " + standin::textOf(path_) + ": " + ec.message(), false;
    }
    return true;
}

}  // namespace preview
