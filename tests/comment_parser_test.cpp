// The stand-in host's comment parser against the runtime's plugin loader's
// rules, one group of cases per rule, and the surprises the tools warn about.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "standin/standin.h"

namespace {

// What one slot must hold after the comment; unset fields are not checked.
struct Slot {
    // The kinds used here are 0 for a number, 1 for a quoted string and 2 for a bare token. It is
    // compared for each listed slot, unlike the two fields below.
    int kind;
    // Left empty for strings and tokens, because parsing one keeps whatever number the slot had
    // before.
    std::optional<double> number;
    // Null skips the check, while "" demands an empty text. The pointer is not owned: it must
    // point to a literal or to a string that outlives the case, such as k199.
    const char* text;
};
// Leaves the text unchecked, since a number does not clear the slot's old text. A row that must
// see both writes the slot out, as {0, 5.0, "text"}.
Slot num(double v) { return {0, v, nullptr}; }
Slot str(const char* t) { return {1, std::nullopt, t}; }
// Differs from str only in the kind, so a row using tok also proves that the word was not taken as
// a quoted string.
Slot tok(const char* t) { return {2, std::nullopt, t}; }

struct ParseCase {
    const char* rule;
    std::string before;    // parsed first into the same record ("" for none)
    std::string text;
    std::string command;
    // Counts the parameters of text alone. What before left in later slots is not counted, even
    // where slots goes on to check it.
    int count;
    std::vector<Slot> slots;  // from slot 0; may go past the count
};

// Makes CR and LF visible in failure messages and keeps the long rows, with 250 letters or 400
// digits, short. Other bytes pass through unchanged.
std::string shown(const std::string& t) {
    std::string out;
    for (const char c : t) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    // The cut is made after escaping, so an escape pair may be split at the 80th character. This
    // only affects the message, not the comparison.
    return out.size() > 80 ? out.substr(0, 80) + "..." : out;
}

// Runs one row. Both texts go into the same local record, so anything the second parse fails to
// overwrite is still there to be compared.
void check(const ParseCase& c) {
    SCOPED_TRACE(std::string(c.rule) + ": before \"" + shown(c.before) + "\", text \"" + shown(c.text) + "\"");
    // A new record for each row keeps the rows independent of each other: leftovers can come only
    // from the row's own before text.
    ParsedComment record{};
    if (!c.before.empty()) standin::parseCommentInto(c.before, record);
    standin::parseCommentInto(c.text, record);
    EXPECT_EQ(std::string(record.command), c.command);
    EXPECT_EQ(record.parameterCount, c.count);
    for (size_t i = 0; i < c.slots.size(); ++i) {
        const Slot& want = c.slots[i];
        const CommentParameter& got = record.parameters[i];
        EXPECT_EQ(got.kind, want.kind) << "slot " << i;
        if (want.number) {
            // Bit for bit: the sign of a zero and the infinities count.
            EXPECT_EQ(std::bit_cast<uint64_t>(got.number), std::bit_cast<uint64_t>(*want.number))
                << "slot " << i << ": " << got.number << " instead of " << *want.number;
        }
        // EXPECT_STREQ compares the characters; EXPECT_EQ on these would compare addresses.
        if (want.text != nullptr) {
            EXPECT_STREQ(got.text, want.text) << "slot " << i;
        }
    }
}

class CommentParser : public ::testing::Test {
protected:
    // The reset comes first, as it would otherwise wipe the values set after it. V and N
    // parameters are looked up in this host state even when the record parsed into is a local one.
    void SetUp() override {
        standin::resetHost();
        // The values chain on purpose. VV5 reads variable 5, which is 12, then variable 12, which
        // is 7. NV3 reads variable 3, which is 1, and so names actor 1, "Wren". NVV5 ends at actor
        // 7, who has no name here, and gives an empty string.
        standin::state().variables = {{5, 12}, {12, 7}, {3, 1}};
        standin::state().actorNames = {{1, "Wren"}, {2, "Old Tom"}};
    }
};

const std::string k199(199, 'a');
const std::string k250(250, 'a');
// This is 1e-331, below the smallest subnormal double of about 4.9e-324, so it must read as zero
// with its sign kept.
const std::string tiny = "0." + std::string(330, '0') + "1";
// This is 1e-321, still representable as a subnormal, so it must not be flushed to zero.
const std::string subnormal = "0." + std::string(320, '0') + "1";

// Some rows depend on the order of steps. Blanks go before the number is read, so "4 e 1" becomes
// 4e1, or 40. A 1 with 400 zeros and e-390 is 1e10, so digits and exponent must be combined before
// the range is judged. A leading comma yields an empty token, but a trailing one adds no
// parameter.
TEST_F(CommentParser, ReadsTheTextAsTheLoaderDoes) {
    // Positive infinity, the value strtod returns when a number is too large.
    const double inf = HUGE_VAL;
    const ParseCase cases[] = {
        // Only a text that starts with '@' is read; the record's other fields stay.
        {"'@' required", "", "set_horizon 50, 25", "", 0, {}},
        {"'@' must be the first character", "", " @set_horizon 50, 25", "", 0, {}},
        {"empty text", "", "", "", 0, {}},
        {"a text that is not read keeps the slots", "@a 1, 2", "set_horizon 9", "", 0, {num(1), num(2)}},

        // The command word: after '@' up to the first space, A-Z lowered, at most 199 bytes.
        {"command word alone", "", "@load_map_to_texture", "load_map_to_texture", 0, {}},
        {"command word lowered", "", "@Init_Mode7 True", "init_mode7", 1, {tok("true")}},
        {"only A-Z lowered", "", "@\xC4X_\xE4z", "\xC4x_\xE4z", 0, {}},
        {"a comma does not end the word", "", "@set_horizon,50 1", "set_horizon,50", 1, {num(1)}},
        {"nothing after '@'", "", "@", "", 0, {}},
        {"a space right after '@'", "", "@ 1, 2", "", 2, {num(1), num(2)}},
        {"word cut at 199 bytes", "", "@" + k250 + " 1", k199, 1, {num(1)}},
        {"a line break does not end the word", "", "@load_map_to_texture\r\n@init_mode7 true",
         "load_map_to_texture\r\n@init_mode7", 1, {tok("true")}},
        {"a space before the line break ends it", "", "@load_map_to_texture \r\nfoo", "load_map_to_texture", 1,
         {tok("foo")}},

        // Commas separate parameters; spaces, CR and LF are dropped wherever they stand.
        {"spaces do not separate", "", "@set_horizon 50 25", "set_horizon", 1, {num(5025)}},
        {"commas separate", "", "@set_horizon 50, 25", "set_horizon", 2, {num(50), num(25)}},
        {"blanks dropped around and inside", "", "@set_horizon   5 0 ,\r\n 2\r\n5  ", "set_horizon", 2,
         {num(50), num(25)}},
        {"lines joined by CR LF, comma at the line end", "", "@set_horizon 50,\r\n25", "set_horizon", 2,
         {num(50), num(25)}},
        {"a line break joins two numbers", "", "@set_horizon 50\r\n25", "set_horizon", 1, {num(5025)}},
        {"a tab is not dropped", "", "@x 5\t0, a\tB", "x", 2, {num(5), tok("a\tb")}},
        {"nothing between two commas: an empty token", "", "@x 1,,2", "x", 3, {num(1), tok(""), num(2)}},
        {"a comma first", "", "@x ,1", "x", 2, {tok(""), num(1)}},
        {"a comma last", "", "@x 1, ", "x", 1, {num(1)}},

        // A number (first character a digit, '.' or '-') reads as BASIC's Val.
        {"numbers as written", "", "@x -3.5e2, .5, -.5, 5., 007, 2E+2, 1e-2, -0", "x", 8,
         {num(-350), num(0.5), num(-0.5), num(5), num(7), num(200), num(0.01), num(-0.0)}},
        {"the longest leading number", "", "@x 1e, 1e+, 1.2.3, 12abc, 1-2, 3e2x, 4 e 1, 1.5E-1.9", "x", 8,
         {num(1), num(1), num(1.2), num(12), num(1), num(300), num(40), num(0.15)}},
        {"nothing readable reads 0", "", "@x -, ., -x, 0x10, --5, -.e5, .e5", "x", 7,
         {num(0), num(0), num(0), num(0), num(0), num(0), num(0)}},
        {"a '+' first is a token", "", "@x +5", "x", 1, {tok("+5")}},
        {"beyond the range: infinity or zero, as strtod", "",
         "@x 1e999, -1e999, 1e-999, -1e-999, 1e99999999999999999999", "x", 5, {num(inf), num(-inf), num(0.0), num(-0.0), num(inf)}},
        {"many digits", "", "@x 1" + std::string(400, '0') + ", 1" + std::string(400, '0') + "e-390, " + tiny +
                                ", -" + tiny + ", " + subnormal,
         "x", 5,
         {num(inf), num(1e10), num(0.0), num(-0.0), num(std::strtod(subnormal.c_str(), nullptr))}},

        // A string keeps every character up to the closing quote.
        {"doubled quote", "", "@x \"He said \"\"hi\"\"\"", "x", 1, {str("He said \"hi\"")}},
        {"case and spaces kept, the rest dropped", "", "@x \"Ab C\" junk, 2", "x", 2, {str("Ab C"), num(2)}},
        {"a comma inside quotes", "", "@x \"a,b\", 2", "x", 2, {str("a,b"), num(2)}},
        {"a line break inside quotes", "", "@x \"a\r\nb\"", "x", 1, {str("a\r\nb")}},
        {"blanks before the quote", "", "@x  \r\n \"a\"", "x", 1, {str("a")}},
        {"an empty string", "", "@x \"\", \"\"\"\"", "x", 2, {str(""), str("\"")}},
        {"not closed: to the end", "", "@x \"abc, 2", "x", 1, {str("abc, 2")}},
        {"string cut at 199 bytes", "", "@x \"" + k250 + "\"", "x", 1, {str(k199.c_str())}},

        // Anything else is a token: blanks dropped, A-Z lowered.
        {"tokens", "", "@x True, Picture/A.png, tr ue, a\"B c\"", "x", 4,
         {tok("true"), tok("picture/a.png"), tok("true"), tok("a\"bc\"")}},
        {"token cut at 199 bytes", "", "@x " + k250, "x", 1, {tok(k199.c_str())}},

        // V before a number reads a game variable, once per V; N gives an actor's name.
        {"variables", "", "@x V5, v5, VV5, vV5, V 5, V5.9, V-2, V99, V1e99, V-1e99", "x", 10,
         {num(12), num(12), num(7), num(7), num(12), num(12), num(0), num(0), num(0), num(0)}},
        {"V without a number is a token", "", "@x Vx, V, VN5", "x", 3, {tok("vx"), tok("v"), tok("vn5")}},
        {"actor names", "", "@x N1, N 2, NV3, NVV5, N9, N-1", "x", 6,
         {str("Wren"), str("Old Tom"), str("Wren"), str(""), str(""), str("")}},
        {"N without a number, or lower case, is a token", "", "@x Nx, n1, N, NN1", "x", 4,
         {tok("nx"), tok("n1"), tok("n"), tok("nn1")}},

        // One reused record: only the command word and the count are cleared.
        {"a missing second parameter reads the previous comment's", "@set_horizon 80, 30", "@set_horizon 50",
         "set_horizon", 1, {num(50), num(30)}},
        {"slots past the count keep kind, number and text", "@a 1, \"x\", Tok", "@b 9", "b", 1,
         {num(9), str("x"), tok("tok")}},
        {"a number leaves the slot's text", "@a \"text\"", "@b 5", "b", 1, {{0, 5.0, "text"}}},
        {"a string or token leaves the slot's number", "@a 5, 6", "@b \"t\", u", "b", 2,
         {{1, 5.0, "t"}, {2, 6.0, "u"}}},
    };
    for (const ParseCase& c : cases) check(c);
}

TEST_F(CommentParser, FillsAtMost99Parameters) {
    // Number i lands in slot i - 1, so a shifted or skipped slot shows up as a wrong value.
    std::string many = "@x ";
    for (int i = 1; i <= 120; ++i) many += std::to_string(i) + ", ";
    ParsedComment record{};
    // A marker that is not among the numbers 1 to 120, so a write to this slot cannot go
    // unnoticed.
    record.parameters[99].number = -1.0;
    standin::parseCommentInto(many, record);
    EXPECT_EQ(record.parameterCount, standin::kMaxCommentParameters);
    // Slot 98 still holds 99: the numbers 100 to 120 are dropped and do not overwrite the last
    // slot filled.
    EXPECT_EQ(record.parameters[98].number, 99.0);
    EXPECT_EQ(record.parameters[99].number, -1.0);  // the record's last slot is never written
}

// parseComment returns a reference to the host's own record, so a result kept from an earlier call
// changes with the next one. Copy it if the old values are needed.
TEST_F(CommentParser, TheHostKeepsOneRecordUntilItIsReset) {
    const ParsedComment& first = standin::parseComment("@set_horizon 80, 30");
    const ParsedComment& second = standin::parseComment("@set_horizon 50");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&second, &standin::state().comment);
    // The second comment has one parameter, so slot 1 still holds the 30 of the first.
    EXPECT_EQ(second.parameters[1].number, 30.0);
    standin::resetHost();
    EXPECT_EQ(standin::state().comment.parameters[1].number, 0.0);
    // With the record cleared, the same one-parameter comment now finds 0 in slot 1 where it found
    // 30 before.
    EXPECT_EQ(standin::parseComment("@set_horizon 50").parameters[1].number, 0.0);
}

