// Graphics as the runtime finds and reads them: the game folder, then the RTP
// folders, by the name as written and then with each extension; BMP and XYZ
// files read with their palette indexes exactly; and the tools on a game
// whose graphics are in the RTP, or nowhere.
#include <cstdlib>
#include <fstream>
#include <random>

#include "plugin/exports.h"
#include "core/state.h"
#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runProgram;
using testing_support::ToolRun;
using testing_support::writeBytes;

// Draws the pixels and then the palette from the caller's engine, so a fixed seed gives the same
// image on every run and a failure can be repeated. Colours are masked to 24 bits because the
// files carry three colour bytes an entry; a set top byte could not come back from the round trip.
standin::IndexedPng randomImage(std::mt19937& random, int32_t width, int32_t height) {
    standin::IndexedPng image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    for (uint8_t& p : image.pixels) p = uint8_t(random());
    for (uint32_t& c : image.palette) c = random() & 0xFFFFFF;
    return image;
}

// Compares the whole palette, also the entries no pixel uses, so a reader that drops or reorders
// an unused colour is noticed too.
bool same(const standin::IndexedPng& a, const standin::IndexedPng& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels && a.palette == b.palette;
}

// Checks with EXPECT because gtest's ASSERT macros need a function returning void. A failed encode
// is therefore reported, and the caller goes on with whatever the encoder left in the bytes.
std::vector<uint8_t> bmpOf(const standin::IndexedPng& image) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(standin::encodeIndexedBmp(image, bytes));
    return bytes;
}

std::vector<uint8_t> xyzOf(const standin::IndexedPng& image) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(standin::encodeXyz(image, bytes));
    return bytes;
}

// ---------------------------------------------------------------- readers

