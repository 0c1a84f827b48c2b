// runtime/adapter.cpp: every operation of host/host.h on the game runtime's
// own objects. Each operation says which slot, field or runtime function it
// uses (addresses and offsets in runtime/records.h). The slots are read, both
// hops, at every use: the objects behind them come and go.
//
// Decided here where the runtime's behaviour is not known:
//   - palette entries are 0x00RRGGBB, as host.h has them (no conversion);
//   - the screen-position functions give the foot centre the plugin expects;
//   - the hero's current map id is Character +0x10;
//   - the chipset block is the start of the chipset object (Map +0x14), read
//     at most kChipsetBlockBound bytes;
//   - the runtime clips draws to the canvas and samples stretches itself;
//   - a failed load empties a runtime image, so loads go into a scratch image
//     and are copied over only on success (the image stays as it was);
//   - the runtime's allocator is not known to fail in a way the plugin could
//     catch (its error would unwind through the plugin's frames), so a large
//     buffer is asked for only when the address space has a free block for
//     it, with room for the allocator's rounding; otherwise the image is left
//     without a buffer (a 500 x 500 map's 61 MiB texture in a 32-bit process
//     whose address space has no hole that large);
//   - a graphic is found here, as the tools find it: the game folder, then the
//     RTP folder the RTP installer records in the registry; the name as
//     written, then with ".png", ".bmp" and ".xyz". The runtime is handed the
//     full path of the file found (the current directory is not the game
//     folder during callbacks, and whether the runtime's load looks in the
//     RTP or adds an extension is not known); a name found nowhere is passed
//     as written, for the runtime's own lookup.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/limits.h"
#include "runtime/adapter.h"
#include "runtime/calls.h"
#include "runtime/records.h"

