// tools/lint/test_play.h: quillory.dll's reports in test play. Each comment
// the game runs is checked by the lint's rules (rules.h) against the game as
// it is then; what they find is shown to the designer in message boxes and
// written to quillory-report.txt in the game folder. A normal start reports
// nothing and checks nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lint/rules.h"

namespace lint {

// Where a comment runs, as the loader passes it to onComment (the event id
// below 0 for a common event, 0 for a battle's; the line index from 0) and
// as the hero's map says.
struct CommentSite {
    int32_t map = 0;
    int32_t event = 0;
    int32_t page = 0;
    int32_t line = 0;
};
// "map 12, event 3, page 1, line 5", the line counted from 1 as the editor
// lists it; "map 12, common event 4, line 2"; "map 12, battle event, page 1, line 3".
std::string siteName(const CommentSite& site);

// Whether the command line holds the word TestPlay (letters in any case)
// among its arguments, as the editor starts a test play.
bool isTestPlay(std::string_view commandLine);

// What test play does with a finding: nothing, the report file only, or
// the report file and a message box.
enum class ReportTo { Off, File, Messages };
// The value of Reports= in DynRPG.ini's [quillory] section: "messages",
// "file" or "off", in any letter case; nothing, or anything else: messages.
ReportTo reportSetting(std::string_view value);

// The findings of one comment, checked against the game as it is now: the
// hero's map (its size, its events), the plugin's settings and whether it has
// a painted map, the graphics the host finds. `list` carries what the
// checks keep from comment to comment.
std::vector<Finding> gameFindings(std::string_view text, const CommentSite& site, ListState& list);

// A finding as the designer reads it: "Quillory: SITE: COMMENT: MESSAGE",
// at most kReportLength bytes.
std::string reportLine(const Finding& finding);

// Message boxes per test play; past them, one last message says how many
// more were found and where they are written.
inline constexpr size_t kMessageLimit = 10;
// Lines of the report file; past them, its last line counts the rest.
inline constexpr size_t kReportFileLimit = 1000;
// Bytes of one report (a message, a line of the file); a longer one is cut, "..." at its end.
inline constexpr size_t kReportLength = 2000;
// Comments remembered as checked: each is checked once per test play. Past
// this many, new comments are not checked.
inline constexpr size_t kCheckedComments = 4096;
inline constexpr const char* kReportFile = "quillory-report.txt";
inline constexpr const char* kReportCaption = "Quillory";

class TestPlayReports {
public:
    // A comment the game runs, before the plugin runs it. The first call
    // reads the command line and DynRPG.ini; in a normal start, or with
    // Reports=off, this and every later call does nothing more. A comment
    // already checked at this site, or one that is no command ("@"), costs
    // no allocation and no file access; a right comment checked here for the
    // first time allocates nothing either, unless it names a graphic (which
    // the host looks up).
    void comment(std::string_view text, const CommentSite& site);

    bool started() const { return started_; }
    ReportTo reportTo() const { return reportTo_; }

private:
    // Whether this comment at this site was checked before; remembers it when not.
    bool checkedBefore(std::string_view text, const CommentSite& site);
    void report(const std::vector<Finding>& findings);
    std::string lastMessage(size_t unshown) const;

    bool started_ = false;
    ReportTo reportTo_ = ReportTo::Off;
    ListState list_;
    uint64_t checked_[kCheckedComments] = {};  // hashes of checked comments and their sites; 0 is free
    size_t checkedCount_ = 0;
    std::string file_;             // the report file's lines so far
    size_t fileLines_ = 0;
    size_t fileOmitted_ = 0;
    bool fileWritten_ = false;     // the last write of the file succeeded
    size_t messagesShown_ = 0;
    bool lastMessageShown_ = false;
};

// The reports of quillory.dll's onComment.
TestPlayReports& testPlayReports();

// onComment's report: the comment's text (may be null) at the event, page
// and line the loader names, on the hero's map, through testPlayReports().
// A failure inside (memory running out) drops the report; nothing leaves.
void reportComment(const char* text, int32_t eventId, int32_t pageId, int32_t lineId) noexcept;

}  // namespace lint