// The chipset's shape (480 x 256, 256 colours) and odd widths whose rows
// need padding, through the writer and the reader of each format: the same
// indexes and palette back, in any of them.
TEST(GraphicReaders, BmpAndXyzKeepEveryIndexAndColour) {
    std::mt19937 random(7);
    // BMP rows are filled up to a multiple of 4 bytes: widths 480 and 288 need no padding, 1 and
    // 17 need three bytes, 3 and 5 need one and three. XYZ rows have none, so the same sizes also
    // show a reader that mixes up the two layouts.
    for (const auto& [w, h] : {std::pair{480, 256}, {1, 1}, {3, 5}, {17, 2}, {288, 256}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const standin::IndexedPng image = randomImage(random, w, h);
        standin::IndexedPng read;
        std::string error;
        const std::vector<uint8_t> bmp = bmpOf(image), xyz = xyzOf(image);
        ASSERT_TRUE(standin::decodeIndexedBmp(bmp.data(), bmp.size(), read, error)) << error;
        EXPECT_TRUE(same(read, image));
        ASSERT_TRUE(standin::decodeXyz(xyz.data(), xyz.size(), read, error)) << error;
        EXPECT_TRUE(same(read, image));
    }
}

// Hand-made BMPs of the other shapes a paint program writes: top row first,
// 4 and 1 bits per pixel, a short palette, the OS/2 header, run-length coding.
TEST(GraphicReaders, BmpShapes) {
    // Puts a BMP together byte by byte, apart from the project's own encoder, so the reader is
    // held to the format and not to what that encoder happens to write. The rows go in as given:
    // the caller supplies the padding and the row order, and a negative height marks the top row
    // as first.
    auto header = [](uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t colours,
                     uint32_t entrySize, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& rows,
                     uint32_t compression = 0) {
        std::vector<uint8_t> b = {'B', 'M'};
        // Appends the low n bytes of the value, lowest first, as BMP stores its numbers. A height
        // of -2 has gone through uint32_t by then and comes out as FE FF FF FF.
        auto put = [&](uint64_t v, int n) {
            for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
        };
        // The pixels start after the 14-byte file header, the info header and the palette. The
        // first case gives 14 + 40 + 2 * 4 = 62, and with its 8 bytes of rows a file size of 70.
        const uint32_t pixelsAt = 14 + headerSize + uint32_t(palette.size()) * entrySize;
        put(pixelsAt + rows.size(), 4);
        put(0, 4);
        put(pixelsAt, 4);
        put(headerSize, 4);
        // The 12-byte header has 16-bit sizes and ends after the bit depth. It has no place for a
        // compression or a colour count, so those two arguments are not used for it.
        if (headerSize == 12) {
            put(uint32_t(width), 2);
            put(uint32_t(height), 2);
            put(1, 2);
            put(bits, 2);
        } else {
            put(uint32_t(width), 4);
            put(uint32_t(height), 4);
            put(1, 2);
            put(bits, 2);
            put(compression, 4);
            put(rows.size(), 4);
            put(0, 8);
            // A count of 0 stands for the full palette of the bit depth, which is how the 1-bit
            // case, passing 0, still has its two colours.
            put(colours, 4);
            put(0, 4);
            // The fields above end at byte 54, so this changes nothing for a 40-byte header. For
            // the 108-byte one it adds 68 zero bytes, without which the palette would begin inside
            // the header.
            b.resize(14 + headerSize, 0);
        }
        // Writing the number lowest byte first puts blue in front: 0x123456 becomes 56 34 12, then
        // a 0 if entries have four bytes. With three-byte entries that last byte is left out.
        for (const uint32_t c : palette) put(c, int(entrySize));  // B G R (0)
        b.insert(b.end(), rows.begin(), rows.end());
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t width, height;
        std::vector<uint8_t> pixels;  // top row first
        // Only the colours the file holds; the check below wants 0 in the entries after them.
        std::vector<uint32_t> palette;
    };
    // Rows are listed as stored, so for a positive height the bottom row comes first. In the 8-bit
    // runs, 3 7 sets three pixels to 7 and 0 0 ends the bottom row with its fourth pixel still 0.
    // Then 0 3 copies 1 2 3, a filler byte keeps the count even, and 0 1 ends the image. In the
    // 4-bit runs, 5 AB gives 10 11 10 11 10, and 0 2 1 0 moves one pixel right before 1 2 3 are
    // copied. The 1-bit row reads A5 80 from the high bit down.
    const Case cases[] = {
        {"8 bits, top row first", header(40, 3, -2, 8, 2, 4, {0x0000FF, 0x00FF00}, {1, 0, 1, 0, 0, 1, 0, 0}), 3, 2,
         {1, 0, 1, 0, 1, 0}, {0x0000FF, 0x00FF00}},
        {"4 bits, bottom row first", header(40, 3, 2, 4, 1, 4, {0x123456}, {0x12, 0x30, 0, 0, 0xAB, 0xC0, 0, 0}), 3,
         2, {10, 11, 12, 1, 2, 3}, {0x123456}},
        {"1 bit, 108-byte header", header(108, 10, 1, 1, 0, 4, {0, 0xFFFFFF}, {0xA5, 0x80, 0, 0}), 10, 1,
         {1, 0, 1, 0, 0, 1, 0, 1, 1, 0}, {0, 0xFFFFFF}},
        {"OS/2 header, 3-byte entries", header(12, 2, 2, 8, 0, 3, {0x010203, 0x040506}, {7, 8, 0, 0, 5, 6, 0, 0}), 2,
         2, {5, 6, 7, 8}, {0x010203, 0x040506}},
        {"index past the palette kept", header(40, 1, 1, 8, 1, 4, {0x0A0B0C}, {200, 0, 0, 0}), 1, 1, {200},
         {0x0A0B0C}},
        {"8-bit runs: a run, a row end, pixels as written (padded), the end",
         header(40, 4, 2, 8, 1, 4, {0x0A0B0C}, {3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}, 1), 4, 2, {1, 2, 3, 0, 7, 7, 7, 0},
         {0x0A0B0C}},
        {"4-bit runs: nibbles in turn, a move right, pixels as written",
         header(40, 5, 2, 4, 1, 4, {0x0A0B0C}, {5, 0xAB, 0, 0, 0, 2, 1, 0, 0, 3, 0x12, 0x30, 0, 1}, 2), 5, 2,
         {0, 1, 2, 3, 0, 10, 11, 10, 11, 10}, {0x0A0B0C}},
        {"a run past the row's end and a move past the top are dropped",
         header(40, 2, 2, 8, 1, 4, {0x0A0B0C}, {5, 9, 0, 2, 0, 9, 4, 4, 0, 1}, 1), 2, 2, {0, 0, 9, 9}, {0x0A0B0C}},
        {"runs that stop without the end code", header(40, 3, 1, 8, 1, 4, {0x0A0B0C}, {1, 5, 7}, 1), 3, 1, {5, 0, 0},
         {0x0A0B0C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin::IndexedPng read;
        std::string error;
        ASSERT_TRUE(standin::decodeIndexedBmp(c.file.data(), c.file.size(), read, error)) << error;
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.pixels, c.pixels);
        // Goes through all 256 entries, since a short palette has to leave the rest at 0 and not
        // at leftover values. The pixel indexes are not limited by it: index 200 with one colour
        // stays 200.
        for (size_t i = 0; i < 256; ++i) EXPECT_EQ(read.palette[i], i < c.palette.size() ? c.palette[i] : 0u) << i;
    }
}

// Every file cut short at every length (each cut copied into a buffer of
// its own size, so that the sanitizers catch a read past it): refused with a
// reason, or, when every byte the image needs is there (the last row's
// padding, the stream's checksum), read exactly. Then files that lie about
// their sizes: refused with a reason.
TEST(GraphicReaders, DamagedFilesAreRefusedWithAReason) {
    std::mt19937 random(3);
    // A width of 13 makes every BMP row 16 bytes long, 3 of them padding, so the last cuts fall
    // into padding that no pixel needs.
    const standin::IndexedPng image = randomImage(random, 13, 7);
    const std::vector<uint8_t> bmp = bmpOf(image), xyz = xyzOf(image);
    for (const bool isXyz : {false, true}) {
        const std::vector<uint8_t>& whole = isXyz ? xyz : bmp;
        size_t refused = 0;
        // Starts with an empty file and stops one byte short of the whole, so each length tried is
        // a real cut.
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE((isXyz ? "XYZ cut to " : "BMP cut to ") + std::to_string(n));
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(n));
            standin::IndexedPng read;
            std::string error;
            const bool ok = isXyz ? standin::decodeXyz(cut.data(), cut.size(), read, error)
                                  : standin::decodeIndexedBmp(cut.data(), cut.size(), read, error);
            if (ok) {
                // A cut file may be accepted only if nothing of the image is lost, so acceptance
                // alone is not enough: all pixels and colours must match.
                EXPECT_TRUE(same(read, image));
            } else {
                EXPECT_FALSE(error.empty());
                ++refused;
            }
        }
        // Only the last row's padding (3 bytes) or the checksum (4 bytes) may go missing.
        EXPECT_GE(refused, whole.size() - (isXyz ? 4 : 3));
    }
    // Takes the bytes by value, so the intact file stays as it was for the next case, and calls
    // can be nested to change two fields. It overwrites in place and never grows the file: the
    // offset plus the new values must lie within it.
    auto changed = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + ptrdiff_t(at));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool xyz;
        // A part of the expected message, not the whole of it, so the wording around it may
        // change.
        const char* reason;
    };
    // In the BMP, the offsets are 10 for the start of the pixels, 14 header size, 18 width, 22
    // height, 26 planes, 28 bits and 30 compression; in the XYZ file, 4 is the width, 6 the height
    // and 8 the start of the packed stream. Numbers are lowest byte first: 88 13 is 5000, and F9
    // FF FF FF is -7, the same 7 rows from the top. The case with 0, 200 writes over the first
    // pixels and announces 200 literal pixels where only 110 bytes follow. Width 14 asks for 7
    // more pixels than the stream unpacks to.
    const Case cases[] = {
        {"24 bits per pixel", changed(bmp, 28, {24, 0}), false, "not a paletted BMP"},
        {"bit fields", changed(bmp, 30, {3}), false, "compressed"},
        {"4-bit runs in an 8-bit BMP", changed(bmp, 30, {2}), false, "compressed"},
        {"runs top row first", changed(changed(bmp, 30, {1}), 22, {0xF9, 0xFF, 0xFF, 0xFF}), false, "top row first"},
        {"pixels as written cut short", changed(changed(bmp, 30, {1}), 14 + 40 + 1024, {0, 200}), false, "cut short"},
        {"pixels past the end", changed(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F}), false, "cut short"},
        {"height of -2^31", changed(bmp, 22, {0, 0, 0, 0x80}), false, "too large"},
        {"height 0", changed(bmp, 22, {0, 0, 0, 0}), false, "empty image"},
        {"width 2^30", changed(bmp, 18, {0, 0, 0, 0x40}), false, "too large"},
        {"header of 5000 bytes", changed(bmp, 14, {0x88, 0x13, 0, 0}), false, "header"},
        {"two planes", changed(bmp, 26, {2}), false, "planes"},
        {"width 0", changed(xyz, 4, {0, 0}), true, "empty image"},
        {"65535 x 65535", changed(xyz, 4, {0xFF, 0xFF, 0xFF, 0xFF}), true, "too large"},
        {"a wider image than the data holds", changed(xyz, 4, {14}), true, "cut short"},
        {"damaged stream", changed(xyz, 8, {0xFF, 0xFF}), true, "damaged"},
        {"wrong magic", changed(xyz, 3, {'2'}), true, "not an XYZ file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standin::IndexedPng read;
        std::string error;
        const bool ok = c.xyz ? standin::decodeXyz(c.file.data(), c.file.size(), read, error)
                              : standin::decodeIndexedBmp(c.file.data(), c.file.size(), read, error);
        EXPECT_FALSE(ok);
        // The reason is checked as well as the refusal, because a file turned down by some other
        // check would otherwise pass for the case named here.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The format is told by the first bytes, as the runtime reads a graphic
// whatever its name says.
TEST(GraphicReaders, AnyFormatUnderAnyName) {
    const fs::path folder = testing_support::newTempFolder("quillory-formats-");
    std::mt19937 random(11);
    const standin::IndexedPng image = randomImage(random, 24, 32);
    // Each file gets the extension of another format, so a reader that went by the name would fail
    // on all three.
    writeBytes(folder / "a.png", bmpOf(image));
    writeBytes(folder / "b.bmp", xyzOf(image));
    testing_support::writePng(folder / "c.xyz", image);
    // Six bytes of a GIF signature under a .png name: the message has to come from the content,
    // and it lists the formats that are read.
    writeBytes(folder / "d.png", {'G', 'I', 'F', '8', '9', 'a'});
    for (const char* name : {"a.png", "b.bmp", "c.xyz"}) {
        standin::IndexedPng read;
        std::string error;
        ASSERT_TRUE(standin::readIndexedImage((folder / name).string(), read, error)) << name << ": " << error;
        EXPECT_TRUE(same(read, image)) << name;
    }
    standin::IndexedPng read;
    std::string error;
    EXPECT_FALSE(standin::readIndexedImage((folder / "d.png").string(), read, error));
    EXPECT_NE(error.find("not a PNG, BMP or XYZ file"), std::string::npos) << error;
    // A file that is not there is a plain false as well, not a crash or an exception.
    EXPECT_FALSE(standin::readIndexedImage((folder / "none.png").string(), read, error));
    fs::remove_all(folder);
}

// ---------------------------------------------------------------- lookup

class GraphicLookup : public testing_support::PluginTest {
protected:
    // Only paths at first; a test that wants an RTP folder to exist puts files into it.
    fs::path rtp1, rtp2;
    void SetUp() override {
        PluginTest::SetUp();
        rtp1 = folder / "rtp-one";
        rtp2 = folder / "rtp-two";
    }
    void TearDown() override {
        standin::state().rtpFolders.clear();
        PluginTest::TearDown();
    }
    // One byte is enough, since these files are only looked for by name and never decoded.
    void touch(const fs::path& path) { writeBytes(path, {1}); }
};

TEST_F(GraphicLookup, GameFolderFirstThenTheRtpInOrderNameAsWrittenFirst) {
    const fs::path game = folder / "game";
    // Both.bmp here against Both.png in the RTP: the folder order has to win over the extension
    // order, or the RTP's .png would be found first.
    touch(game / "ChipSet" / "Both.bmp");
    touch(rtp1 / "ChipSet" / "Both.png");
    touch(rtp1 / "ChipSet" / "Rtp.xyz");
    touch(rtp2 / "ChipSet" / "Rtp.png");
    touch(rtp2 / "ChipSet" / "Second.png");
    touch(game / "CharSet" / "Plain");
    touch(game / "CharSet" / "Plain.png");
    touch(game / "CharSet" / "Order.xyz");
    touch(game / "CharSet" / "Order.bmp");
    // There is no Order.png, so the name Order falls through to Order.bmp, while the name
    // Order.png is not found as written and gets a second extension. An extension is added to the
    // name, never put in place of the one it has.
    touch(game / "CharSet" / "Order.png.png");
    touch(rtp1 / "charset" / "lower.PNG");
    // A folder called Sky matches the name as written. The search has to pass over it and go on to
    // the RTP's Sky.png.
    fs::create_directories(game / "Panorama" / "Sky");
    touch(rtp1 / "Panorama" / "Sky.png");
    const std::vector<standin::RtpFolder> rtp = {{rtp1.string(), "--rtp"}, {rtp2.string(), "--rtp"}};
    struct Case {
        const char* name;
        const char* folder;  // "game", "rtp-one", "rtp-two"; nullptr: not found
        const char* relative;
    };
    const Case cases[] = {
        {"ChipSet/Both", "game", "ChipSet/Both.bmp"},        // the game folder before the RTP
        {"ChipSet/Rtp", "rtp-one", "ChipSet/Rtp.xyz"},       // the first RTP folder before the second
        {"ChipSet/Second", "rtp-two", "ChipSet/Second.png"},
        {"CharSet/Plain", "game", "CharSet/Plain"},          // the name as written first
        {"CharSet/Order", "game", "CharSet/Order.bmp"},      // .png, then .bmp, then .xyz
        {"CharSet/Order.png", "game", "CharSet/Order.png.png"},
        {"CHARSET\\Lower", "rtp-one", "charset/lower.PNG"},  // letter case and separators, in the RTP too
        {"Panorama/Sky", "rtp-one", "Panorama/Sky.png"},     // a folder of that name is no graphic
        {"ChipSet/None", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<standin::GraphicFile> found = standin::findGraphic(game.string(), rtp, c.name);
        ASSERT_EQ(found.has_value(), c.folder != nullptr);
        // The cases not found have null pointers for the folder and the relative name, so they
        // must not reach the comparisons below.
        if (!found) continue;
        EXPECT_EQ(fs::path(found->folder).filename().string(), c.folder);
        // The relative name is spelled as on the disk, not as asked for: CHARSET\Lower comes back
        // as charset/lower.PNG.
        EXPECT_EQ(found->relative, c.relative);
        EXPECT_EQ(found->rtp, std::string(c.folder) != "game");
    }
}

// The host hands the plugin a game folder's graphic by its name there (the
// draw records keep showing that) and an RTP graphic by its full path; the
// plugin draws a floor from a BMP chipset of the RTP exactly as from the same
// chipset as a PNG in the game folder.
TEST_F(GraphicLookup, ChipsetInTheRtpPaintsTheSameTexture) {
    const standin::IndexedPng chipset = testing_support::syntheticImage(480, 256);
    std::vector<uint8_t> painted[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "game folder" : "RTP");
        // Takes the first round's PNG away before the second. The game folder is searched first,
        // so with the PNG still there the RTP's BMP would never be used.
        fs::remove_all(folder / "ChipSet");
        if (i == 0) {
            testing_support::writePng(folder / "ChipSet" / "Synth.png", chipset);
        } else {
            writeBytes(rtp1 / "ChipSet" / "Synth.bmp", bmpOf(chipset));
            standin::state().rtpFolders = {{rtp1.string(), "--rtp"}};
        }
        char found[1024];
        ASSERT_TRUE(host::findGraphicFile("ChipSet/Synth", found, sizeof found));
        if (i == 0)
            EXPECT_EQ(std::string(found), "ChipSet/Synth.png");
        else
            EXPECT_EQ(fs::path(found).lexically_normal(), (rtp1 / "ChipSet" / "Synth.bmp").lexically_normal());
        // The map names its chipset without an extension, so the same map serves both rounds and
        // only the lookup decides which file is drawn.
        testing_support::installMap(folder, 1, testing_support::plainMap(4, 3, 5000, 10000), "Synth");
        comment("@load_map_to_texture");
        const HostImage* texture = host::image(quillory::mapTexture.texture);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->pixels, nullptr);
        // Copies the pixels out, because the texture belongs to the host and the calls that follow
        // may change or free it. One byte is taken per pixel, row after row.
        painted[i].assign(texture->pixels, texture->pixels + size_t(texture->width) * size_t(texture->height));
        // The first message is read only if the expectation fails, which is when the list has one.
        EXPECT_TRUE(standin::state().diagnostics.empty()) << standin::state().diagnostics[0];
        onNewGame();
    }
    EXPECT_EQ(painted[0], painted[1]);
    // Two textures left blank would also be equal, so at least one pixel has to differ from 0.
    EXPECT_NE(std::count(painted[0].begin(), painted[0].end(), 0), ptrdiff_t(painted[0].size()));
}

