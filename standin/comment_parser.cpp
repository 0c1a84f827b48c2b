// Event-script comment text -> ParsedComment, as the runtime parses it:
// an optional "@", the command word, then parameters separated by commas
// and/or spaces. A number (sign, decimals, exponent) is a number parameter
// (its text holds the number as written); a double-quoted text ("" inside
// stands for one quote) or a bare word is a text parameter. Texts are cut
// at the record's limit. Slots past the count hold 0 and empty text.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "standin/standin.h"

namespace standin {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isSeparator(char c) { return isSpace(c) || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void copyText(char (&to)[kCommentTextSize], std::string_view from) {
    const size_t n = std::min(from.size(), size_t(kCommentTextSize - 1));
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// [+-] digits [. digits] [e [+-] digits], with at least one digit before the exponent.
bool isNumber(std::string_view t) {
    size_t i = 0, digits = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == t.size();
}

double toNumber(std::string_view t) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    double value = 0.0;
    // Out-of-range values come back as result_out_of_range; take them as infinity or 0.
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        const bool negative = !t.empty() && t[0] == '-';
        size_t e = t.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
        if (negative) value = -value;
    }
    return value;
}

}  // namespace

ParsedComment parseComment(std::string_view text) {
    ParsedComment parsed;
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '@') ++i;
    const size_t wordStart = i;
    while (i < text.size() && !isSeparator(text[i])) ++i;
    copyText(parsed.command, text.substr(wordStart, i - wordStart));

    while (parsed.parameterCount < kCommentParameterSlots) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        if (i >= text.size()) break;
        CommentParameter& p = parsed.parameters[parsed.parameterCount++];
        if (text[i] == '"') {
            std::string value;
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            p.kind = 1;
            copyText(p.text, value);
        } else {
            const size_t start = i;
            while (i < text.size() && !isSeparator(text[i])) ++i;
            const std::string_view token = text.substr(start, i - start);
            copyText(p.text, token);
            if (isNumber(token)) {
                p.kind = 0;
                p.number = toNumber(token);
            } else {
                p.kind = 1;
            }
        }
    }
    return parsed;
}

}  // namespace standin
