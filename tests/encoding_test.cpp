// Names in the game's code page: the guess of the encoding, the decoding, the
// stand-in host finding files by such names, and the tools doing so in a
// folder whose path has letters outside ASCII.
#include <cstdlib>
#include <fstream>

#include "standin/encoding.h"
#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;

using testing_support::runProgram;
using testing_support::ToolRun;

std::string arg(const std::string& text) { return testing_support::quoted(text); }

// Names as the file system spells them (UTF-8) and as the games store them.
const std::string kHaeuser = "H\xc3\xa4user";                           // Häuser
const std::string kHaeuser1252 = "H\xe4user";
const std::string kHero = "\xe4\xb8\xbb\xe4\xba\xba\xe5\x85\xac";        // 主人公
const std::string kHeroSjis = "\x8e\xe5\x90\x6c\x8c\xf6";
const std::string kTable = "\xe8\xa1\xa8";                              // 表: 0x5C, a backslash, is its second byte
const std::string kTableSjis = "\x95\x5c";

// The setting back to the guess when a test ends.
struct GuessAgain {
    ~GuessAgain() { standin::setGameEncoding(""); }
};

TEST(Encoding, GuessesTheCodePageOfEachName) {
    struct Case {
        std::string bytes;
        const char* guess;
    };
    const Case cases[] = {
        {"Hauser", "UTF-8"},
        {"", "UTF-8"},
        {kHaeuser, "UTF-8"},
        {kHero, "UTF-8"},
        {kHaeuser1252, "Windows-1252"},        // also a clean Shift-JIS "H", a kanji, "ser": beside letters
        {"Caf\xe9", "Windows-1252"},           // a lead byte without its second byte
        {"\xc4rger", "Windows-1252"},          // single bytes (half-width kana in Shift-JIS) only
        {"Stra\xdf" "e", "Windows-1252"},
        {"K\xf6nig", "Windows-1252"},          // Shift-JIS user-defined characters
        {"\xe9t\xe9", "Windows-1252"},         // "é", "t" and a lead byte at the end
        {kHeroSjis, "Shift_JIS"},
        {"CharSet/" + kHeroSjis + ".png", "Shift_JIS"},
        {"\x83\x5c", "Shift_JIS"},             // ソ: kana
        {"\x8f\xe9", "Shift_JIS"},             // 城: one kanji, no letter beside it
        {"Hero" + kHeroSjis + "2", "Shift_JIS"},  // two double-byte characters in a row
        {"\xc3\x28", "Windows-1252"},          // not UTF-8: a lead byte without its continuation
        {"\xed\xa0\x80", "Windows-1252"},      // a UTF-8 surrogate is not valid UTF-8
        {"\x8e\xe5\x80", "Windows-1252"},      // 0x80 and 0xFD to 0xFF are no Shift-JIS characters
        {"\x8e\xe5\xfd", "Windows-1252"},
    };
    for (const Case& c : cases) EXPECT_EQ(standin::guessEncoding(c.bytes), c.guess) << c.bytes;
}

TEST(Encoding, DecodesNamesFromTheChosenOrGuessedCodePage) {
    GuessAgain guess;
    struct Case {
        const char* encoding;
        std::string bytes;
        std::string local;  // the bytes as written when they do not decode
    };
    const Case cases[] = {
        {"", kHaeuser1252, kHaeuser},
        {"", kHeroSjis, kHero},
        {"", kHaeuser, kHaeuser},
        {"", "CharSet/Plain.png", "CharSet/Plain.png"},
        {"Windows-1252", kHaeuser1252, kHaeuser},
        {"windows-1252", kHaeuser1252, kHaeuser},
        {"CP1252", "\xc4rger", "\xc3\x84rger"},
        {"Windows-1252", "\x8e\xe5", "\xc5\xbd\xc3\xa5"},  // the first kanji of 主人公 read as "Žå"
        {"Shift_JIS", kHeroSjis, kHero},
        {"SJIS", kHeroSjis, kHero},
        {"CP932", kTableSjis, kTable},
        {"Shift_JIS", "\x83\x5c", "\xe3\x82\xbd"},
        {"Shift_JIS", "Caf\xe9", "Caf\xe9"},  // cut short: as written
        {"UTF-8", kHaeuser, kHaeuser},
        {"UTF-8", kHaeuser1252, kHaeuser1252},  // not UTF-8: as written
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(standin::setGameEncoding(c.encoding)) << c.encoding;
        EXPECT_EQ(standin::localName(c.bytes), c.local) << c.encoding << " " << c.bytes;
    }
    ASSERT_TRUE(standin::setGameEncoding("Shift_JIS"));
    EXPECT_FALSE(standin::setGameEncoding("no-such-encoding"));
    EXPECT_EQ(standin::gameEncoding(), "Shift_JIS");  // unchanged
    EXPECT_EQ(standin::decodeName(std::string("A\0B", 3), "Windows-1252"), std::nullopt);  // no NUL in a name
}