// Where the tools look for the RTP without --rtp, and that --rtp replaces it.
TEST(RtpFolders, OptionThenEnvironmentThenDataFolder) {
    struct Saved {
        const char* name;
        // Empty optional means the variable was not set, which is kept apart from set to an empty
        // text so that the end of the test can restore either.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"RPG2K3_RTP_PATH", "RPG_RTP_PATH", "XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        // Copies the text at once: the pointer from getenv may no longer be valid after the
        // variable is changed below.
        saved.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
    }
    // A null value removes the variable. On Windows _putenv_s does that when it is given an empty
    // text.
    auto set = [](const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
#endif
    };
    // Joins each folder with the source it came from, so one comparison covers the order, the path
    // and the label.
    auto paths = [](const std::vector<std::string>& given) {
        std::vector<std::string> out;
        for (const standin::RtpFolder& f : standin::findRtpFolders(given)) out.push_back(f.source + "=" + f.path);
        return out;
    };
    // Folders given by hand come back as absolute paths, so the expected ones are made absolute
    // from the same working directory.
    const std::string a = fs::absolute("a").string(), b = fs::absolute("b").string();
    // A new, empty folder: rtp/2003 is not in it yet, so the first lookup without given folders
    // must leave the data folder out.
    const fs::path data = testing_support::newTempFolder("quillory-data-");
    set("RPG2K3_RTP_PATH", "/rtp/2k3/");
    set("RPG_RTP_PATH", "/rtp/any");
    set("XDG_DATA_HOME", data.string().c_str());
    set("HOME", (data / "home").string().c_str());
    // All four variables are set here, yet only the given folders come back. The repeated a is
    // dropped, and b/ loses its slash.
    EXPECT_EQ(paths({"a", "b/", "a"}), (std::vector<std::string>{"--rtp=" + a, "--rtp=" + b}));
#ifndef _WIN32
    // The data folder's RTP only once it is there.
    EXPECT_EQ(paths({}), (std::vector<std::string>{"RPG2K3_RTP_PATH=/rtp/2k3", "RPG_RTP_PATH=/rtp/any"}));
    // Both data folders are made at once, so the next two checks differ only in the variables.
    // While XDG_DATA_HOME is set it is used and the one under HOME is not listed; once it is
    // removed, HOME's .local/share takes its place.
    fs::create_directories(data / "rtp" / "2003");
    fs::create_directories(data / "home" / ".local" / "share" / "rtp" / "2003");
    EXPECT_EQ(paths({}), (std::vector<std::string>{"RPG2K3_RTP_PATH=/rtp/2k3", "RPG_RTP_PATH=/rtp/any",
                                                   "XDG_DATA_HOME=" + (data / "rtp" / "2003").string()}));
    set("RPG2K3_RTP_PATH", nullptr);
    set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(paths({}), (std::vector<std::string>{
                             "RPG_RTP_PATH=/rtp/any",
                             "the default data folder=" + (data / "home" / ".local" / "share" / "rtp" / "2003").string()}));
#endif
    fs::remove_all(data);
    // Puts the process's environment back, since later tests in the same program read these
    // variables too.
    for (const Saved& s : saved) set(s.name, s.value ? s.value->c_str() : nullptr);
}

