// runtime/adapter.h: the runtime adapter's own interface to its exports.
#pragma once

namespace runtime {

// While a callback runs the host operations reach the runtime; outside one
// (the library's load and unload teardown, while the runtime may be shutting
// down) they do nothing and report absence.
struct CallbackScope {
    CallbackScope();
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

}  // namespace runtime
