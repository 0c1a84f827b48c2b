// quillory-lint on one comment's text: the text as the loader reads it, every
// check in the context of a small map, each finding formatted, and the nearest
// command words.
#include <string_view>
#include <vector>

#include "fuzz/support.h"
#include "tools/lint/lint.h"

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
    return 0;
}