// ---------------------------------------------------------------- tools

// The example game with its graphics moved out: into an RTP folder, as BMP
// and XYZ, or nowhere.
class RtpGame : public testing_support::PluginTest {
protected:
    fs::path game, rtp;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
    void SetUp() override {
        PluginTest::SetUp();
        // The tools inherit the environment: no RTP of the machine's.
        for (const char* name : {"RPG2K3_RTP_PATH", "RPG_RTP_PATH", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            savedEnvironment.push_back({name, v != nullptr ? std::optional<std::string>(v) : std::nullopt});
        }
        setEnvironment("RPG2K3_RTP_PATH", nullptr);
        setEnvironment("RPG_RTP_PATH", nullptr);
        // Points to a folder that is never made. Being set, it also keeps the lookup from falling
        // back to the data folder under HOME, so an RTP installed there cannot slip in.
        setEnvironment("XDG_DATA_HOME", (folder / "data").string().c_str());
        game = folder / "game";
        rtp = folder / "rtp";
        // A failed ASSERT in SetUp skips the test body but still runs TearDown. The environment is
        // saved before this line, so it is restored in that case too.
        ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + game.string() + " 2>/dev/null").c_str()), 0);
        // The map without its events' set-up comments: quick mode then names
        // the map's own panorama, wherever it is found.
        ASSERT_TRUE(testing_support::dropEventCommands(game / "Map0001.lmu"));
    }
    void TearDown() override {
        // A variable that was not set before is removed again, not left as an empty text.
        for (const auto& [name, value] : savedEnvironment) setEnvironment(name.c_str(), value ? value->c_str() : nullptr);
        PluginTest::TearDown();
    }
    static void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr) setenv(name, value, 1); else unsetenv(name);
