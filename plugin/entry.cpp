// libquillory.so: the plugin's code comes whole from the static library; the
// library's entry routine does nothing beyond building the module state.
#include "plugin/exports.h"
