// quillory.dll's reports in test play: the lint's checks of one comment on
// the game as the host shows it, each comment once per test play, shown in
// message boxes up to a limit and written whole to the game folder's report file.
#include "tools/lint/test_play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/game_file.h"
#include "host/host.h"
#include "plugin/readout.h"

namespace lint {

namespace {

// Bytes of the path buffer that found() hands the host; the path itself is dropped and just the
// yes or no is used.
constexpr int32_t kFoundNameSize = 1024;

char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

// The graphics of the game, found and read through the host as the plugin finds and loads them.
class HostFiles final : public GraphicFiles {
public:
    bool found(const std::string& name) const override {
        char path[kFoundNameSize];
        return host::findGraphicFile(name.c_str(), path, kFoundNameSize);
    }

    // Loads the graphic into a temporary host image to read its measures. No file, no image handle
    // or a failed load each give nullopt, and once the handle exists every path passes
    // destroyImage, so a lookup leaves no image behind.
    std::optional<std::pair<int64_t, int64_t>> size(const std::string& name) const override {
        if (!found(name)) return std::nullopt;
        const ImageHandle image = host::createImage();
        if (!image) return std::nullopt;
        std::optional<std::pair<int64_t, int64_t>> size;
        if (host::loadImage(image, quillory::graphicFileName(name).c_str(), false, false))
            if (const HostImage* read = host::image(image)) size = std::pair{int64_t(read->width), int64_t(read->height)};
        host::destroyImage(image);
        return size;
    }

    std::string shown(const std::string& name) const override { return name; }
    std::string searched() const override {
        return std::string("the game folder ") + host::gameFolder() + " and the RTP";
    }
    std::string rtpHint() const override { return "the RTP is where its installer recorded it in the registry"; }
};

// A plain function, so that its address fits MapContext::hasEventWithId. Asking the host for one
// id at a time spares gameFindings from filling the eventIds set for each comment.
bool hasEvent(int32_t id) { return bool(host::eventById(id)); }

// Has no state and lives as long as the module, which is what lets gameFindings point to it
// without owning it.
const HostFiles hostFiles;

// FNV-1a over the bytes of the site and the text; never 0 (a free slot).
uint64_t hashOf(std::string_view text, const CommentSite& site) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(bytes)[i];
            h *= 1099511628211ull;
        }
    };
    // The four numbers are hashed ahead of the text, so the same comment on another line or page
    // counts as a different one and is checked there too.
    const int32_t where[] = {site.map, site.event, site.page, site.line};
    add(where, sizeof where);
    add(text.data(), text.size());
    return h == 0 ? 1 : h;
}

// The site's name in `text`, without the heap.
std::string_view formatSite(const CommentSite& site, char (&text)[128]) {
    const long long map = site.map, event = site.event, page = site.page, line = int64_t(site.line) + 1;
    int n = 0;
    if (site.event < 0)
        n = std::snprintf(text, sizeof text, "map %lld, common event %lld, line %lld", map, -event, line);
    else if (site.event == 0)
        n = std::snprintf(text, sizeof text, "map %lld, battle event, page %lld, line %lld", map, page, line);
    else
        n = std::snprintf(text, sizeof text, "map %lld, event %lld, page %lld, line %lld", map, event, page, line);
    // snprintf returns the length it wanted, or a negative value on failure; the clamp keeps the
    // view within the 127 characters the buffer can hold.
    return std::string_view(text, size_t(std::clamp(n, 0, int(sizeof text) - 1)));
}

}  // namespace

std::string siteName(const CommentSite& site) {
    char text[128];
    return std::string(formatSite(site, text));
}

bool isTestPlay(std::string_view commandLine) {
    // Arguments are separated by blanks; one in quotes is the word without them.
    size_t i = 0;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
        const size_t start = i;
        while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
        std::string_view word = commandLine.substr(start, i - start);
        // The size test keeps a lone quote mark, which is both front and back, from making size()
        // - 2 wrap around.
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
        // A word at position 0 is the program's own name and does not count: in "RPG_RT.exe
        // TestPlay" the match starts at 11. Trailing blanks give an empty word, which matches
        // nothing.
        if (start > 0 && sameLetters(word, "TestPlay")) return true;
    }
    return false;
}

ReportTo reportSetting(std::string_view value) {
    if (sameLetters(value, "off")) return ReportTo::Off;
    if (sameLetters(value, "file")) return ReportTo::File;
    return ReportTo::Messages;
}

std::vector<Finding> gameFindings(std::string_view text, const CommentSite& site, ListState& list) {
    Context context;
    // The aliasing constructor with an empty owner makes a shared_ptr that deletes nothing and
    // needs no control block, so building the context takes no heap memory here.
    context.files = std::shared_ptr<const GraphicFiles>(std::shared_ptr<const GraphicFiles>(), &hostFiles);  // not owned
    const MapSize size = host::mapSize();
    context.map.known = size.width > 0 && size.height > 0;  // no map yet: nothing known of it
    context.map.id = site.map;
    context.map.width = size.width;
    context.map.height = size.height;
    context.map.hasEventWithId = &hasEvent;
    // What the game has now, not what the comments before this one say.
    const quillory::ViewSettings& settings = quillory::readout::settings();
    // checkComment may change the list, so these fields are set anew for each comment. Two things
    // do carry over: the reading storage in list.read, and view.heroHeight, which the settings
    // copied here do not give.
    list.checkOrder = true;
    list.mapLoaded = bool(quillory::readout::mapTexture());
    list.view.zValue = settings.zValue;
    list.view.textureScale = settings.textureScaleX;
    list.view.horizonRow = settings.horizonRow;
    list.view.horizonOffset = settings.horizonOffset;
    list.view.rotationalOffset = settings.rotationalOffset;
    std::vector<Finding> findings;
    // The view into this buffer has to last only for the call; a Finding holds its site as a
    // string of its own.
    char where[128];
    checkComment(text, context, list, formatSite(site, where), findings);
    return findings;
}

