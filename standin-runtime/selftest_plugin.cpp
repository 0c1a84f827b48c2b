// A plugin that does wrong on purpose, for the stand-in runtime's own test
// (selftest.sh): each comment word is one fault the stand-in runtime must
// report, and "@fine" is a plugin behaving as it should (a message box).
// Written from the runtime's conventions alone: registers eax, edx, ecx,
// slots read through both hops.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

uint32_t call(uintptr_t function, uint32_t eax, uint32_t edx = 0, uint32_t ecx = 0) {
    asm volatile("call *%[function]" : "+a"(eax), "+d"(edx), "+c"(ecx) : [function] "r"(function) : "memory", "cc");
    return eax;
}

template <class T>
T* object(uintptr_t slot) {
    return *reinterpret_cast<T* const*>(*reinterpret_cast<const uintptr_t*>(slot));
}

const void* keptMap = nullptr;

bool is(const char* command, const char* word) { return std::strcmp(command, word) == 0; }

}  // namespace

extern "C" {

__declspec(dllexport) extern const int32_t linkVersion;
const int32_t linkVersion = 2;

__declspec(dllexport) bool onComment(const char*, const char* command, const void*, const void*, int32_t, int32_t,
                                     int32_t, int32_t*) {
    if (is(command, "fine")) {
        MessageBoxA(nullptr, "fine", "Quillory", MB_OK | MB_ICONINFORMATION);
    } else if (is(command, "unhandled_call")) {
        call(0x4680E4, 0);
    } else if (is(command, "bad_read")) {
        const volatile uintptr_t unmapped = 0x10;
        return *reinterpret_cast<const volatile int32_t*>(unmapped) != 0;
    } else if (is(command, "range_write")) {
        *reinterpret_cast<volatile uint8_t*>(0x4CDF40) = 1;
    } else if (is(command, "destroy_twice")) {
        const uint32_t image = call(0x466D3C, *reinterpret_cast<const uint32_t*>(0x46679C), 1);
        call(0x466DB4, image, 1);
        call(0x466DB4, image, 1);
    } else if (is(command, "switch_count")) {
        auto* system = object<uint8_t>(0x4CDC7C);
        *reinterpret_cast<int32_t*>(system + 0x1C) += 100;
    } else if (is(command, "keep_map")) {
        keptMap = object<const uint8_t>(0x4CDD74);
    } else if (is(command, "kept_map")) {
        const auto* events = *reinterpret_cast<const uint8_t* const*>(static_cast<const uint8_t*>(keptMap) + 0x18);
        return *reinterpret_cast<const volatile int32_t*>(events + 8) != 0;
    } else if (is(command, "kept_string")) {
        static uint32_t variable = 0;
        call(0x4045DC, uint32_t(reinterpret_cast<uintptr_t>(&variable)), uint32_t(reinterpret_cast<uintptr_t>("x")), 1);
    } else if (is(command, "owned_box")) {
        MessageBoxA(GetDesktopWindow(), "owned", "Quillory", MB_OK);
    }
    return true;
}

__declspec(dllexport) bool onPictureDrawn(const void*) { return true; }
__declspec(dllexport) void onNewGame() {}
__declspec(dllexport) void onLoadGame(int32_t, const char*, int32_t) {}
__declspec(dllexport) bool onEventCommand(const void*, const void*, int32_t, int32_t, int32_t, int32_t*) {
    return true;
}

}  // extern "C"
