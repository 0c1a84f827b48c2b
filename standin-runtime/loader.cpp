// What the plugin loader does, on the stand-in runtime: loads
// DynPlugins\quillory.dll from the game folder (the exe's folder), checks
// linkVersion, finds the callbacks by name, sends the plugin's message boxes
// to the trace, and plays a scene through the callbacks with the harness's
// scene runner (harness/), whose plugin table holds the forwarders below. Frames and trace are written as they are drawn, as
// the previewer writes them (play.cpp). Any fault of the plugin found on the
// way fails the run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "host/game_data.h"
#include "standin-runtime/play.h"
#include "standin-runtime/runtime.h"
#include "standin/encoding.h"
#include "standin/standin.h"

namespace {

constexpr int32_t kLoaderLinkVersion = 3;

// The callbacks as the loader calls them (cdecl, the loader's argument lists).
using CommentFunction = bool (*)(const char*, const rt::ParsedCommentData*, const rt::EventScriptLine*, const void*,
                                 int32_t, int32_t, int32_t, int32_t*);
using PictureFunction = bool (*)(const rt::Picture*);
using NewGameFunction = void (*)();
using LoadGameFunction = void (*)(int32_t, const char*, int32_t);
using EventCommandFunction = bool (*)(const rt::EventScriptLine*, const void*, int32_t, int32_t, int32_t, int32_t*);
using StartupFunction = bool (*)(const char*);
using ExitFunction = void (*)();

struct Plugin {
    HMODULE module = nullptr;
    int32_t version = 0;
    CommentFunction comment = nullptr;
    PictureFunction picture = nullptr;
    NewGameFunction newGame = nullptr;
    LoadGameFunction loadGame = nullptr;
    EventCommandFunction eventCommand = nullptr;
    StartupFunction startup = nullptr;
    ExitFunction exit = nullptr;
} plugin;

rt::ParsedCommentData parsedComment;  // one record, refilled for every comment as the loader does

// Calls a cdecl function of `count` word arguments with the stack pointer
// `shift` bytes below a 16-byte boundary at the call: the runtime keeps the
// stack aligned to 4 bytes only. Returns eax.
extern "C" uint32_t rt_call_shifted(const void* function, const uint32_t* arguments, uint32_t count, uint32_t shift);
asm(".text\n"
    ".globl _rt_call_shifted\n"
    "_rt_call_shifted:\n"
    "pushl %ebp\n"
    "movl %esp, %ebp\n"
    "pushl %esi\n"
    "movl 12(%ebp), %esi\n"  // arguments
    "movl 16(%ebp), %ecx\n"  // count
    "andl $-16, %esp\n"
    "movl 20(%ebp), %eax\n"  // padding so that esp is -shift (mod 16) after the pushes
    "leal (,%ecx,4), %edx\n"
    "subl %edx, %eax\n"
    "andl $15, %eax\n"
    "subl %eax, %esp\n"
    "1:\n"
    "testl %ecx, %ecx\n"
    "jz 2f\n"
    "pushl -4(%esi,%ecx,4)\n"  // the last argument first
    "decl %ecx\n"
    "jmp 1b\n"
    "2:\n"
    "call *8(%ebp)\n"
    "movl -4(%ebp), %esi\n"
    "movl %ebp, %esp\n"
    "popl %ebp\n"
    "ret\n");

using rt::word;

// Calls a callback, each time with the stack misaligned differently (0, 4, 8, 12 bytes).
template <class F>
uint32_t callPlugin(F* function, std::initializer_list<uint32_t> arguments) {
    static uint32_t calls = 0;
    const uint32_t shift = 4 * (calls++ % 4);
    return rt_call_shifted(reinterpret_cast<const void*>(function), arguments.begin(), uint32_t(arguments.size()),
                           shift);
}

// Runs one callback with the world copied in and checked afterwards.
template <class F>
void callback(const char* name, F&& call) {
    rt::mirrorWorld();
    call();
    rt::checkAfterCallback(name);
}

std::string moduleFolder(HMODULE module) {
    std::vector<char> path(32768);
    const DWORD n = GetModuleFileNameA(module, path.data(), DWORD(path.size()));
    std::string text(path.data(), n);
    const size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

// ---- message boxes: quillory.dll's import of user32 MessageBoxA lands here ----
int WINAPI messageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner != nullptr) rt::report("a message box with an owner window");
    if (type != (MB_OK | MB_ICONINFORMATION)) rt::report("a message box of type " + std::to_string(type));
    host::messageBox(caption, text);  // the stand-in host's record, which the runner writes to the trace
    return IDOK;
}

