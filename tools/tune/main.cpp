// quillory-tune: the mode 7 view of a game's map in a window, tuned with keys.
// main is the program's own on every system (a console program on Windows,
// whose lines go to the Command Prompt): no SDL2main.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "standin/encoding.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"
#include "tools/tune/tune.h"

namespace {

// The raw string is closed and reopened around the #ifdef; the compiler joins the adjacent
// literals into one text with the RTP sentence of the platform. Defaults and ranges named here are
// repeated by hand from the option parsing in main.
const char* kHelp = R"(quillory-tune: the Quillory mode 7 view of a game's map, live, tuned with keys.

  quillory-tune GAME_DIR --map ID [--hero X Y] [--charset NAME INDEX] [--set "@WORD P1, P2"]...
                [--switch N] [--script FILE] [--scale N] [--rtp DIR]...

  Loads map ID of the game folder with the default settings, sends the lines
  quillory-preview's quick mode sends (load_map_to_texture, wrapping on along
  the axes the map loops along and the top-left tile outside it unless it
  loops both ways, the map's panorama,
  the --set lines in order, init_mode7 true) and shows the view at
  60 frames a second. Every key sends a comment line to the plugin, parsed as
  the game parses it. P prints the lines that make the view, to paste into
  an event script; Esc prints them and quits. F1 shows the keys.

    --hero X Y      the hero's tile (default: the start position on the start
                    map, else the middle of the map)
    --charset NAME INDEX  the hero's charset, CharSet/NAME, block INDEX
                    (default: the party leader's, from the database)
    --set LINE      a comment line sent after the map's own; its parameters
                    separated by commas, as in the game. Checked as
                    quillory-lint checks it: a line the game would not run
                    as written stops the tuner
    --switch N      the switch that is_mode7_rendering writes (key I)
    --script FILE   steps to run without a person, one a line:
                      FRAME KEY          a key ("Shift+" before it holds Shift)
                      FRAME shot FILE    the view as a PNG
                      FRAME window FILE  the whole window as a PNG
                      FRAME print        print the lines
                      FRAME quit         quit (without printing)
                    Frames count from 1; keys act before their frame is drawn,
                    the others after it. File names are relative to the script.
    --scale N       the window's size in screen pixels per view pixel (default 2)
    --encoding NAME the code page of the names in the game's files: Windows-1252,
                    Shift_JIS, UTF-8, ... (default: guessed for each name: valid
                    UTF-8 as it is, else Shift_JIS when it reads as Japanese,
                    else Windows-1252)
    --rtp DIR       the RTP's folder (repeatable): graphics are looked for in
                    the game folder, then in the RTP, by the name as written,
                    then with .png, .bmp and .xyz. Without it: RPG2K3_RTP_PATH,
                    then RPG_RTP_PATH, then )"
#ifdef _WIN32
    R"(the folder the RTP installer recorded in
                    the registry.)"
#else
    R"($XDG_DATA_HOME/rtp/2003.)"
#endif
    R"( A chipset found nowhere stops the tuner.

  F12 writes quillory-tune-NNNN.png in the current folder, Shift+F12 the
  window as quillory-tune-window-NNNN.png. With SDL_VIDEODRIVER=offscreen no
  display is needed; a script then quits at its end.
)";

// Returns the exit status 2, so that main can report and leave in one statement. Status 1 is kept
// for a script that cannot be read and for a scripted picture that cannot be written.
int fail(const std::string& message) {
    std::cerr << "quillory-tune: " << message << '\n';
    return 2;
}

// The whole text must be a number: for "7x" end stops at the x, and for an empty text it does not
// move. A number too large for 64 bits comes back as the type's limit and fails the range test.
// value is overwritten even when the result is false.
bool intOption(const char* text, int64_t& value, int64_t low, int64_t high) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

