// A comment's text as the game's plugin loader turns it into the record it
// hands to the plugins: the loader's reading (host::parseCommentInto, whose
// rules host/comment_reading.h lists), and its cuts of each parameter give
// what the lint shows of the text as written.
#include <cstring>

#include "host/comment_reading.h"
#include "tools/lint/rules.h"

namespace lint {

namespace {

bool dropped(char c) { return c == ' ' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && dropped(s[a])) ++a;
    while (b > a && dropped(s[b - 1])) --b;
    return s.substr(a, b - a);
}

}  // namespace

LoaderParameter& LoaderParameters::next() {
    if (count_ == items_.size()) items_.emplace_back();
    LoaderParameter& p = items_[count_++];
    p.kind = Kind::Token;
    p.written.clear();
    p.number = 0.0;
    p.text.clear();
    p.spacesJoined = p.linesJoined = p.unreadTail = p.variable = p.actorName = false;
    return p;
}

void LoaderParameters::reserve(size_t count, size_t length) {
    if (items_.size() < count) items_.resize(count);
    for (LoaderParameter& p : items_) {
        p.written.reserve(length);
        p.text.reserve(length);
    }
}

void reserveReading(LoaderComment& comment) {
    constexpr size_t kLongest = kCommentTextSize;
    comment.word.reserve(kLongest);
    comment.parameters.reserve(size_t(host::kMaxCommentParameters), kLongest);
    // One cut more than the most: the reader looks for one past the last.
    if (comment.cuts.size() < size_t(host::kMaxCommentParameters) + 1)
        comment.cuts.resize(size_t(host::kMaxCommentParameters) + 1);
    for (host::CommentPiece& cut : comment.cuts) cut.compact.reserve(kLongest);
}

void readAsLoader(std::string_view text, LoaderComment& c) {
    c.isCommand = !text.empty() && text[0] == '@';
    c.word.clear();
    c.parameters.clear();
    if (!c.isCommand) return;
    // What the loader fills in its record; variables and actor names are
    // the game's, unknown here: the lint keeps their ids instead.
    char buffer[kCommentTextSize];
    c.word.assign(buffer, host::commandWord(text, buffer));
    using Form = host::CommentPiece::Form;
    const size_t count = host::commentPiecesInto(text, c.cuts);
    for (size_t i = 0; i < count; ++i) {
        const host::CommentPiece& w = c.cuts[i];
        LoaderParameter& p = c.parameters.next();
        p.written.assign(trimmed(text.substr(w.begin, w.end - w.begin)));
        if (w.form == Form::string || w.form == Form::token) {
            p.kind = w.form == Form::string ? Kind::Text : Kind::Token;
            p.text.assign(buffer, host::pieceText(text, w, buffer));
        } else {
            p.kind = w.form == Form::actorName ? Kind::Text : Kind::Number;
            p.spacesJoined = p.written.find_first_of(" \r\n") != std::string::npos;
            p.linesJoined = p.written.find_first_of("\r\n") != std::string::npos;
            p.variable = w.form == Form::variable;
            p.actorName = w.form == Form::actorName;
            const std::string_view digits = std::string_view(w.compact).substr(w.numberAt);
            size_t used = 0;
            p.number = host::basicVal(digits, &used);  // a variable or an actor: its id
            p.unreadTail = used < digits.size();
        }
    }
}

LoaderComment readAsLoader(std::string_view text) {
    LoaderComment c;
    readAsLoader(text, c);
    return c;
}

}  // namespace lint
