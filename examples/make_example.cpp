// quillory-make-example DIR: writes the example game (examples/example_game.h) into DIR.
#include <iostream>

#include "examples/example_game.h"
#include "standin/encoding.h"

int main(int argc, char** argv) {
    standin::printInProcessEncoding();
    if (argc != 2) {
        std::cerr << "usage: quillory-make-example DIR\n";
        return 2;
    }
    if (!examples::writeExampleGame(standin::pathOf(argv[1]))) {
        std::cerr << "quillory-make-example: could not write the example game into " << argv[1] << '\n';
        return 1;
    }
    std::cerr << "quillory-make-example: example game written to " << argv[1] << '\n';
    return 0;
}
