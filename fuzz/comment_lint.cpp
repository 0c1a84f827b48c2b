// quillory-lint on one comment's text: the text as the loader reads it, every
// check in the context of a small map, each finding formatted, and the nearest
// command words; then test play's check of it on the stand-in's game, read
// into the storage the first reading left, each report made.
#include <string_view>
#include <vector>

#include "fuzz/support.h"
#include "tools/lint/lint.h"
#include "tools/lint/test_play.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    lint::readAsLoader(text);
    lint::Context context;
    context.map = {true, 1, 20, 15, {1, 2, 3}};
    lint::ListState list;
    std::vector<lint::Finding> findings;
    lint::checkComment(text, context, list, "fuzz", findings);
    for (const lint::Finding& f : findings) lint::formatFinding(f);
    lint::closestWord(text.substr(0, 64));
    lint::nearWords(text.substr(0, 64));
    const lint::CommentSite site{1, int32_t(size % 5) - 2, 1, int32_t(size)};
    for (const lint::Finding& f : lint::gameFindings(text, site, list)) lint::reportLine(f);
    return 0;
}
