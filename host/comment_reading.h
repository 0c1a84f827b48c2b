// host/comment_reading.h: an event-script comment's text as the runtime's
// plugin loader reads it into the record it hands to the plugins
// (ParsedComment), and the cuts of its parameters as written, which the
// stand-in host, the lint and test play's reports share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host {

// Event-script comment text (all lines of the comment joined by CR LF) read
// as the runtime's plugin loader reads it:
//   - Only a text starting with '@' is read. The command word is what follows
//     up to the first space (a CR or LF does not end it), A-Z lowered, cut to
//     199 bytes. "@Init_Mode7 true" -> "init_mode7".
//   - Parameters are separated by commas only; spaces, CR and LF are dropped
//     everywhere outside quotes: "@set_horizon 50 25" -> one number, 5025.
//   - First character a digit, '.' or '-': a number (kind 0), the longest
//     leading decimal number with optional exponent, as BASIC's Val reads it
//     ("12abc" -> 12, "-" -> 0).
//   - First character '"': a string (kind 1), every character kept up to the
//     closing quote, "" for one quote; the rest up to the comma is dropped.
//   - 'V' or 'v' before a number: the game variable with that id (kind 0),
//     once per V ("VV5": the variable whose id variable 5 holds). 'N' before
//     a number, with or without V's: that actor's name (kind 1). Ids are the
//     number truncated; unknown variables read 0, unknown actors "".
//   - Anything else: a token (kind 2), its characters up to the comma, A-Z
//     lowered. A comma with nothing before it gives an empty token.
//   - Texts are cut to 199 bytes. At most 99 parameters; the rest is ignored.
// Like the loader's record, `record` is reused: only the command word and the
// count are cleared, and each parameter writes its kind and either its number
// (kind 0) or its text, so every other field, and every slot past the count,
// keeps what the previous comment left there.
constexpr int kMaxCommentParameters = 99;
// How the game's values are read: variable `id`'s value, actor `id`'s name
// (unknown ones 0 and ""). A null function reads every one as unknown.
struct CommentValues {
    int32_t (*variable)(int32_t id) = nullptr;
    std::string_view (*actorName)(int32_t id) = nullptr;
};
void parseCommentInto(std::string_view text, ParsedComment& record, const CommentValues& values = {});

// A comment's parameters as the loader cuts them out of the text, before
// their values are read (parseCommentInto reads them; tools that point at
// what was written use the cuts). At most 99.
struct CommentPiece {
    enum class Form { number, variable, actorName, string, token };
    Form form = Form::token;
    size_t begin = 0;          // the first character (not a blank) in the text
    size_t end = 0;            // one past the last character before the comma
    std::string compact;       // not a string: the characters from begin to end without blanks
    size_t numberAt = 0;       // number, variable, actor name: where in `compact` the number starts
    size_t variableReads = 0;  // variable, actor name: how many V's
};
std::vector<CommentPiece> commentPieces(std::string_view text);
// The same into `pieces`, whose elements are reused with their storage (a
// caller that keeps the vector allocates nothing once it has held as many
// and as long cuts): the first of them are the comment's, their number returned.
size_t commentPiecesInto(std::string_view text, std::vector<CommentPiece>& pieces);
// The command word as the loader reads it (after the '@' to the first
// space, A-Z lowered, cut to 199 bytes), zero-terminated into `word`; its
// length. Empty for a text that does not start with '@'.
size_t commandWord(std::string_view text, char (&word)[kCommentTextSize]);
// The text a string or token cut of `text` gives, as the loader reads it: a
// string's characters between its quotes (a doubled quote is one), a
// token's characters A-Z lowered; cut to 199 bytes, zero-terminated into
// `value`; its length. Empty for the other forms.
size_t pieceText(std::string_view text, const CommentPiece& piece, char (&value)[kCommentTextSize]);
// BASIC's Val as the loader reads a number: the longest leading decimal
// number of `text` ([-] digits [. digits] [e|E [+|-] digits]), 0 when there
// is none; `used`, when given, is set to the characters it read.
double basicVal(std::string_view text, size_t* used = nullptr);

// What a designer may not expect the game to do with a comment.
struct CommentSurprise {
    enum class Kind {
        numberTookSpaces,       // "50 25": one number, 5025
        commandTookNextLine,    // "@load_map_to_texture" + CR LF + a second line: the word takes it in
    };
    Kind kind;
    size_t at;                  // byte offset in the text of the parameter or the command word
    std::string written;        // the parameter as written; the command word as on its first line
    std::string reads;          // what the game reads: the parameter without its spaces; the whole word
    std::string works;          // the form that works: commas where the spaces were; the first line alone
};
std::vector<CommentSurprise> commentSurprises(std::string_view text);

}  // namespace host
