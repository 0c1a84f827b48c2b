// quillory-preview: see the mode 7 view of a game folder without starting the game.
#include <cstring>
#include <iostream>
#include <sstream>

#include "standin/standin.h"
#include "tools/preview/preview.h"

namespace {

const char* kHelp = R"(quillory-preview: renders the Quillory mode 7 view of a game folder.

Scene mode:
  quillory-preview SCENE --out DIR [--raw] [--texture FILE] [--trace FILE]

  Runs the scene file SCENE and writes each drawn frame as DIR/frame-NNNN.png
  (the 16-bit screen expanded to 24-bit) and all frames in a grid as
  DIR/contact.png.
    --raw           also DIR/frame-NNNN.rgb565: 320 x 240 little-endian 16-bit pixels, row 0 first
    --texture FILE  the painted map texture of the last load_map_to_texture, as an indexed PNG
    --trace FILE    one line per host draw call and per message box:
                      frame=N dst=X,Y,W,H src=X,Y,W,H image=NAME
                      message caption=CAPTION text=TEXT   (a line break in TEXT is written \n)

  Scene statements, one per line ("#" starts a comment line; paths are
  relative to the scene file):
    game PATH                                     the game folder (default: the scene's folder)
    map ID                                        the current map, from MapNNNN.lmu and RPG_RT.ldb
    map_size W H                                  the map size in tiles
    chipset NAME                                  the chipset graphic (ChipSet/NAME.png)
    hero X Y [DIR [CHARSET [INDEX]]]              the hero's tile, facing (0 up 1 right 2 down 3 left), charset
    event ID X Y [DIR [CHARSET [INDEX [STEP]]]]   add or change an event; CHARSET "" shows a chipset tile
    scroll X Y                                    the map scroll in pixels (default: centred on the hero)
    switches N                                    the host's number of switches
    variable ID VALUE                             a game variable (default 0), for V5 in comments
    @WORD PARAMETERS                              an event-script comment, as a designer writes it
    : MORE                                        a further line of the comment just above
    draw [PICTURE]                                clear to the backdrop, draw picture PICTURE (default 1), write the frame
    backdrop RGB565                               the colour the screen is cleared to (default 0)
    new_game | load_game | event_command CODE     the lifecycle callbacks
    repeat N ... end                              repeat a block (nesting allowed)

  An "@" line is read as the game's plugin loader reads the comment: the
  command word runs to the first space; parameters are separated by commas
  only (spaces and line breaks are dropped outside quotes, so "50 25" is the
  one number 5025); letters of words are lowered; "text" is kept as written;
  V5 reads game variable 5, N1 the name of actor 1. A parameter missing from
  a comment reads what the previous comment left in its slot. A comment the
  game reads unexpectedly gets a warning on standard error.

Quick mode:
  quillory-preview GAME_DIR --map ID --hero X Y [--orbit N] [--set "@WORD PARAMS"]... --out DIR
  Loads the map with the default settings, applies the --set comments in
  order, and renders N frames (default 12) turning the view a full circle
  around the hero. Prints the comment lines of the view it rendered.

Message boxes of the plugin are printed on standard error as "Quillory: TEXT".
)";

int fail(const std::string& message) {
    std::cerr << "quillory-preview: " << message << '\n';
    return 2;
}

bool intOption(const char* text, int64_t& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kHelp;
        return args.empty() ? 2 : 0;
    }
    preview::RunOptions options;
    std::string input;
    std::optional<int64_t> mapId, heroX, heroY;
    int64_t orbit = 12;
    std::vector<std::string> sets;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The option's argument, or null when the command line ends.
        auto value = [&]() -> const char* { return i + 1 < args.size() ? args[++i].c_str() : nullptr; };
        int64_t n = 0;
        if (a == "--help") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--out") {
            const char* v = value();
            if (!v) return fail("--out needs a folder");
            options.out = v;
        } else if (a == "--raw") {
            options.raw = true;
        } else if (a == "--texture") {
            const char* v = value();
            if (!v) return fail("--texture needs a file");
            options.texture = std::filesystem::path(v);
        } else if (a == "--trace") {
            const char* v = value();
            if (!v) return fail("--trace needs a file");
            options.trace = std::filesystem::path(v);
        } else if (a == "--map") {
            const char* v = value();
            if (!v || !intOption(v, n) || n < 0 || n > 99999) return fail("--map needs a map id");
            mapId = n;
        } else if (a == "--hero") {
            const char* x = value();
            const char* y = value();
            int64_t hx = 0, hy = 0;
            if (!x || !y || !intOption(x, hx) || !intOption(y, hy) || hx < -100000 || hx > 100000 || hy < -100000 ||
                hy > 100000)
                return fail("--hero needs X Y");
            heroX = hx;
            heroY = hy;
        } else if (a == "--orbit") {
            const char* v = value();
            if (!v || !intOption(v, n) || n < 1 || n > 3600) return fail("--orbit needs a number of frames, 1 to 3600");
            orbit = n;
        } else if (a == "--set") {
            const char* v = value();
            if (!v || v[0] != '@') return fail("--set needs a comment such as \"@set_horizon 50, 25\"");
            for (const standin::CommentSurprise& surprise : standin::commentSurprises(v))
                std::cerr << "quillory-preview: --set \"" << v << "\": " << preview::describeSurprise(surprise) << '\n';
            sets.push_back(v);
        } else if (!a.empty() && a[0] == '-') {
            return fail("unknown option " + a + " (see --help)");
        } else if (input.empty()) {
            input = a;
        } else {
            return fail("more than one scene or game folder given");
        }
    }
    if (input.empty()) return fail("no scene file or game folder given (see --help)");
    if (options.out.empty()) return fail("--out DIR is needed");

    standin::state().printMessages = true;
    standin::resetHost();

    preview::Scene scene;
    std::string error;
    std::vector<std::string> pasteLines;
    if (std::filesystem::is_directory(input)) {
        if (!mapId || !heroX) return fail("quick mode needs --map ID and --hero X Y");
        std::ostringstream text;
        text << "game .\nmap " << *mapId << "\nhero " << *heroX << " " << *heroY << "\n";
        pasteLines.push_back("@load_map_to_texture");
        if (auto map = preview::readGameMap(input, int32_t(*mapId), error); map && !map->panorama.empty())
            pasteLines.push_back("@set_background \"Panorama/" + map->panorama + ".png\"");
        else if (!error.empty())
            return fail(error);
        for (const std::string& s : sets) pasteLines.push_back(s);
        pasteLines.push_back("@init_mode7 true");
        for (const std::string& line : pasteLines) text << line << "\n";
        text << "draw\nrepeat " << orbit - 1 << "\n@rotate_right_by " << 360.0 / double(orbit) << "\ndraw\nend\n";
        if (!preview::parseSceneText(text.str(), std::filesystem::path(input) / "quick.scene", scene, error))
            return fail(error);
    } else if (!preview::parseScene(input, scene, error)) {
        std::cerr << error << '\n';
        return 1;
    } else {
        for (const std::string& warning : scene.warnings) std::cerr << warning << '\n';
    }

    preview::RunResult result;
    if (!preview::runScene(scene, result, error, options.progress)) {
        std::cerr << error << '\n';
        return 1;
    }
    if (!preview::writeOutputs(result, options, error)) return fail(error);
    std::cerr << "quillory-preview: " << result.frames.size() << " frames in " << options.out.string()
              << ", contact sheet " << (options.out / "contact.png").string() << '\n';
    if (!pasteLines.empty()) {
        std::cout << "# comment lines of the rendered view, for an event script:\n";
        for (const std::string& line : pasteLines) std::cout << line << '\n';
    }
    return 0;
}