#endif
    }
    // Moves GAME/FROM.png to RTP/FROM.EXTENSION in that format.
    void moveToRtp(const std::string& from, const std::string& extension) {
        standin::IndexedPng image;
        std::string error;
        ASSERT_TRUE(standin::readIndexedPng((game / (from + ".png")).string(), image, error)) << error;
        std::vector<uint8_t> bytes;
        // Any extension other than .bmp is written as XYZ, so callers should pass only .bmp or
        // .xyz.
        ASSERT_TRUE(extension == ".bmp" ? standin::encodeIndexedBmp(image, bytes) : standin::encodeXyz(image, bytes));
        writeBytes(rtp / (from + extension), bytes);
        // The PNG has to go, as the game folder would otherwise supply it before the RTP is
        // searched.
        fs::remove(game / (from + ".png"));
    }
    // The extra options are joined straight onto the output path, so a text that is not empty must
    // begin with a space.
    ToolRun preview(const fs::path& from, const std::string& more, const fs::path& out) {
        return runProgram(QUILLORY_PREVIEW, from.string() + " --orbit 3 --raw --out " + out.string() + more);
    }
    // Joins the frames preview writes for --orbit 3 into one block for comparing. The count of 3
    // and the names, numbered from 0001, have to follow the options given there; a frame that
    // cannot be read fails the test by name.
    static std::vector<uint8_t> frames(const fs::path& out) {
        std::vector<uint8_t> all;
        for (int i = 1; i <= 3; ++i) {
            std::vector<uint8_t> bytes;
            char name[32];
            std::snprintf(name, sizeof name, "frame-%04d.rgb565", i);
            EXPECT_TRUE(standin::readFile((out / name).string(), bytes)) << name;
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    }
};

