// The command table against the interpreter, the settings' defaults and the
// README's "Commands" section.
#include <algorithm>
#include <fstream>
#include <type_traits>
#include <variant>
#include <set>
#include <sstream>

#include "plugin/command_table.h"
#include "plugin/commands.h"
#include "core/state.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "tools/preview/preview.h"

namespace {

class CommandTable : public testing_support::PluginTest {};

ParsedComment withWord(std::string_view word) {
    ParsedComment c;
    const size_t n = std::min(word.size(), sizeof c.command - 1);
    std::copy_n(word.data(), n, c.command);
    return c;
}

std::string lowered(std::string_view word) {
    std::string s(word);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The words the interpreter must take: each row's word as written and as the
// loader hands it over, lowered.
std::set<std::string> tableWords() {
    std::set<std::string> words;
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        words.insert(std::string(c.word));
        words.insert(lowered(c.word));
    }
    return words;
}

// Words near the table's: other letter cases, a letter more or less, parts
// run together, another line taken in; and words of no row at all.
std::vector<std::string> nearWords() {
    std::vector<std::string> near = {"", "rotate", "foo", "sethorizon", "set_horizen", "mode7", "usingBACKGROUND"};
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        const std::string w(c.word);
        std::string upper = w, capital = w;
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        capital[0] = upper[0];
        for (const std::string& v : {upper, capital, w + "_", w + "s", w.substr(0, w.size() - 1), w.substr(1),
                                     " " + w, w + " ", w + "\r\n@init_mode7", w + "1"})
            near.push_back(v);
    }
    return near;
}

// Both directions: every row's word runs that row's handler, and every word
// the interpreter takes is a row's.
TEST_F(CommandTable, HoldsEveryWordOfTheInterpreterOnce) {
    std::set<std::string_view> words;
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        EXPECT_TRUE(words.insert(c.word).second) << c.word;
        EXPECT_NE(c.run, nullptr) << c.word;
        for (const std::string& written : {std::string(c.word), lowered(c.word)}) {
            EXPECT_EQ(quillory::dispatchedCommand(written), &c) << written;
            EXPECT_FALSE(quillory::interpretComment(withWord(written))) << written << " is not a command";
        }
        EXPECT_EQ(quillory::findCommand(c.word), &c);
        EXPECT_FALSE(c.effect.empty()) << c.word;
        EXPECT_FALSE(c.lasts.empty()) << c.word;
        EXPECT_FALSE(c.summary.empty()) << c.word;
    }
    EXPECT_EQ(words.size(), 28u);  // the nineteen words of the first release, glide, set_camera, set_sky_turn,
                                   // set_sky_horizon, set_floor_samples, set_tile_animation,
                                   // set_upright_terrain, set_upright_tiles and set_fog
    const std::set<std::string> taken = tableWords();
    for (const std::string& word : nearWords()) {
        const bool ours = taken.contains(word);
        EXPECT_EQ(quillory::interpretComment(withWord(word)), !ours) << word;
        const quillory::CommandInfo* row = quillory::dispatchedCommand(word);
        EXPECT_EQ(row != nullptr, ours) << word;
        if (row != nullptr) {
            EXPECT_TRUE(word == row->word || word == lowered(row->word)) << word;
        }
    }
    // Near misses are no command of the table either; the table's lookup ignores letter case.
    for (const char* word : {"set_horizen", "rotate", "", "sethorizon"})
        EXPECT_EQ(quillory::findCommand(word), nullptr) << word;
    EXPECT_NE(quillory::findCommand("USINGBACKGROUND"), nullptr);  // the loader lowers what is written
}

// A comment that sets each of a row's settings to something other than its default.
std::string awayLine(const quillory::CommandInfo& c) {
    std::string line = "@" + std::string(c.word);
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const quillory::ParameterInfo& p = c.parameters[i];
        const bool truth = p.kind == quillory::ParameterKind::Truth;
        std::string value = truth ? (quillory::parameterDefault(p) == "true" ? "false" : "true") : "7";
        if (!p.choices.empty()) {  // the word after the default's
            const size_t at = quillory::choiceIndex(p, quillory::parameterDefault(p).value_or(""));
            value = std::string(p.choices[at == std::string_view::npos ? 0 : (at + 1) % p.choices.size()]);
        }
        line += (i == 0 ? " " : ", ") + value;
    }
    return line;
}

// Whether the setting of `p` holds the same value in both.
bool same(const quillory::ParameterInfo& p, const quillory::ViewSettings& a, const quillory::ViewSettings& b) {
    return std::visit(
        [&](auto field) {
            if constexpr (std::is_same_v<decltype(field), std::monostate>) return true;
            else return a.*field == b.*field;
        },
        p.setting);
}