// Replaces the import-table entry of user32 MessageBoxA in `module`.
bool redirectMessageBox(HMODULE module) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return false;
    bool replaced = false;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(
            base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "MessageBoxA") != 0) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            slots->u1.Function = DWORD(reinterpret_cast<uintptr_t>(&messageBox));
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            replaced = true;
        }
    }
    return replaced;
}

// ---- faults: bad memory accesses and calls into the range nothing handles ----
LONG CALLBACK onFault(EXCEPTION_POINTERS* e) {
    const DWORD code = e->ExceptionRecord->ExceptionCode;
    const auto at = uintptr_t(e->ExceptionRecord->ExceptionAddress);
    char text[320];
    if (code == EXCEPTION_BREAKPOINT && at >= rt::kSpaceBegin && at < rt::kSpaceEnd) {
        std::snprintf(text, sizeof text, "a call to 0x%X, which the stand-in runtime does not handle (from 0x%X)",
                      unsigned(at), unsigned(*reinterpret_cast<const uint32_t*>(e->ContextRecord->Esp)));
    } else if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
               code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_STACK_OVERFLOW ||
               code == EXCEPTION_PRIV_INSTRUCTION) {
        HMODULE module = nullptr;
        char path[MAX_PATH] = "?";
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCSTR>(at), &module))
            GetModuleFileNameA(module, path, sizeof path);
        const char* file = std::strrchr(path, '\\') != nullptr ? std::strrchr(path, '\\') + 1 : path;
        char access[64] = "";
        if (code == EXCEPTION_ACCESS_VIOLATION && e->ExceptionRecord->NumberParameters >= 2)
            std::snprintf(access, sizeof access, ": a %s of 0x%X",
                          e->ExceptionRecord->ExceptionInformation[0] == 1 ? "write" : "read",
                          unsigned(e->ExceptionRecord->ExceptionInformation[1]));
        std::snprintf(text, sizeof text, "fault 0x%08lX%s at 0x%X (%s+0x%X)", code, access, unsigned(at), file,
                      unsigned(at - uintptr_t(module)));
    } else {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    rt::report(text);
    // The words on the stack, to find the functions the fault happened in.
    if (std::getenv("QUILLORY_STANDIN_STACK") != nullptr) {
        const auto* stack = reinterpret_cast<const uint32_t*>(e->ContextRecord->Esp);
        for (int i = 0; i < 256; ++i) std::fprintf(stderr, " %08X", unsigned(stack[i]));
        std::fprintf(stderr, "\n");
    }
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);  // nothing more of the plugin runs, not even its teardown
    return EXCEPTION_CONTINUE_SEARCH;
}

// ---- loading, as the loader does ----
bool loadPlugin(const std::string& folder) {
    const std::string file = folder + "\\DynPlugins\\quillory.dll";
    SetCurrentDirectoryA(folder.c_str());  // the loader sets it around loading only
    plugin.module = LoadLibraryA(file.c_str());
    if (plugin.module == nullptr) {
        rt::report("cannot load " + file + " (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    const auto* version = reinterpret_cast<const int32_t*>(GetProcAddress(plugin.module, "linkVersion"));
    if (version == nullptr) return rt::report("quillory.dll exports no linkVersion"), false;
    if (*version > kLoaderLinkVersion) return rt::report("linkVersion " + std::to_string(*version) + " > 3"), false;
    plugin.version = *version;
    auto find = [](const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            reinterpret_cast<void*>(GetProcAddress(plugin.module, name)));
        if (function == nullptr) rt::report(std::string("quillory.dll exports no ") + name);
    };
    find("onComment", plugin.comment);
    find("onPictureDrawn", plugin.picture);
    find("onNewGame", plugin.newGame);
    find("onLoadGame", plugin.loadGame);
    find("onEventCommand", plugin.eventCommand);
    plugin.startup =
        reinterpret_cast<StartupFunction>(reinterpret_cast<void*>(GetProcAddress(plugin.module, "onStartup")));
    plugin.exit = reinterpret_cast<ExitFunction>(reinterpret_cast<void*>(GetProcAddress(plugin.module, "onExit")));
    if (!redirectMessageBox(plugin.module)) rt::report("quillory.dll does not import user32 MessageBoxA");
    if (plugin.startup != nullptr && !plugin.startup("quillory")) return rt::report("onStartup returned false"), false;
    return rt::reports().empty();
}

// Unloads as the loader does at exit: onExit, then FreeLibrary, with every
// call into the runtime from here on reported.
void unloadPlugin() {
    if (plugin.module == nullptr) return;
    if (plugin.exit != nullptr) plugin.exit();
    rt::beginUnload();
    FreeLibrary(plugin.module);
    plugin = Plugin{};
}

// The words a game is started with: NormalPlay ShowTitle Window, or for the
// editor's test play TestPlay ShowTitle Window; in any letter case.
bool isEditorWord(const std::string& word) {
    for (const char* editor : {"TestPlay", "NormalPlay", "ShowTitle", "HideTitle", "Window"})
        if (_stricmp(word.c_str(), editor) == 0) return true;
    return false;
}

// Leaves no free block of the address space larger than `mebibytes` MiB, as
// in a 32-bit game that has run a while (its DLLs, heaps and caches strewn
// over the space), with nearly all the space still free and no memory used:
// blocks of half that size and one allocation grain are reserved wherever
// the system places them (wine has areas of its own that only it places
// in) until none is left, and each is then given back but for its last
// grain. A free block is then at most such a block and what lay free below
// it, which was smaller than one.
void fragmentAddressSpace(uint32_t mebibytes) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uintptr_t grain = system.dwAllocationGranularity, hole = (uintptr_t(mebibytes) << 20) / 2 - grain;
    std::vector<uintptr_t> blocks;
    blocks.reserve(size_t((uint64_t(4) << 30) / (hole + grain)) + 1);  // no allocation once the space is taken
    while (void* block = VirtualAlloc(nullptr, hole + grain, MEM_RESERVE, PAGE_NOACCESS))
        blocks.push_back(uintptr_t(block));
    for (const uintptr_t block : blocks) {
        VirtualFree(reinterpret_cast<void*>(block), 0, MEM_RELEASE);
        VirtualAlloc(reinterpret_cast<void*>(block + hole), grain, MEM_RESERVE, PAGE_NOACCESS);
    }
}

