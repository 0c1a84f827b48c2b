// Event-script comment text -> ParsedComment, as the runtime's plugin loader
// reads it (the rules are listed with parseCommentInto in host/comment_reading.h).
//
// A parameter is first cut out of the text as written (scanParameter: where
// it starts and ends, which form it has, its characters without spaces),
// then given its value (fill). commentSurprises works on the same cuts.
#include "host/comment_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace host {

namespace {

constexpr size_t kTextLimit = kCommentTextSize - 1;

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool startsNumber(char c) { return isDigit(c) || c == '.' || c == '-'; }
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

void copyText(char (&to)[kCommentTextSize], std::string_view from) {
    const size_t n = std::min(from.size(), kTextLimit);
    if (n > 0) std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// ---------------------------------------------------------------- numbers

// The double nearest to the decimal number, or the infinity or zero of its
// sign when it is out of range, as strtod gives them.
double decimalValue(std::string_view number, bool negative, long long leadExponent) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Out of range is above the largest double (leading digit at 10^308)
        // or below half the smallest (10^-324): the leading digit tells which.
        value = leadExponent > 0 ? HUGE_VAL : 0.0;
        if (negative) value = -value;
    }
    return value;
}

// BASIC's Val: the longest leading decimal number, [-] digits [. digits]
// [e|E [+|-] digits], with at least one digit in digits [. digits]; 0 when
// there is none.
double valOf(std::string_view t, size_t& used) {
    used = 0;
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (negative) ++i;
    long long lead = 0;        // the power of ten of the leading non-zero digit
    bool leadFound = false;
    size_t digits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++digits) {
        if (leadFound) ++lead;
        else if (t[i] != '0') leadFound = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        for (long long place = -1; i < t.size() && isDigit(t[i]); ++i, ++digits, --place)
            if (!leadFound && t[i] != '0') leadFound = true, lead = place;
    }
    if (digits == 0) return 0.0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        const bool down = j < t.size() && t[j] == '-';
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        long long exponent = 0;
        const size_t first = j;
        for (; j < t.size() && isDigit(t[j]); ++j) exponent = std::min(exponent * 10 + (t[j] - '0'), 1000000000LL);
        if (j > first) {
            i = j;
            lead += down ? -exponent : exponent;
        }
    }
    used = i;
    return decimalValue(t.substr(0, i), negative, lead);
}

// An id as the runtime takes it: the number truncated; 0 (no such id) when it
// is outside the 32-bit range.
int32_t idOf(double number) {
    if (!(number > -2147483649.0 && number < 2147483648.0)) return 0;
    return int32_t(number);
}


// ---------------------------------------------------------------- cutting

using Form = CommentPiece::Form;

// The command word runs from after the '@' to the first space or the end.
size_t commandEnd(std::string_view text) {
    const size_t space = text.find(' ', 1);
    return space == std::string_view::npos ? text.size() : space;
}

// Reads the string whose opening quote is at `open`: each character after
// it up to the closing quote (a doubled quote is one) goes to `put`. Returns
// the position past the closing quote (the end of the text when there is none).
template <class Put>
size_t readQuoted(std::string_view text, size_t open, Put&& put) {
    size_t i = open + 1;
    for (; i < text.size(); ++i) {
        if (text[i] != '"') {
            put(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            put('"');
            ++i;
        } else {
            ++i;
            break;
        }
    }
    return std::min(i, text.size());
}

// Characters into a text record, cut to its 199 bytes; zero-terminated by finish().
struct TextWriter {
    char (&to)[kCommentTextSize];
    size_t n = 0;
    void operator()(char c) {
        if (n < kTextLimit) to[n++] = c;
    }
    size_t finish() {
        to[n] = '\0';
        return n;
    }
};

// Cuts the parameter that starts at or after `i`; false at the end of the
// text. `i` moves past the parameter's comma.
bool scanParameter(std::string_view text, size_t& i, CommentPiece& w) {
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i >= text.size()) return false;
    // Field by field: the cut's storage is kept for the next comment.
    w.form = Form::token;
    w.compact.clear();
    w.numberAt = 0;
    w.variableReads = 0;
    w.begin = i;
    size_t from = i;
    if (text[i] == '"') {
        w.form = Form::string;
        from = readQuoted(text, i, [](char) {});
    }
    const size_t comma = text.find(',', from);
    w.end = comma == std::string_view::npos ? text.size() : comma;
    i = comma == std::string_view::npos ? text.size() : comma + 1;
    if (w.form == Form::string) return true;
    for (size_t k = w.begin; k < w.end; ++k)
        if (!isBlank(text[k])) w.compact += text[k];

    const std::string& c = w.compact;
    size_t k = 0;
    const bool actor = !c.empty() && c[0] == 'N';
    if (actor) ++k;
    while (k < c.size() && (c[k] == 'V' || c[k] == 'v')) ++k, ++w.variableReads;
    if (k < c.size() && startsNumber(c[k])) {
        w.form = actor ? Form::actorName : k > 0 ? Form::variable : Form::number;
        w.numberAt = k;
    }
    return true;
}

