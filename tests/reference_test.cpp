// The command table against the interpreter, the settings' defaults and the
// README's "Commands" section.
#include <fstream>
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

TEST_F(CommandTable, HoldsEveryWordOfTheInterpreterOnce) {
    std::set<std::string_view> words;
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        EXPECT_TRUE(words.insert(c.word).second) << c.word;
        EXPECT_FALSE(quillory::interpretComment(withWord(c.word))) << c.word << " is not a command";
        EXPECT_EQ(quillory::findCommand(c.word), &c);
        EXPECT_FALSE(c.effect.empty()) << c.word;
        EXPECT_FALSE(c.lasts.empty()) << c.word;
    }
    EXPECT_EQ(words.size(), 19u);
    // Near misses are no command, of the table or of the interpreter.
    for (const char* word : {"set_horizen", "rotate", "", "sethorizon"}) {
        EXPECT_EQ(quillory::findCommand(word), nullptr) << word;
        EXPECT_TRUE(quillory::interpretComment(withWord(word))) << word;
    }
    EXPECT_NE(quillory::findCommand("USINGBACKGROUND"), nullptr);  // the loader lowers what is written
}

TEST_F(CommandTable, DefaultsAreTheSettingsAtLoad) {
    const quillory::ViewSettings atLoad;
    int checked = 0;
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        if (c.defaults.empty()) continue;
        ++checked;
        quillory::viewSettings = {};
        // Every setting moved away from its default first, so that the
        // default comment has to bring it back.
        for (const char* away : {"@rotate_to 10", "@set_texture_scale 7", "@set_z_value 7", "@set_horizon 7, 7",
                                 "@set_rotational_offset 7", "@set_wrapping 1", "@set_mode7_picture_id 7",
                                 "@init_mode7 1", "@usingBackground 0"})
            comment(away);
        const std::string line = "@" + std::string(c.word) + " " + std::string(c.defaults);
        comment(line);
        const quillory::ViewSettings& s = quillory::viewSettings;
        using V = quillory::ViewSettings;
        const std::pair<std::string_view, bool (*)(const V&, const V&)> fields[] = {
            {"rotate_to", [](const V& a, const V& b) { return a.angle == b.angle; }},
            {"set_texture_scale",
             [](const V& a, const V& b) { return a.textureScaleX == b.textureScaleX && a.textureScaleY == b.textureScaleY; }},
            {"set_z_value", [](const V& a, const V& b) { return a.zValue == b.zValue; }},
            {"set_horizon",
             [](const V& a, const V& b) { return a.horizonRow == b.horizonRow && a.horizonOffset == b.horizonOffset; }},
            {"set_rotational_offset", [](const V& a, const V& b) { return a.rotationalOffset == b.rotationalOffset; }},
            {"set_wrapping", [](const V& a, const V& b) { return a.wrapping == b.wrapping; }},
            {"set_mode7_picture_id", [](const V& a, const V& b) { return a.mode7PictureId == b.mode7PictureId; }},
            {"init_mode7", [](const V& a, const V& b) { return a.mode7Enabled == b.mode7Enabled; }},
            {"usingBackground", [](const V& a, const V& b) { return a.usingBackground == b.usingBackground; }},
        };
        bool found = false;
        for (const auto& [word, same] : fields) {
            if (word != c.word) continue;
            found = true;
            EXPECT_TRUE(same(s, atLoad)) << line << " does not give the setting at load";
        }
        EXPECT_TRUE(found) << c.word << " has a default but no setting is checked";
    }
    EXPECT_EQ(checked, 9);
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
}

}  // namespace