namespace runtime {

namespace {

int callbackDepth = 0;                 // CallbackScope

bool active() { return callbackDepth > 0; }

// The object behind a two-hop slot, or null.
template <class T>
T* object(uintptr_t slot) {
    if (!active()) return nullptr;
    void* const* variable = *reinterpret_cast<void* const* volatile*>(slot);
    if (variable == nullptr) return nullptr;
    return static_cast<T*>(*static_cast<void* const volatile*>(variable));
}

// ---- images ----

struct ImageEntry {
    Image* image = nullptr;
    HostImage view;                    // refreshed from the runtime image by host::image
    bool secondOption = false;
};

std::map<uint32_t, ImageEntry> images;  // handle id -> runtime image made by kImageCreate
uint32_t nextImageId = 1;

ImageEntry* entry(ImageHandle handle) {
    const auto found = images.find(handle.id);
    return found != images.end() ? &found->second : nullptr;
}

Image* runtimeImage(ImageHandle handle) {
    const ImageEntry* e = active() ? entry(handle) : nullptr;
    return e != nullptr ? e->image : nullptr;
}

Image* constructImage() {
    const uint32_t classReference = *reinterpret_cast<const volatile uint32_t*>(kImageClassReference);
    return reinterpret_cast<Image*>(uintptr_t(call(kImageCreate, classReference, 1)));
}

void destructImage(Image* image) { call(kImageDestroy, word(image), 1); }

// Buffers of at least this many bytes are placed by the allocator in a block
// of address space of their own; smaller ones come from its pools.
constexpr size_t kOwnBlockBytes = size_t(1) << 20;
// What the allocator may add to such a block: its header and its rounding.
constexpr size_t kAllocatorSlack = size_t(1) << 20;

// Whether a free block of the address space holds a buffer of `bytes`: one
// is reserved and released at once.
bool addressSpaceHolds(size_t bytes) {
    if (bytes < kOwnBlockBytes) return true;
    if (bytes > SIZE_MAX - kAllocatorSlack) return false;
    void* block = VirtualAlloc(nullptr, bytes + kAllocatorSlack, MEM_RESERVE, PAGE_NOACCESS);
    if (block == nullptr) return false;
    VirtualFree(block, 0, MEM_RELEASE);
    return true;
}

// kImageSetSize; 0 x 0 for a size of no pixels, and for a buffer that could
// not be addressed here or placed in the address space.
void resize(Image* image, int32_t width, int32_t height) {
    size_t bytes = 0;
    if (width <= 0 || height <= 0 || !host::checkedArea(width, height, host::kMaxRuntimeBufferBytes, bytes) ||
        !addressSpaceHolds(bytes))
        width = height = 0;
    call(kImageSetSize, word(image), uint32_t(width), uint32_t(height));
}

bool hasBuffer(const Image* image, int32_t width, int32_t height) {
    return image->pixels != nullptr && image->width == width && image->height == height;
}

// Bytes of a width x height buffer, or 0 when it could not be addressed here.
size_t bufferBytes(int32_t width, int32_t height) {
    size_t bytes = 0;
    if (width <= 0 || height <= 0 || !host::checkedArea(width, height, host::kMaxRuntimeBufferBytes, bytes)) return 0;
    return bytes;
}

// A runtime string holding `text` for the length of one call (kStringMake,
// kStringRelease).
struct RuntimeString {
    uint32_t variable = 0;
    explicit RuntimeString(const std::string& text) {
        if (!text.empty()) call(kStringMake, word(&variable), word(text.data()), uint32_t(text.size()));
    }
    ~RuntimeString() { call(kStringRelease, word(&variable)); }
    RuntimeString(const RuntimeString&) = delete;
    RuntimeString& operator=(const RuntimeString&) = delete;
};

// The characters of a runtime string, in place: the length at -4, null is "".
std::string_view runtimeString(const char* text) {
    if (text == nullptr) return {};
    int32_t length = 0;
    std::memcpy(&length, text - 4, sizeof length);
    constexpr int32_t kLongestName = 4096;
    if (length <= 0) return {};
    return std::string_view(text, size_t(std::min(length, kLongestName)));
}

// ---- game folder ----

const std::string& folder() {
    static const std::string path = [] {
        std::vector<char> buffer(MAX_PATH);
        for (;;) {
            const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()));
            if (n == 0) return std::string(".");
            if (n < buffer.size() || buffer.size() >= 32768) {
                std::string exe(buffer.data(), n);
                const size_t slash = exe.find_last_of("\\/");
                return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
            }
            buffer.resize(buffer.size() * 2);
        }
    }();
    return path;
}

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The RTP folder the RTP installer records under `root`
// (Software\Enterbrain\RPG2003, value RuntimePackagePath), without a
// trailing separator; empty when there is none.
std::string registryRtpFolder(HKEY root) {
    char value[MAX_PATH * 4];
    DWORD size = sizeof value;
    if (RegGetValueA(root, "Software\\Enterbrain\\RPG2003", "RuntimePackagePath", RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    std::string path(value);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

// Where graphics are looked for, in order: the game folder, then the RTP
// folder of HKEY_CURRENT_USER, then that of HKEY_LOCAL_MACHINE. Read at each
// lookup (graphics are looked up when they are loaded, not per frame).
std::vector<std::string> graphicFolders() {
    std::vector<std::string> folders = {folder()};
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        std::string rtp = registryRtpFolder(root);
        if (!rtp.empty() && std::find(folders.begin(), folders.end(), rtp) == folders.end())
            folders.push_back(std::move(rtp));
    }
    return folders;
}

// ---- characters ----

constexpr uint32_t kHeroHandle = 0xFFFFFFFFu;  // event handles are the event ids, 1 .. 2^31 - 1

struct CharacterView {
    HostCharacter record;
    std::string charset;
};
std::map<uint32_t, CharacterView> characterViews;  // handle id -> what host::character last returned
std::vector<CharacterHandle> eventHandles;         // the event list of the last host::currentMap
HostEventList eventList;
HostMap mapView;
ScreenCanvas canvasView;

Character* resolve(CharacterHandle handle) {
    if (handle.id == kHeroHandle) return object<Character>(kHeroSlot);
    if (handle.id == 0 || handle.id > 0x7FFFFFFFu) return nullptr;
    const Map* map = object<Map>(kMapSlot);
    if (map == nullptr || map->events == nullptr) return nullptr;
    return reinterpret_cast<Character*>(uintptr_t(call(kCatalogLookup, word(map->events), handle.id)));
}

Canvas* currentCanvas() {
    const Screen* screen = object<Screen>(kScreenSlot);
    return screen != nullptr ? screen->canvas : nullptr;
}

}  // namespace

CallbackScope::CallbackScope() { ++callbackDepth; }
CallbackScope::~CallbackScope() { --callbackDepth; }

}  // namespace runtime

