// runtime/calls.h: calling the runtime's own functions at their fixed
// addresses with its register convention: the first three arguments in eax,
// edx and ecx, further ones pushed left to right as full words (the callee
// pops them), the result in eax; eax, edx, ecx and the flags are destroyed.
// Pushed values come from registers, never from esp-relative memory.
#pragma once

#include <cstdint>

namespace runtime {

inline uint32_t call(uintptr_t function, uint32_t eax, uint32_t edx = 0, uint32_t ecx = 0) {
    asm volatile("call *%[function]"
                 : "+a"(eax), "+d"(edx), "+c"(ecx)
                 : [function] "r"(function)
                 : "memory", "cc");
    return eax;
}

inline uint32_t call(uintptr_t function, uint32_t eax, uint32_t edx, uint32_t ecx, uint32_t pushed) {
    asm volatile(
        "pushl %[pushed]\n\t"
        "call *%[function]"
        : "+a"(eax), "+d"(edx), "+c"(ecx)
        : [function] "r"(function), [pushed] "r"(pushed)
        : "memory", "cc");
    return eax;
}

inline uint32_t call(uintptr_t function, uint32_t eax, uint32_t edx, uint32_t ecx, uint32_t pushedFirst,
                     uint32_t pushedSecond) {
    asm volatile(
        "pushl %[first]\n\t"
        "pushl %[second]\n\t"
        "call *%[function]"
        : "+a"(eax), "+d"(edx), "+c"(ecx)
        : [function] "r"(function), [first] "r"(pushedFirst), [second] "r"(pushedSecond)
        : "memory", "cc");
    return eax;
}

template <class T>
uint32_t word(T* pointer) {
    return uint32_t(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace runtime