const char* kUsage =
    "usage: RPG_RT.exe SCENE --out DIR [--raw] [--trace FILE] [--peak-memory] [--largest-hole MIB]\n"
    "                  [--palette-red-low] [TestPlay]\n"
    "  plays the previewer's scene SCENE through DynPlugins\\quillory.dll of this exe's folder and writes\n"
    "  the frames and the trace as they are drawn, as quillory-preview does. Exit code 1 when the plugin\n"
    "  did anything wrong, 3 when it faulted (QUILLORY_STANDIN_STACK=1 then prints the stack words).\n"
    "  --peak-memory: at the end, \"peak memory: N KiB\", the process's peak working set.\n"
    "  --largest-hole MIB: before the scene, no free block of the address space is left larger than MIB MiB.\n"
    "  --palette-red-low: image palettes keep red in the low byte (0x00BBGGRR), not in bits 16-23.\n"
    "  TestPlay (or NormalPlay, and ShowTitle, HideTitle, Window): started as the editor starts a test play\n"
    "  (or as a game starts); the plugin reads its command line itself.\n";

// ---- the plugin's entry points as the harness calls them, forwarded to quillory.dll ----

bool onComment(const char* text, const ParsedComment* parsed, const HostScriptLine*, const void*, int32_t eventId,
               int32_t pageId, int32_t lineId, int32_t*) {
    if (plugin.comment == nullptr || parsed == nullptr) return true;
    // The loader clears the command and the count; later slots keep what they held.
    rt::ParsedCommentData& p = parsedComment;
    std::memcpy(p.command, parsed->command, sizeof p.command);
    p.parameterCount = parsed->parameterCount;
    for (int32_t i = 0; i < parsed->parameterCount && i < kCommentParameterSlots; ++i) {
        p.parameters[i].kind = parsed->parameters[i].kind;
        p.parameters[i].number = parsed->parameters[i].number;
        std::memcpy(p.parameters[i].text, parsed->parameters[i].text, sizeof p.parameters[i].text);
    }
    static const rt::EventScriptLine next{};
    int32_t nextLine = -1;
    bool result = true;
    callback("onComment", [&] {
        result =
            (callPlugin(plugin.comment, {word(text), word(&p), word(&next), 0, uint32_t(eventId), uint32_t(pageId),
                                         uint32_t(lineId), word(&nextLine)}) & 0xFF) != 0;
    });
    if (nextLine != -1) rt::report("onComment changed the next line");
    return result;
}

bool onPictureDrawn(const HostPicture* picture) {
    bool result = true;
    if (plugin.picture != nullptr && picture != nullptr)
        callback("onPictureDrawn", [&] {
            rt::setDrawingPicture(true);
            result = (callPlugin(plugin.picture, {word(rt::pictureRecord(picture->id))}) & 0xFF) != 0;
            rt::setDrawingPicture(false);
        });
    return result;
}

// After a reset the plugin holds none of the runtime's images: a new map
// needs new ones, and a game played for hours resets many times.
void checkReset(const char* after) {
    if (rt::liveImages() != 0)
        rt::report(std::string(after) + " left " + std::to_string(rt::liveImages()) + " runtime images alive");
}