namespace host {

using namespace runtime;

// [IMAGES] kImageCreate with the class reference read at kImageClassReference.
ImageHandle createImage() {
    if (!active()) return {};
    Image* image = constructImage();
    if (image == nullptr) return {};
    const uint32_t id = nextImageId++;
    images[id].image = image;
    return ImageHandle{id};
}

// kImageSetSize: a new buffer, not known to be cleared; none when it has no
// place (see resize).
void setImageSize(ImageHandle handle, int32_t width, int32_t height) {
    if (Image* image = runtimeImage(handle)) resize(image, width, height);
}

// kImageLoad into a scratch image (auto-resize +0x618 on, errors off), then
// kImageSetSize, the pixels, the palette (+0x008) and kImageBuildColours on
// the target; kImageDestroy for the scratch image.
bool loadImage(ImageHandle handle, const char* path, bool /*firstOption*/, bool secondOption) {
    Image* target = runtimeImage(handle);
    if (target == nullptr || path == nullptr || *path == '\0') return false;
    Image* scratch = constructImage();
    if (scratch == nullptr) return false;
    scratch->autoResize = 1;
    {
        const RuntimeString name{std::string(path)};
        call(kImageLoad, word(scratch), name.variable, 0);
    }
    const int32_t width = scratch->width, height = scratch->height;
    const size_t bytes = bufferBytes(width, height);
    bool loaded = bytes > 0 && hasBuffer(scratch, width, height);
    if (loaded) {
        resize(target, width, height);
        loaded = hasBuffer(target, width, height);
        if (loaded) {
            std::memcpy(target->pixels, scratch->pixels, bytes);
            std::memcpy(target->palette, scratch->palette, sizeof target->palette);
            call(kImageBuildColours, word(target));
            entry(handle)->secondOption = secondOption;
        }
    }
    destructImage(scratch);
    return loaded;
}

// kImageDestroy.
void destroyImage(ImageHandle handle) {
    if (!active()) return;  // the unload teardown: this table may already be destroyed, the runtime shutting down
    const auto found = images.find(handle.id);
    if (found == images.end()) return;
    Image* image = found->second.image;
    images.erase(found);
    destructImage(image);
}

// The palette at +0x008, then kImageBuildColours.
void setImagePalette(ImageHandle handle, const uint32_t* palette256) {
    Image* image = runtimeImage(handle);
    if (image == nullptr || palette256 == nullptr) return;
    for (size_t i = 0; i < 256; ++i) image->palette[i] = palette256[i] & 0xFFFFFF;
    call(kImageBuildColours, word(image));
}

// The mask flag at +0x610.
void setImageMask(ImageHandle handle, bool on) {
    if (Image* image = runtimeImage(handle)) image->useMask = on ? 1 : 0;
}

// Pixels +0x004, palette +0x008, colour table +0x408, width +0x608, height
// +0x60C, mask +0x610.
HostImage* image(ImageHandle handle) {
    ImageEntry* e = active() ? entry(handle) : nullptr;
    if (e == nullptr) return nullptr;
    const Image* image = e->image;
    HostImage& view = e->view;
    view.width = image->width;
    view.height = image->height;
    view.pixels = image->pixels;
    view.palette = image->palette;
    view.colours = image->colours;
    view.maskIndexZero = image->useMask != 0;
    view.secondOption = e->secondOption;
    return &view;
}

// Image +0x624 against the canvas's brightness (Screen +0x40 -> Canvas +0x0C);
// kImageBuildColours when they differ, which builds at the canvas's
// brightness and records it at +0x624.
void matchScreenBrightness(ImageHandle handle) {
    Image* image = runtimeImage(handle);
    const Canvas* canvas = image != nullptr ? currentCanvas() : nullptr;
    if (canvas != nullptr && image->brightness != canvas->brightness) call(kImageBuildColours, word(image));
}

// Screen +0x40 -> Canvas; row 0 from kCanvasRow, the line size at +0x08.
ScreenCanvas* screenCanvas() {
    Canvas* canvas = currentCanvas();
    if (canvas == nullptr) return nullptr;
    canvasView.row0 = reinterpret_cast<uint16_t*>(uintptr_t(call(kCanvasRow, word(canvas), 0)));
    canvasView.lineSize = canvas->lineSize;
    return canvasView.row0 != nullptr ? &canvasView : nullptr;
}

// kCanvasDraw when the sizes are equal, kCanvasStretch otherwise, on the
// screen's canvas; -1 source sizes become the image's size first.
void drawImage(ScreenCanvas* /*canvas*/, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
               ImageHandle handle, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
    Image* image = runtimeImage(handle);
    Canvas* canvas = currentCanvas();
    if (image == nullptr || canvas == nullptr) return;
    const int64_t sw = srcWidth == -1 ? image->width : srcWidth;
    const int64_t sh = srcHeight == -1 ? image->height : srcHeight;
    const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (sw <= 0 || sh <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    if (!fits(srcX + sw) || !fits(srcY + sh) || !fits(int64_t(dstX) + dstWidth) || !fits(int64_t(dstY) + dstHeight))
        return;
    const Rect source{srcX, srcY, int32_t(srcX + sw), int32_t(srcY + sh)};
    if (sw == dstWidth && sh == dstHeight) {
        call(kCanvasDraw, word(canvas), uint32_t(dstX), uint32_t(dstY), word(image), word(&source));
    } else {
        const Rect destination{dstX, dstY, dstX + dstWidth, dstY + dstHeight};
        call(kCanvasStretch, word(canvas), word(&destination), word(image), word(&source));
    }
}

// [GAME STATE] the hero slot; events by id through kCatalogLookup on Map +0x18.
CharacterHandle hero() { return object<Character>(kHeroSlot) != nullptr ? CharacterHandle{kHeroHandle} : CharacterHandle{}; }

// x +0x14, y +0x18, facing +0x1D, animation step +0x20, charset name +0x6C,
// charset index +0x70, map id +0x10.
const HostCharacter* character(CharacterHandle handle) {
    const Character* c = resolve(handle);
    if (c == nullptr) return nullptr;
    CharacterView& view = characterViews[handle.id];
    // Copied (the runtime's string may go away), but only when it changed:
    // a warm frame allocates nothing.
    const std::string_view name = runtimeString(c->charsetName);
    if (view.charset != name) view.charset.assign(name);
    view.record.x = c->x;
    view.record.y = c->y;
    view.record.direction = c->facing;
    view.record.animationStep = c->animationStep;
    view.record.charsetName = view.charset.c_str();
    view.record.charsetIndex = c->charsetIndex;
    view.record.mapId = c->mapId;
    return &view.record;
}

// kCharacterScreenX / kCharacterScreenY.
int32_t screenX(CharacterHandle handle) {
    Character* c = resolve(handle);
    return c != nullptr ? int32_t(call(kCharacterScreenX, word(c))) : 0;
}

int32_t screenY(CharacterHandle handle) {
    Character* c = resolve(handle);
    return c != nullptr ? int32_t(call(kCharacterScreenY, word(c))) : 0;
}

// MapData +0x14 / +0x18.
MapSize mapSize() {
    const MapData* data = object<MapData>(kMapDataSlot);
    return data != nullptr ? MapSize{data->width, data->height} : MapSize{};
}

// Map +0x04 / +0x08 camera, +0x14 chipset object, +0x18 events catalog ->
// +0x08 list -> items +0x04, count +0x08, each event's id at +0x04.
const HostMap* currentMap() {
    const Map* map = object<Map>(kMapSlot);
    if (map == nullptr) return nullptr;
    mapView.scrollX = map->cameraX;
    mapView.scrollY = map->cameraY;
    mapView.chipsetBlock = map->chipset;
    mapView.chipsetBlockLength = map->chipset != nullptr ? kChipsetBlockBound : 0;
    mapView.events = nullptr;
    const DList* list = map->events != nullptr ? map->events->list : nullptr;
    if (list != nullptr) {
        eventHandles.clear();
        const int32_t count = list->items != nullptr && list->count <= host::kMaxMapEvents ? list->count : 0;
        for (int32_t i = 0; i < count; ++i) {
            const Character* event = list->items[i];
            if (event != nullptr && event->eventId > 0) eventHandles.push_back(CharacterHandle{uint32_t(event->eventId)});
        }
        eventList.count = int32_t(eventHandles.size());
        eventList.items = eventHandles.data();
        mapView.events = &eventList;
    }
    return &mapView;
}

CharacterHandle eventById(int32_t id) {
    return id > 0 && resolve(CharacterHandle{uint32_t(id)}) != nullptr ? CharacterHandle{uint32_t(id)} : CharacterHandle{};
}

// System +0x1C count and +0x20 byte entries.
HostSwitches* switches() {
    System* system = object<System>(kSystemSlot);
    return system != nullptr ? &system->switches : nullptr;
}

// System +0x04, one byte; no system record: kNoScene.
int32_t currentScene() {
    const System* system = object<System>(kSystemSlot);
    return system != nullptr ? int32_t(system->scene) : kNoScene;
}

// kHeapReallocate on the entries field (System +0x20), n bytes. The plugin
// zeroes the new entries and writes the count. At most 2^20 switches: a
// designer's id beyond that would ask the runtime for gigabytes.
bool growSwitches(int32_t n) {
    System* system = object<System>(kSystemSlot);
    if (system == nullptr || n < 0 || n > host::kMaxSwitches) return false;
    call(kHeapReallocate, word(&system->switches.entries), uint32_t(n));
    return n == 0 || system->switches.entries != nullptr;
}

// The folder of the running executable (RPG_RT.exe).
const char* gameFolder() { return folder().c_str(); }

// Windows' file system ignores letter case and takes both separators: the
// name as written.
bool findGameFile(const char* name, char* found, int32_t foundSize) {
    if (found == nullptr || foundSize <= 0) return false;
    found[0] = '\0';
    if (name == nullptr) return false;
    const size_t length = std::strlen(name);
    if (length >= size_t(foundSize)) return false;
    std::memcpy(found, name, length + 1);
    return true;
}

// GetFileAttributesA on each folder of graphicFolders joined with the name
// ('/' made '\\'), as written and with each extension: the full path of the
// first file.
bool findGraphicFile(const char* name, char* found, int32_t foundSize) {
    if (found == nullptr || foundSize <= 0) return false;
    found[0] = '\0';
    if (name == nullptr || *name == '\0') return false;
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '/', '\\');
    for (const std::string& base : graphicFolders()) {
        for (const char* extension : {"", ".png", ".bmp", ".xyz"}) {
            const std::string path = base + "\\" + relative + extension;
            if (!isFile(path)) continue;
            if (path.size() >= size_t(foundSize)) return false;
            std::memcpy(found, path.c_str(), path.size() + 1);
            return true;
        }
    }
    return false;
}

// [DIALOG] user32 MessageBoxA, no owner window.
void messageBox(const char* caption, const char* text) {
    if (!active()) return;
    MessageBoxA(nullptr, text != nullptr ? text : "", caption != nullptr ? caption : "", MB_OK | MB_ICONINFORMATION);
}

// [START] KERNEL32 GetCommandLineA.
const char* commandLine() {
    const char* line = GetCommandLineA();
    return line != nullptr ? line : "";
}

// KERNEL32 GetPrivateProfileStringA on the game folder's DynRPG.ini (a full
// path: a bare name would be looked for in the Windows folder). It reads the
// file and never writes it.
bool pluginSetting(const char* section, const char* key, char* value, int32_t valueSize) {
    if (value == nullptr || valueSize <= 0) return false;
    value[0] = '\0';
    if (section == nullptr || key == nullptr) return false;
    const std::string file = folder() + "\\DynRPG.ini";
    // An empty value reads as a key that is not there.
    return GetPrivateProfileStringA(section, key, "", value, DWORD(valueSize), file.c_str()) > 0;
}

// CreateFileA and WriteFile on NAME.part beside the file, then MoveFileExA
// over the file; the part is deleted when any of that fails.
bool writeGameFile(const char* name, const char* bytes, int32_t length) {
    if (name == nullptr || (bytes == nullptr && length != 0) || length < 0) return false;
    const std::string path = folder() + "\\" + name;
    const std::string part = path + ".part";
    HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool wrote = length == 0 || (WriteFile(file, bytes, DWORD(length), &written, nullptr) && written == DWORD(length));
    const bool closed = CloseHandle(file) != 0;
    if (!wrote || !closed || !MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(part.c_str());
        return false;
    }
    return true;
}

}  // namespace host
