// The stand-in runtime: objects behind the global slots, the runtime's
// functions at their fixed addresses, and the checks on what the plugin does
// with them. The world itself (hero, events, map, scroll, screen) is the
// stand-in host's; the objects here are copies of it in the runtime's
// layouts, refreshed before every callback. Drawing and the screen positions
// are the stand-in host's own (host::drawImage, host::screenX / screenY), so
// the pictures equal the previewer's.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/limits.h"
#include "standin-runtime/runtime.h"
#include "standin/standin.h"

extern "C" char rt_thunk_stubs[];
extern "C" uint64_t rt_dispatch(uint32_t index, uint32_t* registers, const uint32_t* stack);

namespace rt {

namespace {

constexpr uint32_t kImageClass = 0x4667A0;      // the value the class reference holds
constexpr uint32_t kImageVtable = 0x4667B0;     // vtables: addresses in the range, never called
constexpr uint32_t kHeroVtable = 0x4AAB00;
constexpr int32_t kCanvasWidth = kScreenWidth;
constexpr int32_t kCanvasHeight = kScreenHeight;
constexpr size_t kLargestBlock = size_t(host::kMaxRuntimeBlockBytes);

std::vector<std::string> reported;
bool unloading = false;
bool drawingPicture = false;                    // inside onPictureDrawn
std::string folder;                             // the game folder, no trailing backslash
std::vector<uint8_t> spaceAfterInstall;         // the address range as installed, to find stray writes

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(v));
    return text;
}

// ---- the runtime's heap: every block the plugin may see or reallocate ----
constexpr uint8_t kUnclearedByte = 0xA7;  // what a new pixel buffer holds
std::map<uintptr_t, size_t> blocks;

// A block of `bytes` filled with `fill`; the run ends when there is no memory for it.
void* allocate(size_t bytes, uint8_t fill) {
    void* p = std::malloc(std::max<size_t>(bytes, 1));
    if (p == nullptr) {
        report("the stand-in runtime is out of memory");
        TerminateProcess(GetCurrentProcess(), 3);
    }
    std::memset(p, fill, std::max<size_t>(bytes, 1));
    blocks[uintptr_t(p)] = bytes;
    return p;
}

bool release(void* p) {
    if (p == nullptr) return true;
    const auto found = blocks.find(uintptr_t(p));
    if (found == blocks.end()) return false;
    blocks.erase(found);
    std::free(p);
    return true;
}

size_t blockSize(const void* p) {
    const auto found = blocks.find(uintptr_t(p));
    return found != blocks.end() ? found->second : 0;
}

// ---- runtime strings ----
std::map<uintptr_t, bool> strings;               // characters address -> made by the plugin (the string function)

char* makeString(const char* text, size_t length, bool byPlugin) {
    auto* block = static_cast<char*>(allocate(sizeof(StringHeader) + length + 1, 0));
    auto* header = reinterpret_cast<StringHeader*>(block);
    header->references = 1;
    header->length = int32_t(length);
    char* chars = block + sizeof(StringHeader);
    if (length > 0) std::memcpy(chars, text, length);
    chars[length] = '\0';
    strings[uintptr_t(chars)] = byPlugin;
    return chars;
}

StringHeader* headerOf(const char* chars) {
    return reinterpret_cast<StringHeader*>(const_cast<char*>(chars) - sizeof(StringHeader));
}

bool isString(const char* chars) { return chars != nullptr && strings.count(uintptr_t(chars)) != 0; }

void dropString(const char* chars) {
    if (chars == nullptr) return;
    StringHeader* header = headerOf(chars);
    if (header->references < 0) return;          // a constant
    if (--header->references == 0) {
        strings.erase(uintptr_t(chars));
        release(header);
    }
}

std::string stringText(const char* chars) {
    return chars != nullptr ? std::string(chars, size_t(headerOf(chars)->length)) : std::string();
}

// ---- images ----
struct ImageInfo {
    ImageHandle slot;                            // the stand-in host's image that draws it
    std::string name;                            // the file it shows, as the plugin named it
    std::array<uint32_t, 256> builtPalette{};    // the palette the colour table was last built from
};
std::map<uintptr_t, ImageInfo> images;           // Image made by the constructor -> its info