void onNewGame() {
    if (plugin.newGame != nullptr) callback("onNewGame", [] { callPlugin(plugin.newGame, {}); });
    checkReset("onNewGame");
}

void onLoadGame(int32_t slot, const char* data, int32_t length) {
    if (plugin.loadGame != nullptr)
        callback("onLoadGame", [&] { callPlugin(plugin.loadGame, {uint32_t(slot), word(data), uint32_t(length)}); });
    checkReset("onLoadGame");
}

bool onEventCommand(const HostScriptLine* line, const void*, int32_t, int32_t, int32_t, int32_t*) {
    if (plugin.eventCommand == nullptr || line == nullptr) return true;
    const rt::EventScriptLine record{rt::kRecordVtable, line->command, 0, nullptr, 0, nullptr};
    int32_t nextLine = -1;
    bool result = true;
    callback("onEventCommand", [&] {
        result = (callPlugin(plugin.eventCommand, {word(&record), 0, 1, 1, 0, word(&nextLine)}) & 0xFF) != 0;
    });
    if (nextLine != -1) rt::report("onEventCommand changed the next line");
    if (host::isMapTransfer(line->command)) checkReset("onEventCommand with a map transfer");
    return result;
}

// The harness's table of quillory.dll: the forwarders above. The map texture
// lives in quillory.dll, out of the harness's sight, so none is kept.
harness::Plugin forwarders() {
    harness::Plugin table;
    table.linkVersion = plugin.version;
    table.onComment = onComment;
    table.onPictureDrawn = onPictureDrawn;
    table.onNewGame = onNewGame;
    table.onLoadGame = onLoadGame;
    table.onEventCommand = onEventCommand;
    return table;
}

}  // namespace

extern "C" __declspec(dllexport) int rt_run(int argc, char** argv) {
    AddVectoredExceptionHandler(1, onFault);
    std::vector<std::string> args(argv + 1, argv + argc);
    harness::RunOptions options;
    bool peakMemory = false;
    uint32_t largestHole = 0;
    bool paletteRedLow = false;
    std::filesystem::path scenePath;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            options.out = std::filesystem::absolute(standin::pathOf(args[++i]));
        else if (args[i] == "--trace" && i + 1 < args.size())
            options.trace = std::filesystem::absolute(standin::pathOf(args[++i]));
        else if (args[i] == "--raw")
            options.raw = true;
        else if (args[i] == "--peak-memory")
            peakMemory = true;
        else if (args[i] == "--palette-red-low")
            paletteRedLow = true;
        else if (isEditorWord(args[i]))
            continue;  // the plugin reads the command line itself
        else if (args[i] == "--largest-hole" && i + 1 < args.size())
            largestHole = uint32_t(std::clamp(std::atoi(args[++i].c_str()), 1, 2048));
        else if (scenePath.empty() && !args[i].empty() && args[i][0] != '-')
            scenePath = std::filesystem::absolute(standin::pathOf(args[i]));
        else
            return std::fputs(kUsage, stderr), 2;
    }
    if (scenePath.empty() || options.out.empty()) return std::fputs(kUsage, stderr), 2;

    const std::string folder = moduleFolder(nullptr);
    standin::resetHost();
    standin::state().paletteRedLow = paletteRedLow;
    // The scene's checks (a chipset found nowhere) look where the tools look
    // without --rtp: on Windows that includes the RTP installer's registry
    // entry, which quillory.dll reads too.
    standin::useRtp({});
    standin::setScreenLayout(kScreenWidth, true);  // bottom-up, as the runtime's canvas
    rt::installRuntime(folder);

    harness::Scene scene;
    std::string error;
    if (!harness::parseScene(scenePath, scene, error)) return std::fprintf(stderr, "%s\n", error.c_str()), 2;
    if (!loadPlugin(folder)) return 1;
    if (largestHole > 0) fragmentAddressSpace(largestHole);
    // The loader leaves the current directory alone during callbacks; the
    // plugin must not depend on it.
    SetCurrentDirectoryA(standin::textOf(options.out.parent_path()).c_str());

    const rt::Played played = rt::playScene(forwarders(), scene, options, error);
    if (played != rt::Played::Done) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return played == rt::Played::SceneFailed ? 1 : 2;
    }
    unloadPlugin();
    if (peakMemory) std::printf("peak memory: %zu KiB\n", rt::peakMemoryKiB());
    if (!rt::reports().empty()) {
        std::fprintf(stderr, "stand-in runtime: %zu faults of the plugin\n", rt::reports().size());
        return 1;
    }
    return 0;
}