TEST_F(CommandTable, DefaultsAreTheSettingsAtLoad) {
    const quillory::ViewSettings atLoad;
    int checked = 0;
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        const std::string defaults = quillory::defaultsOf(c);
        if (defaults.empty()) continue;
        ++checked;
        quillory::viewSettings = {};
        // Every setting moved away from its default first, so that the
        // default comment has to bring it back.
        for (const quillory::CommandInfo& other : quillory::commandTable())
            if (!quillory::defaultsOf(other).empty()) comment(awayLine(other));
        for (const quillory::ParameterInfo& p : c.parameters)
            EXPECT_FALSE(same(p, quillory::viewSettings, atLoad)) << awayLine(c) << " leaves " << p.name;
        const std::string line = "@" + std::string(c.word) + " " + defaults;
        comment(line);
        for (const quillory::ParameterInfo& p : c.parameters)
            EXPECT_TRUE(same(p, quillory::viewSettings, atLoad)) << line << " does not give " << p.name << " at load";
        if (c.word == "set_texture_scale") {
            EXPECT_EQ(quillory::viewSettings.textureScaleY, atLoad.textureScaleY);
        }
    }
    EXPECT_EQ(checked, 14);
    // The defaults as the reference shows them.
    const std::pair<std::string_view, std::string_view> shown[] = {
        {"rotate_to", "270"}, {"set_horizon", "50, 25"}, {"set_wrapping", "false, both"}, {"usingBackground", "true"},
        {"set_z_value", "90"}, {"rotate_right_by", ""}};
    for (const auto& [word, text] : shown) EXPECT_EQ(quillory::defaultsOf(*quillory::findCommand(word)), text);
}

TEST(CommandReference, ReadmeSectionIsTheTable) {
    std::ifstream file(QUILLORY_README);
    ASSERT_TRUE(file) << QUILLORY_README;
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const size_t start = readme.find("## Commands\n");
    ASSERT_NE(start, std::string::npos) << "the README has no Commands section";
    size_t end = readme.find("\n## ", start + 1);
    if (end == std::string::npos) end = readme.size();
    const std::string section = readme.substr(start, end - start);
    // Blank lines at the section's end are not part of it.
    std::string expected = preview::commandsMarkdown();
    std::string got = section;
    while (!got.empty() && got.back() == '\n') got.pop_back();
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(got, expected) << "regenerate it with: quillory-preview commands --markdown";
    for (const quillory::CommandInfo& c : quillory::commandTable())
        EXPECT_NE(section.find("`@" + std::string(c.word)), std::string::npos) << c.word;
}

// The bundle README's "All commands" list, from the heading to the first
// blank line, is the table's list.
TEST(CommandReference, BundleReadmeListIsTheTable) {
    std::ifstream file(QUILLORY_BUNDLE_README, std::ios::binary);
    ASSERT_TRUE(file) << QUILLORY_BUNDLE_README;
    std::stringstream text;
    text << file.rdbuf();
    std::string readme = text.str();
    readme.erase(std::remove(readme.begin(), readme.end(), '\r'), readme.end());
    const std::string heading = "All commands\n------------\n\n";
    const size_t start = readme.find(heading);
    ASSERT_NE(start, std::string::npos) << "the bundle README has no list of commands";
    const size_t from = start + heading.size();
    const size_t end = readme.find("\n\n", from);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(readme.substr(from, end + 1 - from), preview::commandsListText())
        << "write preview::commandsListText() there";
    for (const quillory::CommandInfo& c : quillory::commandTable())
        EXPECT_NE(readme.find("  @" + std::string(c.word) + " ", from), std::string::npos) << c.word;
}

}  // namespace

namespace {

TEST(CommandReference, PrintedByThePreviewTool) {
    using testing_support::runProgram;
    const testing_support::ToolRun all = runProgram(QUILLORY_PREVIEW, "commands");
    EXPECT_EQ(all.status, 0) << all.output;
    for (const quillory::CommandInfo& c : quillory::commandTable())
        EXPECT_NE(all.output.find("\n@" + std::string(c.word)), std::string::npos) << c.word;
    const testing_support::ToolRun one = runProgram(QUILLORY_PREVIEW, "commands @Set_Horizon");
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.output.rfind("@set_horizon ROW, OFFSET\n", 0), 0u) << one.output;
    EXPECT_NE(one.output.find("default: 50, 25"), std::string::npos) << one.output;
    EXPECT_EQ(one.output.find("rotate_to"), std::string::npos);
    const testing_support::ToolRun bad = runProgram(QUILLORY_PREVIEW, "commands set_horizen");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("\"set_horizen\" is not a command word"), std::string::npos) << bad.output;
    const testing_support::ToolRun markdown = runProgram(QUILLORY_PREVIEW, "commands --markdown");
    EXPECT_EQ(markdown.output, preview::commandsMarkdown());
    // --help lists every word, each once, after "The words:".
    const testing_support::ToolRun help = runProgram(QUILLORY_PREVIEW, "--help");
    EXPECT_EQ(help.status, 0);
    const size_t words = help.output.find("The words:");
    ASSERT_NE(words, std::string::npos) << help.output;
    std::istringstream listed(help.output.substr(words + 10, help.output.find('.', words) - words - 10));
    std::vector<std::string> got;
    for (std::string w; listed >> w;) got.push_back(w);
    std::vector<std::string> expected;
    for (const quillory::CommandInfo& c : quillory::commandTable()) expected.emplace_back(c.word);
    EXPECT_EQ(got, expected);
}

}  // namespace