struct SurpriseCase {
    std::string text;
    // In the order they occur in the text; empty means that nothing may be reported.
    std::vector<standin::CommentSurprise> expected;
};

TEST(CommentSurprises, NumbersThatTookSpacesAndWordsThatTookTheNextLine) {
    using Kind = standin::CommentSurprise::Kind;
    // Each entry gives the kind, the zero-based byte offset, the text as written, what the parser
    // makes of it, and a spelling that works. In "@set_horizon 50 25" the 5 stands at offset 13.
    // The suggested spelling adds commas and keeps the blanks, so "1 2  3" becomes "1, 2,  3". For
    // a command word the offset skips the '@', but the suggestion includes it. A token such as "tr
    // ue" also loses its space but is not reported.
    const SurpriseCase cases[] = {
        {"@set_horizon 50 25", {{Kind::numberTookSpaces, 13, "50 25", "5025", "50, 25"}}},
        {"@x 1 2  3, 4", {{Kind::numberTookSpaces, 3, "1 2  3", "123", "1, 2,  3"}}},
        {"@x 7, V5 3", {{Kind::numberTookSpaces, 6, "V5 3", "V53", "V5, 3"}}},
        {"@x 50\r\n25", {{Kind::numberTookSpaces, 3, "50\r\n25", "5025", "50,\r\n25"}}},
        {"@load_map_to_texture\r\n@init_mode7 true",
         {{Kind::commandTookNextLine, 1, "load_map_to_texture", "load_map_to_texture\r\n@init_mode7",
           "@load_map_to_texture"}}},
        {"@Load\r\nA 1 2", {{Kind::commandTookNextLine, 1, "Load", "load\r\na", "@Load"},
                            {Kind::numberTookSpaces, 9, "1 2", "12", "1, 2"}}},
        // What the game reads as written: nothing to say.
        {"@set_horizon 50, 25", {}},
        {"@set_horizon  50 ,\r\n 25 ", {}},
        {"@load_map_to_texture \r\nx", {}},
        {"@x \"a b\", tr ue", {}},
        {"set_horizon 50 25", {}},
        {"", {}},
    };
    for (const SurpriseCase& c : cases) {
        SCOPED_TRACE(shown(c.text));
        const std::vector<standin::CommentSurprise> got = standin::commentSurprises(c.text);
        // Must be an ASSERT: the loop indexes both lists by got's size, so going on after a
        // mismatch could read past the end of expected. A failure here also ends the test before
        // the remaining rows.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << i;
            EXPECT_EQ(got[i].at, c.expected[i].at) << i;
            EXPECT_EQ(got[i].written, c.expected[i].written) << i;
            EXPECT_EQ(got[i].reads, c.expected[i].reads) << i;
            EXPECT_EQ(got[i].works, c.expected[i].works) << i;
        }
    }
}

}  // namespace
