// Writing the frames of a long run as they are drawn: PNG encoding (with the
// stand-in's libpng writer, standin/png_io.cpp) on worker threads, a bounded
// queue so that memory stays flat, every file written beside its place and
// renamed into it.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/host.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "harness/harness.h"

namespace harness {

bool encodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb, std::vector<uint8_t>& bytes,
               std::string& error) {
    // The signs are tested before the casts, since a negative int32_t would turn into a huge
    // size_t. Three bytes a pixel: a 2 by 2 picture needs exactly 12.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3)
        return error = "pixel count does not match the size", false;
    // Screens of flat tiles compress well unfiltered at a low level, several
    // times faster than the default filter search (standin::encodePng's `fast`).
    std::string why;
    if (!standin::encodePng(width, height, rgb.data(), size_t(width) * 3, nullptr, true, bytes, why))
        return error = "PNG encoding failed: " + why, false;
    return true;
}

// Writes to path plus ".part" and renames only once the data is written and closed, so a failed
// write leaves an earlier file at path as it was.
bool writeFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::path part = path;
    part += ".part";
    std::FILE* file = std::fopen(standin::textOf(part).c_str(), "wb");
    if (file == nullptr) return error = "cannot write " + standin::textOf(path) + ": " + std::strerror(errno), false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved at once, because fclose may overwrite errno.
    const int writeErrno = errno;
    // fclose writes out what stdio still buffers, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    const int closeErrno = errno;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(part, ec);
        return error = "cannot write " + standin::textOf(path) + ": " + std::strerror(written ? closeErrno : writeErrno), false;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::error_code ignored;  // ec holds the rename's reason
        std::filesystem::remove(part, ignored);
        return error = "cannot write " + standin::textOf(path) + ": " + ec.message(), false;
    }
    return true;
}

// Closes file in every case. The reason reported is the earliest failure: the caller's
// earlierErrno, then the flush, then the close.
bool closeWritten(std::FILE* file, int earlierErrno, const std::filesystem::path& named, std::string& error) {
    // Cleared so that a stale value is not reported as the cause; a failure that leaves it 0 gets
    // the general wording below.
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    const int flushErrno = errno;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    const int closeErrno = errno;
    if (earlierErrno == 0 && flushed && closed) return true;
    const int reason = earlierErrno != 0 ? earlierErrno : !flushed ? flushErrno : closeErrno;
    error = "cannot write " + named.string() + ": " + (reason != 0 ? std::strerror(reason) : "the file is not whole");
    return false;
}

bool PartFile::open(const std::filesystem::path& path, std::string& error) {
    discard();
    path_ = path;
    part_ = path;
    part_ += ".part";
    errno_ = 0;
    file_ = std::fopen(part_.string().c_str(), "wb");
    if (file_ == nullptr) return error = "cannot write " + path.string() + ": " + std::strerror(errno), false;
    return true;
}

// Appends line and a newline. A failure is only remembered in errno_, after which further lines
// are dropped; finish() reports it.
void PartFile::add(std::string_view line) {
    if (file_ == nullptr || errno_ != 0) return;
    errno = 0;
    // EIO stands in when stdio sets no errno, since 0 in errno_ means no failure so far.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF)
        errno_ = errno != 0 ? errno : EIO;
}

bool PartFile::finish(std::string& error) {
    if (file_ == nullptr) return error = "cannot write " + path_.string() + ": it is not open", false;
    std::FILE* file = file_;
    // Cleared first because closeWritten closes the handle whatever happens; a later discard()
    // must not close it again.
    file_ = nullptr;
    std::error_code ec;
    if (!closeWritten(file, errno_, path_, error)) {
        std::filesystem::remove(part_, ec);
        return false;
    }
    std::filesystem::rename(part_, path_, ec);
    if (ec) {
        std::error_code ignored;  // ec holds the rename's reason
        std::filesystem::remove(part_, ignored);
        return error = "cannot write " + path_.string() + ": " + ec.message(), false;
    }
    return true;
}

// Does nothing once finish() has run, as file_ is then null.
void PartFile::discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(part_, ec);
}

bool frameToPngBytes(const Frame& frame, std::vector<uint8_t>& bytes, std::string& error) {
    return encodePng(kScreenWidth, kScreenHeight, toRgb888(frame.pixels), bytes, error);
}

// ---------------------------------------------------------------- FrameWriter

FrameWriter::FrameWriter(const std::filesystem::path& folder, bool raw, unsigned threads)
    : folder_(folder), raw_(raw), capacity_(size_t(std::max(1u, threads)) * 2) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i) workers_.emplace_back([this] { work(); });
}

FrameWriter::~FrameWriter() { finish(); }

// Blocks while the queue is full, which is what bounds memory: 4 threads allow 8 waiting frames,
// besides those the workers hold. Returns false once any frame has failed.
bool FrameWriter::add(size_t number, Frame frame) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return jobs_.size() < capacity_ || !error_.empty(); });
    if (!error_.empty()) return false;
    jobs_.push_back({number, std::move(frame)});
    ready_.notify_one();
    return true;
}

// Lets the workers empty the queue, then joins them. A second call, such as the destructor's,
// finds workers_ empty and just returns the same result.
bool FrameWriter::finish() {
    {
        // Set under the lock so that a worker cannot test closing_, miss the notification and then
        // sleep for good.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    return error_.empty();
}

std::string FrameWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

size_t FrameWriter::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void FrameWriter::work() {
    std::vector<uint8_t> bytes;
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return !jobs_.empty() || closing_; });
            // Closing alone does not end a worker while jobs remain; an error does.
            if (jobs_.empty() || !error_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        space_.notify_one();
        std::string why;
        // Frame numbers count from 1 and file names from 0, so frame 1 gets frameName(0, "png").
        bool ok = frameToPngBytes(job.frame, bytes, why) &&
                  writeFileReplacing(folder_ / frameName(job.number - 1, "png"), bytes, why);
        // A frame counts as written only when both its files succeeded.
        if (ok && raw_) ok = writeFrameRaw(folder_ / frameName(job.number - 1, "rgb565"), job.frame, why);
        std::lock_guard lock(mutex_);
        if (ok) ++written_;
        // Only the first error is kept. Dropping the queue and waking every waiter lets a blocked
        // add() return false.
        if (!ok && error_.empty()) {
            error_ = why;
            jobs_.clear();
            space_.notify_all();
        }
    }
}

}  // namespace harness
