// The stand-in host's reading of comments: the loader's rules
// (host/comment_reading.h) with the game's variables and actor names of the
// stand-in's world.
#include "standin/standin.h"

namespace standin {

namespace {

int32_t variableValue(int32_t id) {
    const auto& variables = state().variables;
    const auto found = variables.find(id);
    return found != variables.end() ? found->second : 0;
}

std::string_view actorName(int32_t id) {
    const auto& names = state().actorNames;
    const auto found = names.find(id);
    return found != names.end() ? std::string_view(found->second) : std::string_view();
}

}  // namespace

void parseCommentInto(std::string_view text, ParsedComment& record) {
    host::parseCommentInto(text, record, host::CommentValues{&variableValue, &actorName});
}

const ParsedComment& parseComment(std::string_view text) {
    ParsedComment& record = state().comment;
    parseCommentInto(text, record);
    return record;
}

}  // namespace standin