// ---------------------------------------------------------------- values

void fill(std::string_view text, const CommentPiece& w, CommentParameter& p, const CommentValues& values) {
    if (w.form == Form::string || w.form == Form::token) {
        p.kind = w.form == Form::string ? 1 : 2;
        pieceText(text, w, p.text);
        return;
    }
    double number = basicVal(std::string_view(w.compact).substr(w.numberAt));
    for (size_t n = 0; n < w.variableReads; ++n)
        number = values.variable != nullptr ? values.variable(idOf(number)) : 0;
    if (w.form != Form::actorName) {
        p.kind = 0;
        p.number = number;
        return;
    }
    p.kind = 1;
    copyText(p.text, values.actorName != nullptr ? values.actorName(idOf(number)) : std::string_view());
}

}  // namespace

void parseCommentInto(std::string_view text, ParsedComment& record, const CommentValues& values) {
    record.command[0] = '\0';
    record.parameterCount = 0;
    if (text.empty() || text[0] != '@') return;
    commandWord(text, record.command);

    size_t i = commandEnd(text);
    CommentPiece w;
    while (record.parameterCount < kMaxCommentParameters && scanParameter(text, i, w))
        fill(text, w, record.parameters[record.parameterCount++], values);
}

double basicVal(std::string_view text, size_t* used) {
    size_t n = 0;
    const double value = valOf(text, n);
    if (used != nullptr) *used = n;
    return value;
}

size_t commandWord(std::string_view text, char (&word)[kCommentTextSize]) {
    TextWriter out{word};
    if (!text.empty() && text[0] == '@')
        for (const char ch : text.substr(1, commandEnd(text) - 1)) out(lowered(ch));
    return out.finish();
}

size_t pieceText(std::string_view text, const CommentPiece& piece, char (&value)[kCommentTextSize]) {
    TextWriter out{value};
    if (piece.form == Form::string)
        readQuoted(text, piece.begin, out);
    else if (piece.form == Form::token)
        for (const char ch : piece.compact) out(lowered(ch));
    return out.finish();
}

size_t commentPiecesInto(std::string_view text, std::vector<CommentPiece>& pieces) {
    if (text.empty() || text[0] != '@') return 0;
    size_t i = commandEnd(text), n = 0;
    while (n < size_t(kMaxCommentParameters)) {
        if (n == pieces.size()) pieces.emplace_back();
        if (!scanParameter(text, i, pieces[n])) break;
        ++n;
    }
    return n;
}

std::vector<CommentPiece> commentPieces(std::string_view text) {
    std::vector<CommentPiece> pieces;
    pieces.resize(commentPiecesInto(text, pieces));
    return pieces;
}

std::vector<CommentSurprise> commentSurprises(std::string_view text) {
    std::vector<CommentSurprise> found;
    if (text.empty() || text[0] != '@') return found;
    const size_t wordEnd = commandEnd(text);
    const std::string_view word = text.substr(1, wordEnd - 1);
    const size_t lineEnd = word.find_first_of("\r\n");
    if (lineEnd != std::string_view::npos) {
        std::string reads(word.substr(0, kTextLimit));
        for (char& ch : reads) ch = lowered(ch);
        found.push_back({CommentSurprise::Kind::commandTookNextLine, 1, std::string(word.substr(0, lineEnd)), reads,
                         std::string(text.substr(0, lineEnd + 1))});
    }
    size_t i = wordEnd;
    CommentPiece w;
    for (int n = 0; n < kMaxCommentParameters && scanParameter(text, i, w); ++n) {
        if (w.form == Form::string || w.form == Form::token) continue;
        size_t last = w.end;
        while (last > w.begin && isBlank(text[last - 1])) --last;
        const std::string_view written = text.substr(w.begin, last - w.begin);
        if (written.find_first_of(" \r\n") == std::string_view::npos) continue;
        std::string works;
        for (size_t k = 0; k < written.size(); ++k) {
            if (isBlank(written[k]) && !isBlank(written[k - 1])) works += ',';
            works += written[k];
        }
        found.push_back({CommentSurprise::Kind::numberTookSpaces, w.begin, std::string(written), w.compact, works});
    }
    return found;
}

}  // namespace host