TEST(Encoding, PathsGoThroughTheProcessEncodingBothWays) {
    for (const std::string& name : {kHaeuser, kHero, std::string("plain"), "Spiel " + kHaeuser + "/" + kHero}) {
        const fs::path path = standin::pathOf(name);
        EXPECT_EQ(standin::textOf(path), name);
        EXPECT_TRUE(path.u8string() == std::u8string(name.begin(), name.end())) << name;
    }
}

class GameNames : public testing_support::PluginTest {};

TEST_F(GameNames, FilesAreFoundByNamesInTheGamesCodePage) {
    GuessAgain guess;
    for (const std::string& name :
         {"CharSet/" + kHaeuser + ".png", "CharSet/" + kHero + ".png", "Picture/" + kTable + ".png"})
        testing_support::writePng(folder / standin::pathOf(name), testing_support::syntheticImage(24, 32));
    struct Case {
        const char* encoding;
        std::string name;
        std::string found;  // empty: no file answers
    };
    const Case cases[] = {
        {"", "CharSet/" + kHaeuser1252 + ".png", "CharSet/" + kHaeuser + ".png"},
        {"", "charset\\" + kHaeuser1252 + ".PNG", "CharSet/" + kHaeuser + ".png"},
        {"", "CharSet/" + kHaeuser + ".png", "CharSet/" + kHaeuser + ".png"},
        {"", "CharSet/" + kHeroSjis + ".png", "CharSet/" + kHero + ".png"},
        {"", "Picture\\" + kTableSjis + ".png", "Picture/" + kTable + ".png"},  // not cut at its 0x5C
        {"Windows-1252", "CharSet/" + kHaeuser1252 + ".png", "CharSet/" + kHaeuser + ".png"},
        {"Shift_JIS", "CharSet/" + kHeroSjis + ".png", "CharSet/" + kHero + ".png"},
        {"Shift_JIS", "CharSet/" + kHaeuser1252 + ".png", ""},  // "H", a kanji, "ser"
        {"Windows-1252", "CharSet/" + kHeroSjis + ".png", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(standin::setGameEncoding(c.encoding));
        char found[128] = "junk";
        EXPECT_EQ(host::findGameFile(c.name.c_str(), found, sizeof found), !c.found.empty())
            << c.encoding << " " << c.name;
        EXPECT_EQ(std::string(found), c.found) << c.encoding << " " << c.name;
        if (c.found.empty()) continue;
        const ImageHandle image = host::createImage();
        EXPECT_TRUE(host::loadImage(image, found, true, true)) << found;
        host::destroyImage(image);
    }
}

// The example game in a folder named with letters outside ASCII, its
// chipset, the party leader's charset and the map's panorama renamed to NAME
// (as the file system spells it), the database and the map file naming them
// in the game's code page.
class ToolsOnGameNames : public testing_support::PluginTest {
protected:
    fs::path game;
    std::string gameText;

    void makeGame(const std::string& folderName, const std::string& onDisk, const std::string& inGame) {
        game = folder / standin::pathOf(folderName);
        gameText = standin::textOf(game);
        ASSERT_EQ(runProgram(QUILLORY_MAKE_EXAMPLE, arg(gameText)).status, 0);
        fs::rename(game / "ChipSet" / "Meadow.png", game / standin::pathOf("ChipSet/" + onDisk + ".png"));
        fs::copy_file(game / "CharSet" / "Folk.png", game / standin::pathOf("CharSet/" + onDisk + ".png"));
        fs::copy_file(game / "Panorama" / "Sky.png", game / standin::pathOf("Panorama/" + onDisk + ".png"));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(standin::readFile(standin::textOf(game / "RPG_RT.ldb"), bytes));
        standin::LcfDatabase database;
        standin::LcfParty party;
        std::string error;
        ASSERT_TRUE(standin::readLcfDatabase(bytes, database, error)) << error;
        ASSERT_TRUE(standin::readLcfParty(bytes, party, error)) << error;
        database.chipsets[1].graphic = inGame;
        party.actors[1].charset = inGame;
        bytes = standin::writeLcfDatabase(database);
        const std::vector<uint8_t> chunks = standin::writeLcfPartyChunks(party);
        bytes.insert(bytes.end(), chunks.begin(), chunks.end());
        testing_support::writeBytes(game / "RPG_RT.ldb", bytes);
        ASSERT_TRUE(standin::readFile(standin::textOf(game / "Map0001.lmu"), bytes));
        standin::LcfMap map;
        ASSERT_TRUE(standin::readLcfMap(bytes, map, error)) << error;
        ASSERT_TRUE(map.panorama);
        map.panoramaName = inGame;
        testing_support::writeBytes(game / "Map0001.lmu", standin::writeLcfMap(map));
    }

    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // quillory-preview's quick mode and a scene, quillory-lint on a scene,
    // quillory-tune's printed lines: every name found, and names shown decoded.
    void checkTools(const std::string& onDisk, const std::string& inGame, const std::string& option) {
        const fs::path out = game / "out";
        const ToolRun quick = runProgram(QUILLORY_PREVIEW, arg(gameText) + option + " --orbit 1 --out " +
                                                               arg(standin::textOf(out)) + " --trace " +
                                                               arg(standin::textOf(out / "trace.txt")));
        ASSERT_EQ(quick.status, 0) << quick.output;
        EXPECT_EQ(quick.output.find("Quillory:"), std::string::npos) << quick.output;  // no message box
        const std::string trace = read(out / "trace.txt");
        EXPECT_NE(trace.find("image=CharSet/" + onDisk + ".png\n"), std::string::npos) << trace;
        EXPECT_TRUE(fs::is_regular_file(out / "frame-0001.png"));
        EXPECT_NE(quick.output.find("@set_background \"Panorama/" + onDisk + ".png\"\n"), std::string::npos)
            << quick.output;  // the map's panorama, decoded in the lines to paste

        const ToolRun maps = runProgram(QUILLORY_PREVIEW, "--list-maps " + arg(gameText) + option);
        EXPECT_EQ(maps.status, 0) << maps.output;
        EXPECT_NE(maps.output.find(" " + onDisk + " "), std::string::npos) << maps.output;

        const fs::path scene = game / standin::pathOf(onDisk + ".scene");
        testing_support::writeBytes(
            scene, [&] {
                const std::string text = "map 1\nhero 20 15\n@load_map_to_texture\n@set_background \"Panorama/" +
                                         inGame + ".png\"\n@add_sprite \"a\", \"Mode7/" + inGame +
                                         "2.png\", 8, 8, 1, 1, 1\n@init_mode7 true\ndraw\n";
                return std::vector<uint8_t>(text.begin(), text.end());
            }());
        const ToolRun lint = runProgram(QUILLORY_LINT, arg(standin::textOf(scene)) + option);
        EXPECT_EQ(lint.status, 1) << lint.output;
        EXPECT_EQ(lint.output.find("\"Panorama/" + onDisk + ".png\" is not"), std::string::npos) << lint.output;
        EXPECT_NE(lint.output.find("\"Mode7/" + onDisk + "2.png\" is not in the game folder"), std::string::npos)
            << lint.output;

        const ToolRun played = runProgram(QUILLORY_PREVIEW, arg(standin::textOf(scene)) + option + " --out " +
                                                                arg(standin::textOf(game / "scene-out")));
        EXPECT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("1 frame in " + standin::textOf(game / "scene-out")), std::string::npos)
            << played.output;

        if (std::string(QUILLORY_TUNE).empty()) return;  // built without SDL2
#ifdef _WIN32
        _putenv_s("SDL_VIDEODRIVER", "offscreen");
#else
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
        const std::string script = "1 print\n1 quit\n";
        testing_support::writeBytes(game / "print.txt", std::vector<uint8_t>(script.begin(), script.end()));
        const ToolRun tune = runProgram(QUILLORY_TUNE, arg(gameText) + " --map 1" + option + " --script " +
                                                           arg(standin::textOf(game / "print.txt")));
        EXPECT_EQ(tune.status, 0) << tune.output;
        EXPECT_NE(tune.output.find("@set_background \"Panorama/" + onDisk + ".png\"\n"), std::string::npos)
            << tune.output;
    }
};

TEST_F(ToolsOnGameNames, FindWindows1252NamesInALatinFolder) {
    makeGame("Spiel " + kHaeuser, kHaeuser, kHaeuser1252);
    checkTools(kHaeuser, kHaeuser1252, "");
    checkTools(kHaeuser, kHaeuser1252, " --encoding Windows-1252");
}

TEST_F(ToolsOnGameNames, FindShiftJisNamesInAJapaneseFolder) {
    makeGame("\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 " + kHero, kHero, kHeroSjis);  // ゲーム 主人公
    checkTools(kHero, kHeroSjis, "");
    checkTools(kHero, kHeroSjis, " --encoding Shift_JIS");
}

TEST_F(ToolsOnGameNames, RefuseAnUnknownEncoding) {
    for (const char* tool : {QUILLORY_PREVIEW, QUILLORY_LINT}) {
        const ToolRun run = runProgram(tool, arg(standin::textOf(folder)) + " --encoding no-such-encoding");
        EXPECT_EQ(run.status, 2) << tool;
        EXPECT_NE(run.output.find("unknown encoding no-such-encoding"), std::string::npos) << run.output;
    }
}

}  // namespace
