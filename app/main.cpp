// teller: the game. Parses the command line, sets up the player's data, the engine and its
// systems, boots into the game scene and runs the frame loop.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Version.h"
#include "platform/app/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    teller::Options options;
    try {
        options = teller::ParseOptions(args);
    } catch (const teller::OptionsError& e) {
        std::cerr << "teller: " << e.what() << "\ntry 'teller --help'\n";
        return 2;
    }
    if (options.help) {
        std::cout << teller::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << "teller " << teller::kVersion << "\n";
        return 0;
    }
    if (options.check)
        return teller::CheckContent(options, std::cout);
    return teller::RunGame(options);
}