TEST_F(RtpGame, QuickModeDrawsTheRtpGraphicsAsTheGameFolderOnes) {
    // Drawn before anything is moved: this run is the reference, and it needs the PNGs still in
    // the game folder.
    const ToolRun original = preview(game, "", folder / "original");
    ASSERT_EQ(original.status, 0) << original.output;
    moveToRtp("ChipSet/Meadow", ".bmp");
    moveToRtp("CharSet/Folk", ".xyz");
    moveToRtp("Panorama/Sky", ".bmp");
    const ToolRun option = preview(game, " --rtp " + rtp.string(), folder / "option");
    ASSERT_EQ(option.status, 0) << option.output;
    EXPECT_EQ(option.output.find("warning"), std::string::npos) << option.output;
    // The command names the file with the extension it was found under, which shows that the
    // panorama came from the RTP's BMP.
    EXPECT_NE(option.output.find("@set_background \"Panorama/Sky.bmp\""), std::string::npos) << option.output;
    // The same folder again, this time through the environment and without the option, so both
    // ways have to lead to the same frames.
    setEnvironment("RPG2K3_RTP_PATH", rtp.string().c_str());
    const ToolRun environment = preview(game, "", folder / "environment");
    ASSERT_EQ(environment.status, 0) << environment.output;
    const std::vector<uint8_t> expected = frames(folder / "original");
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the bytes of
    // every frame.
    EXPECT_TRUE(frames(folder / "option") == expected) << "the RTP's graphics draw otherwise";
    EXPECT_TRUE(frames(folder / "environment") == expected) << "the RTP's graphics draw otherwise";
}

