// Which of the floor's vector paths this build has and this CPU runs; the
// floor asks before it calls a path built with flags the CPU may lack.
#include "view/floor/floor.h"

namespace quillory::floorpass {

bool buildHasSse2() { return QUILLORY_FLOOR_VECTOR != 0; }

bool cpuHasAvx2() {
#if QUILLORY_FLOOR_VECTOR
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace quillory::floorpass
