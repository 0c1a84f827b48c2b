// tools/lint/rules.h: the checks of one event-script comment, the lint's
// rules from the command table, shared by quillory-lint and quillory.dll's
// reports in test play. Nothing here reads a file itself: graphics are found
// through the Context's GraphicFiles.
//
//   reading.cpp  a comment's text as the game's plugin loader reads it (host/comment_reading.h)
//   checks.cpp   the checks of one comment, in the context of its map
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/state.h"
#include "host/comment_reading.h"

namespace lint {

// ---- reading.cpp ----
// What the loader makes of one parameter. The loader splits the text after
// the command word at commas only and drops every space, CR and LF; the first
// character left tells the kind.
enum class Kind { Number, Text, Token };

struct LoaderParameter {
    Kind kind = Kind::Token;
    std::string written;       // the characters as written between the commas, outer blanks trimmed
    double number = 0.0;       // Kind::Number: the value the loader reads (BASIC Val of the joined characters)
    std::string text;          // Kind::Text: the string; Kind::Token: the lowered word without spaces
    bool spacesJoined = false; // Number or Token: blanks stood between characters and were dropped
    bool linesJoined = false;  // ... and among them a line break
    bool unreadTail = false;   // Number: characters after the number that Val does not read ("90deg")
    bool variable = false;     // V before a number: the game variable with that id
    bool actorName = false;    // N before a number: the name of the actor with that id
};

// A comment's parameters as read, at most 99. Their storage is kept from
// one comment to the next (read again into the same LoaderComment, a
// comment whose parameters fit what the earlier ones held allocates nothing).
class LoaderParameters {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const LoaderParameter& operator[](size_t i) const { return items_[i]; }
    const LoaderParameter* begin() const { return items_.data(); }
    const LoaderParameter* end() const { return items_.data() + count_; }

    void clear() { count_ = 0; }
    // The next parameter, cleared, its storage kept.
    LoaderParameter& next();
    // Room for `count` parameters of `length` characters, written and read.
    void reserve(size_t count, size_t length);

private:
    std::vector<LoaderParameter> items_;
    size_t count_ = 0;
};

struct LoaderComment {
    bool isCommand = false;    // the text starts with "@"
    std::string word;          // up to the first space, A-Z lowered; a CR LF does not end it
    LoaderParameters parameters;
    std::vector<host::CommentPiece> cuts;  // the loader's cuts of the parameters, kept for the next comment
};

LoaderComment readAsLoader(std::string_view text);
// The same into `comment`, whose storage is reused.
void readAsLoader(std::string_view text, LoaderComment& comment);
// Room in `comment` for any comment of the loader's longest texts (199
// characters a parameter, 99 parameters): reading one then allocates nothing.
void reserveReading(LoaderComment& comment);

// ---- checks.cpp ----
struct Finding {
    bool error = true;         // false: a warning
    std::string where;         // "MapNNNN.lmu: event 12 \"Door\" page 2 line 5", "FILE:LINE", "--set 2"
    std::string comment;       // the comment's text, lines joined by " / " for the report
    std::string message;
};

// The map a comment runs on, as far as it is known.
struct MapContext {
    bool known = false;
    int32_t id = 0;
    int32_t width = 0, height = 0;       // tiles
    std::set<int32_t> eventIds;
    // Whether the map has an event of this id; null: eventIds says.
    bool (*hasEventWithId)(int32_t id) = nullptr;
    bool hasEvent(int32_t id) const { return hasEventWithId != nullptr ? hasEventWithId(id) : eventIds.contains(id); }
};

// The settings that place the hero on the screen, as the comments of a list
// set them; the values at load until they do.
struct HeroView {
    float zValue = quillory::ViewSettings{}.zValue;
    float textureScale = quillory::ViewSettings{}.textureScaleX;
    int32_t horizonRow = quillory::ViewSettings{}.horizonRow, horizonOffset = quillory::ViewSettings{}.horizonOffset;
    float rotationalOffset = quillory::ViewSettings{}.rotationalOffset;
    int32_t heroHeight = 32;             // the hero's sprite height: a charset cell's, or change_hero_sprite's
};

// Where the sprite projection puts the hero with these settings (the hero
// stands the rotational offset ahead of the eye at every angle): the row of
// its feet, its drawn height, and whether the plugin draws it at all (its
// feet below the floor's first row and not below row 349).
struct HeroPlace {
    int32_t footRow = 0;
    int32_t height = 0;
    bool drawn = false;
};
HeroPlace heroPlace(const HeroView& view);

// The order of one command list (an event page, a common event, a scene).
struct ListState {
    bool checkOrder = true;              // false where the order is not known
    bool mapLoaded = false;              // a load_map_to_texture ran since the last map change
    HeroView view;
    LoaderComment read;                  // the comment being checked, its storage kept for the next
};

// The graphic files comments name, found as the runtime finds them (the
// lint's in a game folder and the RTP folders it is given, test play's
// through the host).
class GraphicFiles {
public:
    virtual ~GraphicFiles() = default;
    // Whether a file answers to `name` (a folder and a file name, the extension optional).
    virtual bool found(const std::string& name) const = 0;
    // The width and height of the graphic found for `name`, when it reads as an image.
    virtual std::optional<std::pair<int64_t, int64_t>> size(const std::string& name) const = 0;
    // `name` as a report shows it: as the file system spells it.
    virtual std::string shown(const std::string& name) const = 0;
    // Where graphics are looked for: "the game folder ... and the RTP folder ...".
    virtual std::string searched() const = 0;
    // How the RTP's folder is named to whatever looks.
    virtual std::string rtpHint() const = 0;
};

struct Context {
    std::shared_ptr<const GraphicFiles> files;  // graphic files are looked up when set
    MapContext map;
};

// Checks one comment (all its lines joined by CR LF, as the loader hands it
// over) and appends what it finds.
// A comment that gives no finding allocates nothing once `list.read` has
// held as long a comment (reserveReading), unless it names a graphic, which
// the context's GraphicFiles looks up.
void checkComment(std::string_view text, const Context& context, ListState& list, std::string_view where,
                  std::vector<Finding>& findings);

// The command word that `word` is a near miss of (letter case ignored; an
// edit distance of 1, or 2 for longer words; underscores left out), or "".
std::string closestWord(std::string_view word);

// Our command words that `word` may stand for, judged by the words' parts
// (cut at underscores): all of a command's parts there, in any order, some
// shortened ("set_wrap", "mode7_init", "set_bg"), or only its joining parts
// left out ("rotate_right"): sure. Some of its parts left out and the rest
// written out, at least half of its letters ("load_texture"): a guess. A word
// of one part, or with a part that is none of a command's, names none.
struct NearWords {
    std::vector<std::string> words;    // the nearest first
    bool sure = false;
};
NearWords nearWords(std::string_view word);

// Comment lines a tool sends once the map is loaded (the --set lines of
// quillory-preview's quick mode and of quillory-tune), checked as one list
// whose order is not checked: false with the errors' lines and a closing
// note in `error`; the warnings' lines go to `warnings`. `option` names the
// lines in the report ("--set" gives "--set 1", "--set 2", ...).
bool checkSentLines(const std::vector<std::string>& lines, const std::string& option, const Context& context,
                    std::vector<std::string>& warnings, std::string& error);

// One finding as a line: "WHERE: COMMENT: MESSAGE" ("warning: " before a
// warning's message).
std::string formatFinding(const Finding& finding);
// A comment or message on one report line: each line break shown as " / ".
std::string shownText(std::string_view text);

}  // namespace lint