struct LoadedFile {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
};
LoadedFile lastLoad;                             // the last file loaded, to follow its copy into another image

ImageInfo* imageInfo(const Image* image) {
    const auto found = images.find(uintptr_t(image));
    return found != images.end() ? &found->second : nullptr;
}

Canvas& canvas();

// As the runtime builds a colour table: from the palette at the canvas's
// brightness, which the image then records (+0x624). The formula is the
// stand-in host's, so that the frames equal the previewer's, and so is the
// palette byte order (red in bits 16-23, or in the low byte with
// --palette-red-low: the file's colours are stored so, and read back so).
void buildColours(Image& image) {
    const int32_t brightness = canvas().brightness;
    for (size_t i = 0; i < 256; ++i) image.colours[i] = standin::screenColour(standin::storedPaletteEntry(image.palette[i] & 0xFFFFFF), brightness);
    image.brightness = brightness;
    if (ImageInfo* info = imageInfo(&image)) std::copy(image.palette, image.palette + 256, info->builtPalette.begin());
}

void dropPixels(Image& image) {
    if (!release(image.pixels)) report("an image's pixel buffer was replaced by the plugin");
    image.pixels = nullptr;
    image.width = image.height = 0;
}

bool setSize(Image& image, int32_t width, int32_t height, const char* what) {
    dropPixels(image);
    if (width < 0 || height < 0 || (width == 0) != (height == 0)) {
        report(std::string(what) + ": size " + std::to_string(width) + " x " + std::to_string(height));
        return false;
    }
    size_t bytes = 0;
    if (!host::checkedArea(width, height, host::kMaxRuntimeBlockBytes, bytes)) {
        report(std::string(what) + ": " + std::to_string(uint64_t(width) * uint64_t(height)) + " bytes asked for");
        return false;
    }
    if (bytes > 0) {
        // Not cleared: the runtime's allocator promises nothing of a new buffer.
        image.pixels = static_cast<uint8_t*>(allocate(bytes, kUnclearedByte));
        image.width = width;
        image.height = height;
    }
    return true;
}

