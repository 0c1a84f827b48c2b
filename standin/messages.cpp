// The message box: recorded, and printed on stderr when asked.
#include <iostream>

#include "standin/standin.h"

namespace host {

void messageBox(const char* caption, const char* text) {
    standin::Host& h = standin::state();
    h.messages.push_back({caption != nullptr ? caption : "", text != nullptr ? text : ""});
    if (h.printMessages) std::cerr << h.messages.back().caption << ": " << h.messages.back().text << '\n';
}

}  // namespace host