std::string reportLine(const Finding& finding) {
    std::string line = std::string(kReportCaption) + ": " + formatFinding(finding);
    // Keeps 1997 bytes and adds three dots, which makes exactly kReportLength.
    if (line.size() > kReportLength) line = line.substr(0, kReportLength - 3) + "...";
    return line;
}

// An open-addressed table with linear probing: the search starts at the hash modulo 4096 and steps
// on, wrapping at the end, until it meets the same hash or a free slot. Entries are never removed,
// so a free slot proves the hash is not there. At most 4095 are stored; after that a new comment
// is answered as if already checked.
bool TestPlayReports::checkedBefore(std::string_view text, const CommentSite& site) {
    const uint64_t h = hashOf(text, site);
    for (size_t n = 0, i = size_t(h % kCheckedComments); n < kCheckedComments; ++n, i = (i + 1) % kCheckedComments) {
        if (checked_[i] == h) return true;
        if (checked_[i] != 0) continue;
        // A full table leaves some room free, so that a lookup ends; past it, nothing new is checked.
        if (checkedCount_ + 1 >= kCheckedComments) return true;
        checked_[i] = h;
        ++checkedCount_;
        return false;
    }
    return true;
}

void TestPlayReports::comment(std::string_view text, const CommentSite& site) {
    if (!started_) {
        // Set before anything that may throw, with reporting off: if the set-up below fails, it is
        // not tried again and reports stay off for the rest of the run.
        started_ = true;
        reportTo_ = ReportTo::Off;
        if (isTestPlay(host::commandLine())) {
            reserveReading(list_.read);  // from now on reading a comment allocates nothing
            char value[32];
            reportTo_ = host::pluginSetting("quillory", "Reports", value, sizeof value) ? reportSetting(value)
                                                                                          : ReportTo::Messages;
        }
    }
    // checkedBefore must stand last, because it records what it is asked about: texts that are no
    // command would otherwise use up slots. The comment is thus marked before it is checked, and a
    // check that throws is not repeated.
    if (reportTo_ == ReportTo::Off || text.empty() || text[0] != '@' || checkedBefore(text, site)) return;
    const std::vector<Finding> findings = gameFindings(text, site, list_);
    if (!findings.empty()) report(findings);
}

// Tells where the rest can be read according to fileWritten_, so report() has to try the file
// before it calls this.
std::string TestPlayReports::lastMessage(size_t unshown) const {
    std::string s = std::string(kReportCaption) + ": " + std::to_string(unshown) + " more " +
                    (unshown == 1 ? "mistake" : "mistakes") + " found; no more messages in this test play. ";
    if (fileWritten_)
        return s + "Every mistake found, these and any found later, is written to " + kReportFile +
               " in the game folder " + host::gameFolder() + ".";
    return s + kReportFile + " could not be written in the game folder " + host::gameFolder() +
           "; quillory-lint lists every mistake of the game.";
}

// Adds the findings to the file's text, writes the file, and then shows boxes while the limit
// allows. Writing comes first so that the file is already up to date while a box waits for the
// designer.
void TestPlayReports::report(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        lines.push_back(reportLine(f));
        if (fileLines_ < kReportFileLimit) {
            file_ += lines.back() + "\r\n";
            ++fileLines_;
        } else {
            ++fileOmitted_;
        }
    }
    // The closing count goes on a copy, so file_ keeps only finding lines and the count can grow
    // at a later report: after 1003 findings the text has 1000 lines and "3 more not written
    // here".
    std::string whole = file_;
    if (fileOmitted_ > 0)
        whole += std::string(kReportCaption) + ": " + std::to_string(fileOmitted_) + " more not written here\r\n";
    fileWritten_ = host::writeGameFile(kReportFile, whole.data(), int32_t(whole.size()));
    if (reportTo_ != ReportTo::Messages || lastMessageShown_) return;
    size_t unshown = 0;
    // With 9 boxes shown and three new findings, the first takes the tenth box and the last
    // message speaks of 2 more. If the tenth box uses up the findings exactly, the last message
    // waits for the next comment with a mistake.
    for (const std::string& line : lines) {
        if (messagesShown_ < kMessageLimit) {
            host::messageBox(kReportCaption, line.c_str());
            ++messagesShown_;
        } else {
            ++unshown;
        }
    }
    if (unshown > 0) {
        lastMessageShown_ = true;
        host::messageBox(kReportCaption, lastMessage(unshown).c_str());
    }
}

TestPlayReports& testPlayReports() {
    static TestPlayReports reports;
    return reports;
}

void reportComment(const char* text, int32_t eventId, int32_t pageId, int32_t lineId) noexcept {
    // Longer texts than this are no comment the editor makes.
    constexpr size_t kLongestText = 65536;
    try {
        TestPlayReports& reports = testPlayReports();
        // Skips the host calls once reports are known to be off. Before the first comment
        // reportTo() is Off as well, so started() has to be asked too, or the set-up in comment()
        // would never run.
        if (reports.started() && reports.reportTo() == ReportTo::Off) return;
        const HostCharacter* hero = host::character(host::hero());
        const CommentSite site{hero != nullptr ? hero->mapId : 0, eventId, pageId, lineId};
        // strnlen bounds the scan, and a longer text is cut at that length. Null becomes an empty
        // view, which can still trigger the set-up in comment() and is then dropped.
        reports.comment(text != nullptr ? std::string_view(text, strnlen(text, kLongestText)) : std::string_view(), site);
    } catch (...) {
    }
}

}  // namespace lint