// The name the plugin gave for a file name the adapter turned into "<game folder>\NAME".
std::string pluginName(std::string path) {
    const std::string prefix = folder + "\\";
    if (path.size() > prefix.size() && _strnicmp(path.c_str(), prefix.c_str(), prefix.size()) == 0)
        path.erase(0, prefix.size());
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool absolutePath(const std::string& path) {
    return (path.size() > 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// ---- the objects behind the slots ----
struct Globals {
    void* input;
    Screen* screen;
    System* system;
    MapData* mapData;
    uint8_t testPlay;
    Map* map;
    Character* hero;
    NamedCatalog* pictures;
};
Globals globals;

uint32_t inputObject[8];
NamedCatalog picturesCatalog;
DList picturesList;

struct RuntimeCharacter {
    Character record{};
    CharacterHandle standin;                     // the stand-in host's character it copies
};
// The objects that move: each callback finds them at another address (the
// old copy filled with 0xCD), so that a plugin keeping a pointer from an
// earlier read of a slot reads garbage and fails the run.
template <class T>
struct Moving {
    T copies[2]{};
    int current = 0;
    T& get() { return copies[current]; }
    void move() {
        copies[1 - current] = copies[current];
        std::memset(static_cast<void*>(&copies[current]), 0xCD, sizeof(T));
        current = 1 - current;
    }
};
Moving<Screen> screens;
Moving<Canvas> canvases;
Moving<System> systems;
Moving<MapData> mapDatas;
Moving<Map> maps;
Moving<RuntimeCharacter> heroes;
Moving<NamedCatalog> eventsCatalogs;
Moving<DList> eventsLists;
Screen& screen() { return screens.get(); }
Canvas& canvas() { return canvases.get(); }
System& systemObject() { return systems.get(); }
MapData& mapData() { return mapDatas.get(); }
Map& mapObject() { return maps.get(); }
RuntimeCharacter& hero() { return heroes.get(); }

// The map's events (stand-in handle id, event), and those of the callback before.
std::vector<std::pair<uint32_t, std::unique_ptr<RuntimeCharacter>>> events, previousEvents;

// What the scene last set the switches to, to tell its changes from the plugin's.
std::vector<uint8_t> sceneSwitches;
int32_t sceneSwitchCount = -1;

std::vector<uint8_t> chipsetBytes;               // the block the chipset object was made from

void setName(Character& c, const std::string& name) {
    if (stringText(c.charsetName) == name && (c.charsetName != nullptr || name.empty())) return;
    dropString(c.charsetName);
    c.charsetName = name.empty() ? nullptr : makeString(name.data(), name.size(), false);
}

void copyCharacter(RuntimeCharacter& to, const standin::Character& from, CharacterHandle handle, uint32_t vtable) {
    Character& c = to.record;
    to.standin = handle;
    c.vtable = vtable;
    c.eventId = from.eventId;
    c.enabled = 1;
    c.mapId = from.record.mapId;
    c.x = from.record.x;
    c.y = from.record.y;
    c.facing = uint8_t(from.record.direction);
    c.moveDirection = uint8_t(from.record.direction);
    c.animationStep = from.record.animationStep;
    c.charsetIndex = from.record.charsetIndex;
    c.layer = 1;
    setName(c, from.charset);
}

RuntimeCharacter* runtimeCharacter(const void* p) {
    if (p == &hero().record) return &hero();
    for (auto& [id, e] : events)
        if (&e->record == p) return e.get();
    return nullptr;
}

// ---- the functions ----
struct Function {
    uint32_t address;
    const char* name;
    uint32_t poppedBytes;
    uint32_t (*run)(uint32_t* registers, const uint32_t* stack);
};

Image* liveImage(uint32_t value, const char* what) {
    auto* image = reinterpret_cast<Image*>(uintptr_t(value));
    if (imageInfo(image) == nullptr) {
        report(std::string(what) + ": " + hex(value) + " is not a live image made by the constructor");
        return nullptr;
    }
    return image;
}

bool isCanvas(uint32_t value, const char* what) {
    if (value == word(&canvas())) return true;
    report(std::string(what) + ": " + hex(value) + " is not the screen's canvas");
    return false;
}

uint32_t imageCreate(uint32_t* r, const uint32_t*) {
    if (r[0] != kImageClass || r[1] != 1) {
        report("image constructor: eax " + hex(r[0]) + " (not the class reference), edx " + hex(r[1]));
        return 0;
    }
    auto* image = static_cast<Image*>(allocate(sizeof(Image), 0));
    image->vtable = kImageVtable;
    image->alpha = 255;
    image->brightness = 100;
    buildColours(*image);
    images[uintptr_t(image)] = ImageInfo{host::createImage(), {}};
    return word(image);
}

uint32_t imageDestroy(uint32_t* r, const uint32_t*) {
    Image* image = liveImage(r[0], "image destructor");
    if (image == nullptr) return 0;
    if (r[1] != 1) report("image destructor: edx " + hex(r[1]) + ", not 1");
    dropPixels(*image);
    host::destroyImage(imageInfo(image)->slot);
    images.erase(uintptr_t(image));
    release(image);
    return 0;
}

uint32_t imageSetSize(uint32_t* r, const uint32_t*) {
    if (Image* image = liveImage(r[0], "image size"))
        setSize(*image, int32_t(r[1]), int32_t(r[2]), "image size");
    return 0;
}

uint32_t imageFree(uint32_t* r, const uint32_t*) {
    if (Image* image = liveImage(r[0], "image free")) dropPixels(*image);
    return 0;
}

uint32_t imageColours(uint32_t* r, const uint32_t*) {
    Image* image = liveImage(r[0], "image colour table");
    if (image == nullptr) return 0;
    // In a frame only a new palette or a table built for another brightness needs it.
    ImageInfo* info = imageInfo(image);
    if (drawingPicture && image->brightness == canvas().brightness &&
        std::equal(info->builtPalette.begin(), info->builtPalette.end(), image->palette))
        report("onPictureDrawn rebuilt a colour table already built from this palette for the canvas's brightness");
    buildColours(*image);
    // An image given a loaded file's pixels and palette shows that file.
    const LoadedFile& f = lastLoad;
    if (!f.name.empty() && image->pixels != nullptr && image->width == f.width && image->height == f.height &&
        std::memcmp(image->pixels, f.pixels.data(), f.pixels.size()) == 0 &&
        std::memcmp(image->palette, f.palette.data(), sizeof image->palette) == 0)
        imageInfo(image)->name = f.name;
    return 0;
}

uint32_t imageLoad(uint32_t* r, const uint32_t*) {
    Image* image = liveImage(r[0], "image load");
    const char* name = reinterpret_cast<const char*>(uintptr_t(r[1]));
    if (image == nullptr) return 0;
    if (!isString(name)) {
        report("image load: the file name " + hex(r[1]) + " is not a runtime string");
        return 0;
    }
    if ((r[2] & 0xFF) != 0) report("image load with the runtime's error display on");
    if (image->autoResize != 1) report("image load without auto-resize (+0x618) set");
    const std::string path = stringText(name);
    const std::string file = absolutePath(path) ? path : folder + "\\" + path;
    standin::IndexedPng png;
    std::string error;
    dropPixels(*image);
    // PNG, BMP or XYZ, told by the first bytes; the name is opened as given
    // (in the game folder when relative): no RTP, no extension added.
    if (!standin::readIndexedImage(file, png, error) || png.width <= 0 || png.height <= 0) return 0;
    setSize(*image, png.width, png.height, "image load");
    if (image->pixels == nullptr) return 0;
    std::memcpy(image->pixels, png.pixels.data(), png.pixels.size());
    for (size_t i = 0; i < 256; ++i) image->palette[i] = standin::storedPaletteEntry(png.palette[i] & 0xFFFFFF);
    buildColours(*image);
    lastLoad = LoadedFile{pluginName(path), png.width, png.height, std::move(png.pixels), {}};
    std::copy(image->palette, image->palette + 256, lastLoad.palette.begin());
    imageInfo(image)->name = lastLoad.name;
    return 0;
}

char** stringVariable(uint32_t value, const char* what) {
    auto** variable = reinterpret_cast<char**>(uintptr_t(value));
    if (variable == nullptr) {
        report(std::string(what) + ": no string variable");
        return nullptr;
    }
    if (*variable != nullptr && !isString(*variable)) {
        report(std::string(what) + ": the variable holds " + hex(word(*variable)) + ", not a runtime string");
        return nullptr;
    }
    return variable;
}

uint32_t stringMake(uint32_t* r, const uint32_t*) {
    char** variable = stringVariable(r[0], "string make");
    if (variable == nullptr) return 0;
    const auto length = int32_t(r[2]);
    if (length < 0 || size_t(length) > kLargestBlock || (length > 0 && r[1] == 0)) {
        report("string make: " + std::to_string(length) + " characters at " + hex(r[1]));
        return 0;
    }
    dropString(*variable);
    *variable =
        length == 0 ? nullptr : makeString(reinterpret_cast<const char*>(uintptr_t(r[1])), size_t(length), true);
    return 0;
}

uint32_t stringRelease(uint32_t* r, const uint32_t*) {
    if (char** variable = stringVariable(r[0], "string release")) {
        dropString(*variable);
        *variable = nullptr;
    }
    return 0;
}

uint32_t stringAssign(uint32_t* r, const uint32_t*) {
    char** variable = stringVariable(r[0], "string assign");
    auto* source = reinterpret_cast<char*>(uintptr_t(r[1]));
    if (variable == nullptr) return 0;
    if (source != nullptr && !isString(source)) {
        report("string assign: the source " + hex(r[1]) + " is not a runtime string");
        return 0;
    }
    if (source != nullptr && headerOf(source)->references > 0) ++headerOf(source)->references;
    dropString(*variable);
    *variable = source;
    return 0;
}

uint32_t canvasRow(uint32_t* r, const uint32_t*) {
    if (!isCanvas(r[0], "canvas row")) return 0;
    const auto y = int32_t(r[1]);
    if (y < 0 || y >= kCanvasHeight) {
        report("canvas row " + std::to_string(y) + " is outside the canvas");
        return 0;
    }
    return word(reinterpret_cast<char*>(canvas().row0) + int64_t(y) * canvas().lineSize);
}

uint32_t canvasWidth(uint32_t* r, const uint32_t*) { return isCanvas(r[0], "canvas width") ? kCanvasWidth : 0; }
uint32_t canvasHeight(uint32_t* r, const uint32_t*) { return isCanvas(r[0], "canvas height") ? kCanvasHeight : 0; }

// The stand-in host's draw, on the stand-in host's screen (which the canvas is).
void draw(const Rect& to, Image* image, const Rect& from) {
    ImageInfo* info = imageInfo(image);
    standin::ImageSlot* slot = standin::slot(info->slot);
    // Drawing adapts an image built for another brightness to the canvas's.
    if (image->brightness != canvas().brightness) buildColours(*image);
    slot->brightness = standin::state().brightness;  // the colours drawn are the runtime image's, built just so
    HostImage& view = slot->record;
    view.width = image->width;
    view.height = image->height;
    view.pixels = image->pixels;
    view.palette = image->palette;
    view.colours = image->colours;
    view.maskIndexZero = image->mask != 0;
    slot->name = *standin::state().imageNames.emplace(info->name).first;  // kept until the reset, as draw records need
    const int64_t w = int64_t(from.right) - from.left, h = int64_t(from.bottom) - from.top;
    const int64_t dw = int64_t(to.right) - to.left, dh = int64_t(to.bottom) - to.top;
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0 || w > INT32_MAX || h > INT32_MAX || dw > INT32_MAX || dh > INT32_MAX) {
        report("draw with an empty or inverted rectangle");
        return;
    }
    // What the runtime does with a source past the image is not known; the plugin must not ask for it.
    if (from.left < 0 || from.top < 0 || from.right > image->width || from.bottom > image->height) {
        report("draw from outside the image");
        return;
    }
    host::drawImage(&standin::state().screen.canvas, to.left, to.top, int32_t(dw), int32_t(dh), info->slot, from.left,
                    from.top, int32_t(w), int32_t(h));
}

uint32_t canvasDraw(uint32_t* r, const uint32_t* stack) {
    if (!isCanvas(r[0], "canvas draw")) return 0;
    Image* image = liveImage(stack[1], "canvas draw");
    const auto* from = reinterpret_cast<const Rect*>(uintptr_t(stack[0]));
    if (image == nullptr || from == nullptr) return 0;
    const int64_t right = int64_t(int32_t(r[1])) + (int64_t(from->right) - from->left);
    const int64_t bottom = int64_t(int32_t(r[2])) + (int64_t(from->bottom) - from->top);
    if (right > INT32_MAX || bottom > INT32_MAX) return report("canvas draw past the coordinate range"), 0;
    draw(Rect{int32_t(r[1]), int32_t(r[2]), int32_t(right), int32_t(bottom)}, image, *from);
    return 0;
}

uint32_t canvasStretch(uint32_t* r, const uint32_t* stack) {
    if (!isCanvas(r[0], "canvas stretch")) return 0;
    Image* image = liveImage(r[2], "canvas stretch");
    const auto* to = reinterpret_cast<const Rect*>(uintptr_t(r[1]));
    const auto* from = reinterpret_cast<const Rect*>(uintptr_t(stack[0]));
    if (image == nullptr || to == nullptr || from == nullptr) return 0;
    draw(*to, image, *from);
    return 0;
}

uint32_t heapReallocate(uint32_t* r, const uint32_t*) {
    auto** field = reinterpret_cast<uint8_t**>(uintptr_t(r[0]));
    const size_t bytes = r[1];
    if (field != &systemObject().switches) {
        report("heap reallocation of " + hex(r[0]) + ", not an array field the stand-in runtime knows");
        return 0;
    }
    if (*field != nullptr && blocks.count(uintptr_t(*field)) == 0) {
        report("heap reallocation: the field holds " + hex(word(*field)) + ", not a runtime heap block");
        return 0;
    }
    if (bytes > kLargestBlock) {
        report("heap reallocation to " + std::to_string(bytes) + " bytes");
        return 0;
    }
    // New bytes are left unzeroed, as the runtime may leave them.
    uint8_t* grown = bytes > 0 ? static_cast<uint8_t*>(allocate(bytes, 0x5A)) : nullptr;
    if (*field != nullptr && grown != nullptr) std::memcpy(grown, *field, std::min(bytes, blockSize(*field)));
    release(*field);
    *field = grown;
    return 0;
}

uint32_t catalogLookup(uint32_t* r, const uint32_t*) {
    if (r[0] != word(&eventsCatalogs.get())) {
        report("catalog lookup in " + hex(r[0]) + ", not the map's events catalog");
        return 0;
    }
    for (const auto& [id, e] : events)
        if (e->record.eventId == int32_t(r[1])) return word(&e->record);
    return 0;
}

uint32_t screenPosition(uint32_t* r, bool x) {
    const RuntimeCharacter* c = runtimeCharacter(reinterpret_cast<const void*>(uintptr_t(r[0])));
    if (c == nullptr) {
        report(std::string("screen ") + (x ? "x" : "y") + " of " + hex(r[0]) + ", not a character");
        return 0;
    }
    return uint32_t(x ? host::screenX(c->standin) : host::screenY(c->standin));
}

uint32_t screenX(uint32_t* r, const uint32_t*) { return screenPosition(r, true); }
uint32_t screenY(uint32_t* r, const uint32_t*) { return screenPosition(r, false); }

uint32_t readVariable(uint32_t* r, const uint32_t*) {
    if (r[0] != word(&systemObject())) return report("variable read on " + hex(r[0]) + ", not the system"), 0;
    const auto n = int32_t(r[1]);
    return n >= 1 && n <= systemObject().variableCount ? uint32_t(systemObject().variables[n - 1]) : 0;
}

constexpr Function kFunctions[] = {
    {0x466D3C, "image constructor", 0, imageCreate},
    {0x466DB4, "image destructor", 0, imageDestroy},
    {0x466DEC, "image size", 0, imageSetSize},
    {0x466E70, "image free", 0, imageFree},
    {0x467384, "image colour table", 0, imageColours},
    {0x467ABC, "image load", 0, imageLoad},
    {0x4045DC, "string make", 0, stringMake},
    {0x4044EC, "string release", 0, stringRelease},
    {0x404540, "string assign", 0, stringAssign},
    {0x4683B8, "canvas row", 0, canvasRow},
    {0x4680CC, "canvas width", 0, canvasWidth},
    {0x4680D8, "canvas height", 0, canvasHeight},
    {0x4684C0, "canvas draw", 8, canvasDraw},
    {0x4688B0, "canvas stretch", 4, canvasStretch},
    {0x4027AC, "heap reallocate", 0, heapReallocate},
    {0x475740, "catalog lookup", 0, catalogLookup},
    {0x4C46E8, "character screen x", 0, screenX},
    {0x4C47C4, "character screen y", 0, screenY},
    {0x48B398, "read variable", 0, readVariable},
};
static_assert(std::size(kFunctions) <= 32, "thunks.cpp has 32 stubs");

// Each 5-byte jump lies in the range and clear of every other and of the class reference.
constexpr bool jumpsFit() {
    for (const Function& f : kFunctions) {
        if (f.address < kSpaceBegin || f.address + 5 > kSpaceEnd) return false;
        if (f.address < kImageClassReference + 4 && kImageClassReference < f.address + 5) return false;
        for (const Function& g : kFunctions)
            if (&f != &g && f.address < g.address + 5 && g.address < f.address + 5) return false;
    }
    return true;
}
static_assert(jumpsFit());

void writeSlot(uintptr_t slot, const void* variable) {
    const uint32_t value = word(variable);
    std::memcpy(reinterpret_cast<void*>(slot), &value, sizeof value);
}

}  // namespace

void report(const std::string& what) {
    reported.push_back(what);
    std::fprintf(stderr, "stand-in runtime: %s\n", what.c_str());
}

const std::vector<std::string>& reports() { return reported; }

void installRuntime(const std::string& gameFolder) {
    folder = gameFolder;
    // The range must be the exe's own writable, executable section.
    MEMORY_BASIC_INFORMATION range{};
    VirtualQuery(reinterpret_cast<void*>(kSpaceBegin), &range, sizeof range);
    constexpr DWORD kWritableCode = PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (range.AllocationBase != GetModuleHandleA(nullptr) || (range.Protect & kWritableCode) == 0 ||
        uintptr_t(range.BaseAddress) + range.RegionSize < kSpaceEnd) {
        report("0x401000 - 0x4D0000 is not the exe's writable, executable section");
        ExitProcess(3);
    }
    auto* space = reinterpret_cast<uint8_t*>(kSpaceBegin);
    std::memset(space, 0xCC, kSpaceEnd - kSpaceBegin);  // int3: a call to any other address is caught

    for (size_t i = 0; i < std::size(kFunctions); ++i) {
        uint8_t* at = reinterpret_cast<uint8_t*>(uintptr_t(kFunctions[i].address));
        const int32_t relative = int32_t(word(rt_thunk_stubs + 16 * i) - (kFunctions[i].address + 5));
        at[0] = 0xE9;  // jmp rel32
        std::memcpy(at + 1, &relative, sizeof relative);
    }
    const uint32_t imageClass = kImageClass;
    std::memcpy(reinterpret_cast<void*>(kImageClassReference), &imageClass, sizeof imageClass);

    canvas().vtable = kRecordVtable;
    canvas().brightness = 100;
    screen().vtable = kRecordVtable;
    screen().canvas = &canvas();
    screen().millisecondsPerFrame = 1000.0 / 60.0;
    screen().maxFramesPerSecond = 60;
    systemObject().vtable = kRecordVtable;
    mapData().vtable = kRecordVtable;
    mapObject().vtable = kRecordVtable;
    eventsCatalogs.get().vtable = kRecordVtable;
    eventsLists.get().vtable = kRecordVtable;
    picturesCatalog.vtable = kRecordVtable;
    picturesCatalog.list = &picturesList;
    picturesList.vtable = kRecordVtable;
    hero().record.vtable = kHeroVtable;

    globals = Globals{inputObject, &screen(), &systemObject(), &mapData(), 0, &mapObject(), &hero().record,
                      &picturesCatalog};
    writeSlot(kInputSlot, &globals.input);
    writeSlot(kScreenSlot, &globals.screen);
    writeSlot(kSystemSlot, &globals.system);
    writeSlot(kMapDataSlot, &globals.mapData);
    writeSlot(kTestPlaySlot, &globals.testPlay);
    writeSlot(kMapSlot, &globals.map);
    writeSlot(kHeroSlot, &globals.hero);
    writeSlot(kPicturesSlot, &globals.pictures);
    spaceAfterInstall.assign(space, space + (kSpaceEnd - kSpaceBegin));
}

void mirrorWorld() {
    standin::Host& h = standin::state();

    screens.move();
    canvases.move();
    systems.move();
    mapDatas.move();
    maps.move();
    heroes.move();
    screen().canvas = &canvas();
    globals.screen = &screen();
    // The scene; no system record at all for kNoScene (the runtime before it makes one).
    globals.system = h.scene != kNoScene ? &systemObject() : nullptr;
    systemObject().scene = uint8_t(h.scene);
    globals.mapData = &mapData();
    globals.map = &mapObject();
    globals.hero = &hero().record;

    // The screen: the stand-in host's, bottom-up as the runtime's, at its brightness.
    canvas().row0 = h.screen.canvas.row0;
    canvas().lineSize = h.screen.canvas.lineSize;
    canvas().brightness = h.brightness;

    copyCharacter(hero(), standin::hero(), h.hero, kHeroVtable);

    // The events, in the stand-in host's order, made anew: the last ones are
    // filled with 0xCD and kept for one more callback, like the moving objects.
    for (auto& [id, e] : events) {
        setName(e->record, "");
        std::memset(static_cast<void*>(&e->record), 0xCD, sizeof e->record);
    }
    previousEvents = std::move(events);
    events.clear();
    for (const CharacterHandle handle : h.events)
        if (const standin::Character* c = standin::character(handle)) {
            auto e = std::make_unique<RuntimeCharacter>();
            copyCharacter(*e, *c, handle, kEventVtable);
            events.emplace_back(handle.id, std::move(e));
        }
    eventsCatalogs.move();
    eventsLists.move();
    eventsCatalogs.get().list = &eventsLists.get();
    DList& list = eventsLists.get();
    release(list.items);
    list.items = static_cast<void**>(allocate(events.size() * sizeof(void*), 0));
    list.count = int32_t(events.size());
    for (size_t i = 0; i < events.size(); ++i) list.items[i] = &events[i].second->record;

    mapObject().cameraX = h.map.scrollX;
    mapObject().cameraY = h.map.scrollY;
    mapObject().events = h.hasEventList ? &eventsCatalogs.get() : nullptr;
    // No chipset object while the stand-in host has no chipset block.
    if ((mapObject().chipset == nullptr) != h.chipsetBlock.empty() || chipsetBytes != h.chipsetBlock) {
        chipsetBytes = h.chipsetBlock;
        release(const_cast<uint8_t*>(mapObject().chipset));
        uint8_t* object = nullptr;
        if (!chipsetBytes.empty()) {
            object = static_cast<uint8_t*>(allocate(std::max(kChipsetObjectBytes, chipsetBytes.size()), 0));
            std::copy(chipsetBytes.begin(), chipsetBytes.end(), object);
        }
        mapObject().chipset = object;
    }
    mapData().width = h.mapWidth;
    mapData().height = h.mapHeight;

    // Switches: when the scene set them, the runtime's array starts over.
    if (h.switches.count != sceneSwitchCount || h.switchStore != sceneSwitches) {
        sceneSwitchCount = h.switches.count;
        sceneSwitches = h.switchStore;
        release(systemObject().switches);
        systemObject().switches = static_cast<uint8_t*>(allocate(sceneSwitches.size(), 0));
        std::copy(sceneSwitches.begin(), sceneSwitches.end(), systemObject().switches);
        systemObject().switchCount = sceneSwitchCount;
    }
}

void checkAfterCallback(const char* callback) {
    const size_t entries = systemObject().switches != nullptr ? blockSize(systemObject().switches) : 0;
    if (systemObject().switchCount < 0 || size_t(systemObject().switchCount) > entries)
        report(std::string(callback) + ": the switch count " + std::to_string(systemObject().switchCount) +
               " is past the " + std::to_string(entries) + " entries");
    for (int32_t i = 0; i < systemObject().switchCount && size_t(i) < entries; ++i)
        if (systemObject().switches[i] > 1) {
            report(std::string(callback) + ": switch " + std::to_string(i + 1) + " holds " +
                   std::to_string(systemObject().switches[i]));
            break;
        }
    // The plugin releases the strings it makes (it may keep no pointer to one).
    const auto kept = std::count_if(strings.begin(), strings.end(), [](const auto& s) { return s.second; });
    if (kept > 0) {
        report(std::string(callback) + " left " + std::to_string(kept) + " runtime strings it made unreleased");
        for (auto& [chars, byPlugin] : strings) byPlugin = false;  // reported once
    }
    auto* space = reinterpret_cast<const uint8_t*>(kSpaceBegin);
    if (std::memcmp(space, spaceAfterInstall.data(), spaceAfterInstall.size()) != 0) {
        report(std::string(callback) + ": the runtime's address range was written");
        spaceAfterInstall.assign(space, space + spaceAfterInstall.size());  // reported once
    }
}

void beginUnload() { unloading = true; }

void setDrawingPicture(bool drawing) { drawingPicture = drawing; }

size_t liveImages() { return images.size(); }

Picture* pictureRecord(int32_t id) {
    static Image shown{};
    static Picture picture{};
    shown.vtable = kImageVtable;
    shown.width = shown.height = 16;
    picture.vtable = kRecordVtable;
    picture.id = id;
    picture.top = &shown;
    picture.bottom = &shown;
    return &picture;
}

}  // namespace rt

extern "C" uint64_t rt_dispatch(uint32_t index, uint32_t* registers, const uint32_t* stack) {
    using namespace rt;
    if (index >= std::size(kFunctions)) {
        report("thunk " + std::to_string(index) + " has no function");
        TerminateProcess(GetCurrentProcess(), 3);
    }
    const Function& f = kFunctions[index];
    if (unloading) report(std::string("the plugin called ") + f.name + " while being unloaded");
    uint32_t result = 0;
    try {
        result = f.run(registers, stack);
    } catch (...) {
        report(std::string(f.name) + ": the stand-in runtime failed");
    }
    return uint64_t(result) | (uint64_t(f.poppedBytes) << 32);
}
