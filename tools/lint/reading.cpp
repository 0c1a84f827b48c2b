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

std::string trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && dropped(s[a])) ++a;
    while (b > a && dropped(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

std::string textOf(const char (&text)[kCommentTextSize]) { return std::string(text, strnlen(text, kCommentTextSize)); }

}  // namespace

LoaderComment readAsLoader(std::string_view text) {
    LoaderComment c;
    if (text.empty() || text[0] != '@') return c;
    c.isCommand = true;
    // The record as the loader fills it; variables and actor names are the
    // game's, unknown here: the lint keeps their ids instead.
    static thread_local ParsedComment record;
    host::parseCommentInto(text, record);
    c.word = textOf(record.command);
    using Form = host::CommentPiece::Form;
    const std::vector<host::CommentPiece> pieces = host::commentPieces(text);
    for (size_t i = 0; i < pieces.size() && i < size_t(record.parameterCount); ++i) {
        const host::CommentPiece& w = pieces[i];
        const CommentParameter& read = record.parameters[i];
        LoaderParameter p;
        p.written = trimmed(text.substr(w.begin, w.end - w.begin));
        p.kind = read.kind == 0 ? Kind::Number : read.kind == 1 ? Kind::Text : Kind::Token;
        if (w.form == Form::string || w.form == Form::token) {
            p.text = textOf(read.text);
        } else {
            p.spacesJoined = p.written.find_first_of(" \r\n") != std::string::npos;
            p.linesJoined = p.written.find_first_of("\r\n") != std::string::npos;
            p.variable = w.form == Form::variable;
            p.actorName = w.form == Form::actorName;
            const std::string_view digits = std::string_view(w.compact).substr(w.numberAt);
            size_t used = 0;
            p.number = host::basicVal(digits, &used);  // a variable or an actor: its id
            p.unreadTail = used < digits.size();
        }
        c.parameters.push_back(std::move(p));
    }
    return c;
}

}  // namespace lint