// Reads back what has been drawn but not yet presented, so it has to run between SDL_RenderCopy
// and SDL_RenderPresent. The size is that of the renderer's output, so the picture grows with
// --scale and with a resized window.
bool writeWindowShot(SDL_Renderer* renderer, const std::filesystem::path& path, std::string& error) {
    int w = 0, h = 0;
    // On failure the comma operator first stores the message in error and then gives false as the
    // result.
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return error = std::string("cannot read the window: ") + SDL_GetError(), false;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    // w * 3 is the length of a row in bytes: the rows are packed without padding, as the buffer
    // was sized.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0)
        return error = std::string("cannot read the window: ") + SDL_GetError(), false;
    return standin::writeRgbPng(standin::textOf(path), w, h, rgb, error);
}

}  // namespace

// Everything that can be refused without a window is checked first: the options, the game folder,
// the script and its output files, then the map and the --set lines. SDL starts after that, and
// each pass of the loop below is one frame of the script's count.
int main(int argc, char** argv) {
    standin::printInProcessEncoding();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Without arguments the help is shown too, but as a usage error with status 2; asked for, it
    // returns 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kHelp;
        return args.empty() ? 2 : 0;
    }
    // Accepted as the first argument only; later on it is an unknown option. Help is tested again
    // inside the loop and works in a later place too.
    if (args[0] == "--version") {
        std::cout << "quillory-tune " << QUILLORY_VERSION << '\n';
        return 0;
    }
    tune::Setup setup;
    std::optional<std::filesystem::path> scriptFile;
    int64_t scale = 2;
    // Kept apart from setup.map because 0 is both that field's default and an id the option
    // accepts.
    bool haveMap = false;
    std::vector<std::string> rtp;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option;
        // null at the end of the list. The argument is taken even when it starts with "-", which
        // lets "--hero -3 4" through. The pointer stays valid because args does not change.
        auto value = [&]() -> const char* { return i + 1 < args.size() ? args[++i].c_str() : nullptr; };
        int64_t n = 0;
        if (a == "--help") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--map") {
            const char* v = value();
            // The limits here and in the other number options also make the casts to int32_t
            // lossless.
            if (!v || !intOption(v, n, 0, 99999)) return fail("--map needs a map id");
            setup.map = int32_t(n);
            haveMap = true;
        } else if (a == "--hero") {
            const char* x = value();
            const char* y = value();
            int64_t hx = 0, hy = 0;
            if (!x || !y || !intOption(x, hx, -100000, 100000) || !intOption(y, hy, -100000, 100000))
                return fail("--hero needs X Y");
            setup.heroX = int32_t(hx);
            setup.heroY = int32_t(hy);
        } else if (a == "--charset") {
            const char* name = value();
            const char* index = value();
            // An empty name is refused because an empty heroCharset means the party leader's.
            if (!name || !index || !*name || !intOption(index, n, 0, 7)) return fail("--charset needs NAME INDEX");
            setup.heroCharset = name;
            setup.heroCharsetIndex = int32_t(n);
        } else if (a == "--set") {
            const char* v = value();
            // Just the "@" is looked at here; the line itself is checked in tuner.start, together
            // with the others and in the order given.
            if (!v || v[0] != '@') return fail("--set needs a comment line such as \"@set_horizon 50, 25\"");
            setup.sets.push_back(v);
        } else if (a == "--switch") {
            const char* v = value();
            if (!v || !intOption(v, n, 1, 100000)) return fail("--switch needs a switch id, 1 to 100000");
            setup.reportSwitch = int32_t(n);
        } else if (a == "--script") {
            const char* v = value();
            if (!v) return fail("--script needs a file");
            scriptFile = standin::pathOf(v);
        } else if (a == "--encoding") {
            const char* v = value();
            if (!v) return fail("--encoding needs an encoding such as Windows-1252 or Shift_JIS");
            if (!standin::setGameEncoding(v)) return fail(std::string("unknown encoding ") + v + " (see --help)");
        } else if (a == "--rtp") {
            const char* v = value();
            if (!v) return fail("--rtp needs the RTP's folder");
            rtp.push_back(v);
        } else if (a == "--scale") {
            const char* v = value();
            if (!v || !intOption(v, n, 1, 8)) return fail("--scale needs a whole number, 1 to 8");
            scale = n;
        } else if (!a.empty() && a[0] == '-') {
            // Option values were consumed above, so a "-" here starts an unknown option. A game
            // folder whose name starts with "-" has to be given with a path before it, such as
            // "./-game".
            return fail("unknown option " + a + " (see --help)");
        } else if (setup.game.empty()) {
            setup.game = standin::pathOf(a);
        } else {
            return fail("more than one game folder given");
        }
    }
    // Tested before the general check below, which would report a file given in place of the
    // folder as no folder at all.
    if (!setup.game.empty() && !std::filesystem::is_directory(setup.game) && std::filesystem::exists(setup.game))
        return fail(lint::notAGameFolder(setup.game, false));
    if (setup.game.empty() || !std::filesystem::is_directory(setup.game)) return fail("no game folder given (see --help)");
    if (!haveMap) return fail("--map ID is needed");

    std::vector<tune::ScriptStep> script;
    std::string error;
    // The message already starts with the script's path, so it is printed without the program's
    // name and not through fail.
    if (scriptFile && !tune::readScript(*scriptFile, script, error)) {
        std::cerr << error << '\n';
        return 1;
    }
    // Has to come before any frame runs, so that no scripted picture is written over a file the
    // tuner reads.
    if (scriptFile && !tune::checkScriptOutputs(setup, *scriptFile, script, error)) return fail(error);

    standin::state().printMessages = true;
    standin::resetHost();
    standin::useRtp(rtp);
    tune::Tuner tuner;
    // Runs before SDL starts, so a bad map or --set line ends with a message and no window
    // appears.
    if (!tuner.start(setup, error)) return fail(error);
    for (const std::string& warning : tuner.startWarnings()) std::cerr << "quillory-tune: " << warning << '\n';

    // Needed because SDL_MAIN_HANDLED leaves out SDL's own entry point; it has to precede
    // SDL_Init.
    SDL_SetMainReady();
    // "0" is nearest-pixel scaling, which keeps enlarged pixels sharp. SDL reads the hint when a
    // texture is created, so it must be set before that.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot start SDL: ") + SDL_GetError());
    // The driver is known only after SDL_Init. An offscreen run counts as finished when no script
    // steps remain, so without a script it ends after its first frame.
    const bool offscreen = std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    // The software renderer draws to the window's surface, which SDL may otherwise back with an
    // accelerated renderer.
    if (offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const std::string title = "quillory-tune: map " + std::to_string(setup.map);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          int(tune::kWindowWidth * scale), int(tune::kWindowHeight * scale),
                                          SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return fail(std::string("cannot open a window: ") + SDL_GetError());
    // Offscreen, SDL's software renderer: no graphics driver is loaded for a window nobody sees.
    SDL_Renderer* renderer = offscreen ? nullptr : SDL_CreateRenderer(window, -1, 0);
    // Reached in two cases: offscreen, where no other renderer is tried, and on a display where
    // SDL could create none by default.
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    // Drawing is in the canvas's own pixels and SDL enlarges it to the window. With whole-number
    // scaling a window 2.5 times as large shows the view at 2 times, with a border around it.
    SDL_RenderSetLogicalSize(renderer, tune::kWindowWidth, tune::kWindowHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    // RGB888 is a 32-bit format in SDL, laid out as the 0x00RRGGBB values of Canvas, so the pixels
    // are uploaded without conversion.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                             tune::kWindowWidth, tune::kWindowHeight);
    if (texture == nullptr) return fail(std::string("cannot make the window's texture: ") + SDL_GetError());

    tune::Canvas canvas(tune::kWindowWidth, tune::kWindowHeight);
    // The first script step not yet done. The steps are sorted by frame, so one pass over them is
    // enough.
    size_t next = 0;
    int status = 0;
    const Uint64 frameTicks = SDL_GetPerformanceFrequency() / 60;
    Uint64 due = SDL_GetPerformanceCounter() + frameTicks;
    for (int64_t frame = 1; tuner.running(); ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                // Closing the window acts like Esc: the lines are printed before the tuner stops.
                tuner.quit(1, false);
            } else if (event.type == SDL_KEYDOWN) {
                const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
                // The name comes from the key's meaning in the current layout, not its place on
                // the keyboard. A key outside the key map makes press return false, which is
                // ignored.
                tuner.press(SDL_GetKeyName(event.key.keysym.sym), shift, event.key.repeat != 0);
            }
        }
        // An arrow held down walks on as soon as the last step ends.
        if (!tuner.walking()) {
            // Polling the events above has also brought this table up to date.
            const Uint8* held = SDL_GetKeyboardState(nullptr);
            const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
            static const std::pair<SDL_Scancode, const char*> arrows[] = {
                {SDL_SCANCODE_LEFT, "Left"}, {SDL_SCANCODE_RIGHT, "Right"}, {SDL_SCANCODE_UP, "Up"},
                {SDL_SCANCODE_DOWN, "Down"}};
            // walking() is asked again for each arrow, so once one has started a step the others
            // are passed over. Of two arrows held together, the earlier in the list is tried
            // first.
            for (const auto& [code, name] : arrows)
                if (held[code] && !tuner.walking()) tuner.press(name, shift, true);
        }
        // next up to after are the steps of this frame. They are gone through twice: here for the
        // keys, before drawing, and below for the rest, after it. next itself therefore stays put
        // until the second pass.
        size_t after = next;
        while (after < script.size() && script[after].frame == frame) {
            if (script[after].kind == tune::ScriptStep::Key) tuner.press(script[after].key, script[after].shift);
            ++after;
        }
        // A key may have ended the run. The frame is then not drawn, and its shot, window and
        // print steps are not carried out.
        if (!tuner.running()) break;
        // The order matters: tick moves the walk and the fade on, draw renders and keeps that
        // state as the frame, and compose puts the view and the text lines into the canvas.
        tuner.tick();
        tuner.draw();
        tuner.compose(canvas);
        // The last argument is the row length in bytes, 4 for each pixel.
        SDL_UpdateTexture(texture, nullptr, canvas.pixels.data(), tune::kWindowWidth * 4);
        // Black fills the border that whole-number scaling leaves around the picture.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);

        // The window's own shots are read back before the frame is shown.
        if (auto request = tuner.takeWindowShotRequest()) {
            if (!writeWindowShot(renderer, *request, error)) std::cerr << "quillory-tune: " << error << '\n';
            else std::cerr << "quillory-tune: saved " << request->string() << '\n';
        }
        // Steps of one frame run in the order of the script's lines. With "10 quit" above "10 shot
        // a.png" the shot is not taken.
        for (; next < after; ++next) {
            const tune::ScriptStep& step = script[next];
            // The picture is written inside the condition. When that succeeds the test is false
            // and control goes on to the other branches, which ask for other kinds and do nothing;
            // key steps, already done, pass through in the same way.
            if (step.kind == tune::ScriptStep::Shot && !tuner.saveShot(step.file, error)) {
                std::cerr << "quillory-tune: " << error << '\n';
                status = 1;
            } else if (step.kind == tune::ScriptStep::Window && !writeWindowShot(renderer, step.file, error)) {
                std::cerr << "quillory-tune: " << error << '\n';
                status = 1;
            } else if (step.kind == tune::ScriptStep::Print) {
                tuner.print();
            } else if (step.kind == tune::ScriptStep::Quit) {
                // stop, not quit, because quit would print the lines. The break leaves just the
                // step loop: this frame is still presented, and then the frame loop ends.
                tuner.stop();
                break;
            }
        }
        // The contents of the back buffer are undefined after this, so all window pictures have to
        // be read before it.
        SDL_RenderPresent(renderer);
        // Nobody can press a key in an offscreen window: the script's end is the end.
        if (offscreen && next >= script.size()) break;
        // Offscreen frames follow each other without waiting. Scripts count frames, not time, so
        // the steps stay on the same frames.
        if (!offscreen) {
            const Uint64 now = SDL_GetPerformanceCounter();
            if (now < due) SDL_Delay(Uint32((due - now) * 1000 / SDL_GetPerformanceFrequency()));
            // due moves on by a fixed amount from the planned time, so rounding in the delay does
            // not add up. After a late frame it starts again from now instead of rushing to catch
            // up: with 16 ticks a frame and due at 100, now 90 gives 116 and now 130 gives 146.
            due = std::max(due, now) + frameTicks;
        }
    }
    // Released in the reverse order of creation, as the texture belongs to the renderer and the
    // renderer to the window.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
