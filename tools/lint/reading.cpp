// A comment's text as the game's plugin loader turns it into the record it
// hands to the plugins:
// - only a text starting with "@" is a command; the word runs from there to
//   the first space or the end of the text (a CR LF does not end it), A-Z lowered;
// - after it, parameters are separated by commas only, and spaces, CR and LF
//   are dropped wherever they stand, inside a parameter too;
// - the first character left decides the kind: a digit, "." or "-" is a
//   number (the joined characters read as BASIC's Val reads them: the longest
//   leading decimal number with an optional exponent, 0 when none); a double
//   quote starts a string ("" inside is one quote; what follows the closing
//   quote up to the comma is dropped); V before a number reads a game
//   variable, N before a number an actor's name; anything else is a token,
//   lowered;
// - at most 99 parameters.
#include <cstdlib>

#include "tools/lint/lint.h"

namespace lint {

namespace {

constexpr size_t kMaxParameters = 99;

bool dropped(char c) { return c == ' ' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && dropped(s[a])) ++a;
    while (b > a && dropped(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

// The length of the longest leading decimal number of `s`: [-] digits [. digits] [e [+-] digits].
size_t numberPrefix(std::string_view s) {
    size_t i = 0, digits = 0;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t start = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        if (j > start) end = j;
    }
    return end;
}

double basicVal(std::string_view s, bool& unreadTail) {
    const size_t n = numberPrefix(s);
    unreadTail = n < s.size();
    if (n == 0) return 0.0;
    // strtod reads exactly this form; out of range gives +-HUGE_VAL or 0.
    const std::string prefix(s.substr(0, n));
    return std::strtod(prefix.c_str(), nullptr);
}

}  // namespace

LoaderComment readAsLoader(std::string_view text) {
    LoaderComment c;
    if (text.empty() || text[0] != '@') return c;
    c.isCommand = true;
    size_t i = 1;
    while (i < text.size() && text[i] != ' ') c.word += lower(text[i++]);
    while (c.parameters.size() < kMaxParameters) {
        while (i < text.size() && dropped(text[i])) ++i;
        if (i >= text.size()) break;
        LoaderParameter p;
        const size_t start = i;
        if (text[i] == '"') {
            p.kind = Kind::Text;
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        p.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                p.text += text[i++];
            }
            while (i < text.size() && text[i] != ',') ++i;
        } else {
            std::string joined;
            for (; i < text.size() && text[i] != ','; ++i)
                if (!dropped(text[i])) joined += text[i];
            // Blanks before the first and after the last character were not inside the parameter.
            const std::string written = trimmed(text.substr(start, i - start));
            p.spacesJoined = written.find_first_of(" \r\n") != std::string::npos;
            p.linesJoined = written.find_first_of("\r\n") != std::string::npos;
            size_t vs = 0;
            while (vs < joined.size() && (joined[vs] == 'V' || joined[vs] == 'v')) ++vs;
            const bool nPrefix = joined.size() > 1 && (joined[0] == 'N' || joined[0] == 'n') && isDigit(joined[1]);
            if (!joined.empty() && (isDigit(joined[0]) || joined[0] == '.' || joined[0] == '-')) {
                p.kind = Kind::Number;
                p.number = basicVal(joined, p.unreadTail);
            } else if (vs > 0 && vs < joined.size() && isDigit(joined[vs])) {
                p.kind = Kind::Number;
                p.variable = true;
                p.number = basicVal(std::string_view(joined).substr(vs), p.unreadTail);
            } else if (nPrefix) {
                p.kind = Kind::Text;
                p.actorName = true;
                p.number = basicVal(std::string_view(joined).substr(1), p.unreadTail);
            } else {
                p.kind = Kind::Token;
                for (const char ch : joined) p.text += lower(ch);
            }
        }
        p.written = trimmed(text.substr(start, i - start));
        c.parameters.push_back(std::move(p));
        if (i < text.size() && text[i] == ',') ++i;
    }
    return c;
}

}  // namespace lint
