// quillory-make-example DIR: writes the example game (examples/example_game.h) into DIR.
#include <iostream>
#include <string_view>

#include "examples/example_game.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "quillory-make-example " << QUILLORY_VERSION << '\n';
        return 0;
    }
    if (argc != 2) {
        std::cerr << "usage: quillory-make-example DIR\n";
        return 2;
    }
    if (!examples::writeExampleGame(argv[1])) {
        std::cerr << "quillory-make-example: could not write the example game into " << argv[1] << '\n';
        return 1;
    }
    std::cerr << "quillory-make-example: example game written to " << argv[1] << '\n';
    return 0;
}
