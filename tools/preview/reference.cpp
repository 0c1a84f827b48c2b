// The command reference, made from the plugin's command table: as Markdown
// for the README and as plain text for the terminal.
#include <sstream>
#include <vector>

#include "plugin/command_table.h"
#include "tools/preview/preview.h"

namespace preview {

namespace {

using quillory::CommandInfo;
using quillory::ParameterInfo;

// The first entry is the lead-in paragraph; the later ones start with "- " and are list items.
// commandsMarkdown sets the first apart with a blank line, and commandsText picks its layout by
// that "- ". Backticks are Markdown code marks that commandsText removes, so a rule cannot use one
// as plain text.
constexpr std::string_view kRules[] = {
    "A comment whose text starts with `@` is handed to the plugins by the game's plugin loader, which reads it "
    "like this:",
    "- The command word runs from the `@` to the first space. Letter case does not matter: the loader lowers it. "
    "A command without parameters must be the whole comment: a second line of the same comment is taken into "
    "its word.",
    "- Parameters are separated by commas. The loader drops every space, so `@set_horizon 50 25` reads as one "
    "number, 5025; write `@set_horizon 50, 25`.",
    "- A number starts with a digit, `.` or `-` (`-3.5e2`); `V5` reads game variable 5 instead. A bare word or a "
    "text where a number is read gives no number: the command reads the number an earlier comment left in that "
    "parameter's slot.",
    "- A text is written in double quotes (`\"Panorama/Sky.png\"`; `\"\"` inside stands for one quote). A bare "
    "word is lowered and loses its spaces.",
    "- A truth value is a number, true when not 0, or a text, true only when it starts with T, t, Y or y: "
    "`true`, `yes` and `1` are true; `on`, `enabled` and `\"1\"` (a text) read false.",
    "- A parameter left out reads whatever the previous comment left in its slot: give every parameter.",
    "- Units: degrees turn clockwise as the map is seen from above (0 east, 90 south, 270 north); distances are "
    "map pixels (16 to a tile) and tiles, screen rows count 0 to 239 from the top. No command takes the "
    "runtime's 1/16-pixel units.",
    "- A map change (the two teleport commands), a new game and a loaded game throw away the floor, the "
    "background, the boundary tile and the sprites and stop drawing; the settings stay.",
};

// Builds the form on one line, the separator standing before the bracket: a required x and an
// optional y give "@word x, [y]". commandsListText nests its brackets in another way and does not
// use this.
std::string usage(const CommandInfo& c) {
    std::string s = "@" + std::string(c.word);
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const ParameterInfo& p = c.parameters[i];
        s += i == 0 ? " " : ", ";
        s += p.optional ? "[" + std::string(p.name) + "]" : std::string(p.name);
        if (p.repeats) s += ", ...";
    }
    return s;
}

std::string describe(const ParameterInfo& p) {
    std::string s = std::string(p.name) + ": " + std::string(quillory::kindName(p.kind));
    // Choices a, b and c come out as " (a, b or c)". A single choice gives " (a)", because the
    // test for the first one comes before the test for the last.
    for (size_t i = 0; i < p.choices.size(); ++i)
        s += (i == 0 ? " (" : i + 1 == p.choices.size() ? " or " : ", ") + std::string(p.choices[i]) +
             (i + 1 == p.choices.size() ? ")" : "");
    if (!p.unit.empty()) s += ", " + std::string(p.unit);
    if (p.optional) s += ", optional";
    if (p.repeats) s += ", one or more";
    return s;
}

// Words of `text` in lines of at most `width` characters, each after `indent`.
std::string wrap(std::string_view text, size_t width, const std::string& indent) {
    // Extraction splits at whitespace of every kind, so line breaks and runs of spaces in the text
    // become single spaces.
    std::istringstream words{std::string(text)};
    std::string word, line, out;
    while (words >> word) {
        // The 1 is the space before the word: at width 10, "abcd" still takes a word of 5
        // characters and breaks before one of 6. The indent is not counted in width. A word longer
        // than width gets a line of its own, uncut.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // Each line, the last included, ends in a newline. A text without words gives an empty string,
    // not an indented blank line; callers that index the result depend on getting at least one
    // word.
    if (!line.empty()) out += indent + line + "\n";
    return out;
}

}  // namespace

std::string commandsMarkdown() {
    std::string s = "## Commands\n\n";
    for (std::string_view rule : kRules) {
        s += rule;
        s += '\n';
        // Compares the text, not the position. The blank line separates the lead-in paragraph from
        // the Markdown list.
        if (rule == kRules[0]) s += '\n';
    }
    s += "\n| command | parameters | default | what it does | takes effect |\n|---|---|---|---|---|\n";
    for (const CommandInfo& c : quillory::commandTable()) {
        std::string parameters;
        // Parameters are joined with "; " because describe already puts commas inside each one.
        for (const ParameterInfo& p : c.parameters) parameters += (parameters.empty() ? "" : "; ") + describe(p);
        s += "| `" + usage(c) + "` | " + (parameters.empty() ? "none" : parameters) + " | " +
             quillory::defaultsOf(c) + " | " + std::string(c.effect) + " | " +
             std::string(c.lasts) + " |\n";
    }
    return s;
}

std::string commandText(const CommandInfo& c) {
    std::string s = usage(c) + "\n";
    for (const ParameterInfo& p : c.parameters) s += "    " + describe(p) + "\n";
    // The line is left out when there is no default, whereas the Markdown table keeps an empty
    // cell to hold its column.
    if (const std::string defaults = quillory::defaultsOf(c); !defaults.empty()) s += "    default: " + defaults + "\n";
    // 74 characters after an indent of 4 make lines of at most 78 columns, as wide as the rules in
    // commandsText.
    s += wrap(c.effect, 74, "    ");
    // The full stop is added here, so the table's text has to come without one. The label goes
    // through wrap too and counts towards the width.
    s += wrap("When: " + std::string(c.lasts) + ".", 74, "    ");
    return s;
}

std::string commandsText() {
    std::string s;
    for (std::string_view rule : kRules) {
        // Backticks go before wrapping, so that the line widths count just the characters shown.
        std::string plain;
        for (const char ch : rule)
            if (ch != '`') plain += ch;
        if (plain.starts_with("- ")) {
            // The item is wrapped without its "- " under an indent of two spaces, and then the
            // first space becomes the dash: later lines align with the text, not the dash. Width
            // 76 plus 2 matches the 78 of the plain paragraph. The item needs text after its "- ",
            // or there is no first character to replace.
            std::string item = wrap(plain.substr(2), 76, "  ");
            item[0] = '-';
            s += item;
        } else {
            s += wrap(plain, 78, "");
        }
    }
    for (const CommandInfo& c : quillory::commandTable()) s += "\n" + commandText(c);
    return s;
}

std::string commandsListText() {
    constexpr size_t kColumn = 39, kWidth = 79;  // where the summaries start, the longest line
    const std::string indent(kColumn, ' ');
    std::string s;
    for (const CommandInfo& c : quillory::commandTable()) {
        // The form as a designer types it: texts in quotes (a word of a
        // parameter's choices bare), truth values as true|false, the optional parameters in brackets: together,
        // or each in its own when read alone.
        std::vector<std::string> parts;
        // optional collects the opened brackets and their names, closing the matching "]" marks.
        // After a required a, optional b and c give "[, b, c]"; when c can be read alone they give
        // "[, b[, c]]". With no required parameter before them the latter is " [b[, c]]".
        std::string optional, closing;
        for (const ParameterInfo& p : c.parameters) {
            const bool quoted = p.kind == quillory::ParameterKind::Text && p.choices.empty();
            const std::string form = quoted                                     ? "\"" + std::string(p.name) + "\""
                                     : p.kind == quillory::ParameterKind::Truth ? std::string("true|false")
                                                                                : std::string(p.name);
            const std::string written = p.repeats ? form + ", ..." : form;
            // One read alone opens a bracket of its own, inside those before it.
            if (!p.optional) parts.push_back((parts.empty() ? " " : ", ") + written);
            else if (optional.empty() || p.alone) optional += (parts.empty() && optional.empty() ? " [" : "[, ") + form;
            else optional += ", " + form;
            // The same condition as for opening a bracket, so that there are as many closing marks
            // as opening ones.
            if (p.optional && (closing.empty() || p.alone)) closing += "]";
        }
        // The whole optional group is one part: the line can break before it but not inside it,
        // and it follows the required parameters.
        if (!optional.empty()) parts.push_back(optional + closing);
        std::string line = "  @" + std::string(c.word);
        // Aligns continued lines with the first parameter: for the word "ab" the line is 5
        // characters long, and the parameters start after 6.
        const std::string continued(line.size() + 1, ' ');
        for (const std::string& part : parts) {
            // A part carries its own separator. At a break the comma stays at the end of the old
            // line and the new one starts with the name; a leading space is dropped, and a part
            // that starts with "[, " moves down unchanged.
            if (line.size() + part.size() > kWidth) {
                const bool comma = part.starts_with(", ");
                s += line + (comma ? "," : "") + "\n";
                line = continued + part.substr(comma ? 2 : part.starts_with(" ") ? 1 : 0);
            } else {
                line += (part.starts_with("[,") ? " " : "") + part;
            }
        }
        std::string summary(c.summary);
        if (const std::string defaults = quillory::defaultsOf(c); !defaults.empty()) summary += " (" + defaults + ")";
        std::string wrapped = wrap(summary, kWidth - kColumn, indent);
        // The 1 keeps at least one space before the summary: a form of 38 characters shares its
        // line with the summary, one of 39 puts it on the next line.
        if (line.size() + 1 <= kColumn) {
            line.resize(kColumn, ' ');
            // The padded form takes the place of the first line's indent, which is exactly kColumn
            // characters; later lines keep theirs. substr throws on a shorter string, so a command
            // needs a summary or a default to show.
            s += line + wrapped.substr(kColumn);
        } else {
            s += line + "\n" + wrapped;
        }
    }
    return s;
}

}  // namespace preview