TEST_F(RtpGame, AChipsetFoundNowhereStopsEveryToolWithWhereItLooked) {
    moveToRtp("ChipSet/Meadow", ".bmp");
    moveToRtp("CharSet/Folk", ".xyz");
    const fs::path elsewhere = folder / "elsewhere";
    // The folder exists but is empty. The moved graphics lie in the other RTP folder, which the
    // first runs are not told about.
    fs::create_directories(elsewhere);
    const ToolRun run = preview(game, " --rtp " + elsewhere.string(), folder / "out");
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string parts[] = {"the chipset of map 1, ChipSet/Meadow (as written, or with .png, .bmp or .xyz)",
                                 "the game folder " + game.string(), elsewhere.string() + " (--rtp)", "--rtp DIR"};
    for (const std::string& part : parts)
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
    EXPECT_FALSE(fs::exists(folder / "out" / "frame-0001.png"));

    const ToolRun lint = runProgram(QUILLORY_LINT, game.string() + " --rtp " + elsewhere.string());
    // The missing chipset makes lint return 1, while the charset missing beside it is only listed
    // as a warning.
    EXPECT_EQ(lint.status, 1) << lint.output;
    EXPECT_NE(lint.output.find("Map0001.lmu: the map's chipset ChipSet/Meadow"), std::string::npos) << lint.output;
    EXPECT_NE(lint.output.find("warning: the charset of event"), std::string::npos) << lint.output;
    // The empty folder stays first in the list, so this run also shows that the search goes on to
    // the next RTP folder.
    const ToolRun fine =
        runProgram(QUILLORY_LINT, game.string() + " --rtp " + elsewhere.string() + " --rtp " + rtp.string());
    EXPECT_EQ(fine.status, 0) << fine.output;
    EXPECT_EQ(fine.output.find("chipset"), std::string::npos) << fine.output;

    // With no tune program named, the test ends here, after the preview and lint checks have run.
    if (std::string(QUILLORY_TUNE).empty()) return;
    const ToolRun tune = runProgram(QUILLORY_TUNE, game.string() + " --map 1 --rtp " + elsewhere.string());
    EXPECT_NE(tune.status, 0) << tune.output;
    EXPECT_NE(tune.output.find("ChipSet/Meadow (as written"), std::string::npos) << tune.output;
}

TEST_F(RtpGame, AMissingCharsetOrPanoramaIsAWarning) {
    fs::remove(game / "CharSet" / "Folk.png");
    fs::remove(game / "Panorama" / "Sky.png");
    const ToolRun run = preview(game, "", folder / "out");
    // Status 0, unlike the missing chipset's 1: the preview can draw the map without its
    // characters or its panorama.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("warning: the map's panorama Panorama/Sky (as written, or with .png, .bmp or .xyz) is "
                              "not in the game folder " + game.string()),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("warning: the charset CharSet/Folk"), std::string::npos) << run.output;
    // This wording depends on SetUp having cleared the RTP variables and on no --rtp being given;
    // with any folder named, the message would list it.
    EXPECT_NE(run.output.find("(no RTP folder is named); name the RTP's folder with --rtp DIR"), std::string::npos)
        << run.output;
}

}  // namespace
