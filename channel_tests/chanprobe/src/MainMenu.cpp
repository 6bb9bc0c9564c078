// The main menu of chanprobe.
#include "chanprobe/MainMenu.h"

#include <iostream>
#include <string>
#include <utility>

#include "chanprobe/Helpers.h"

// Prints the menu, reads one word and matches it exactly against the table. Ended input gives 0,
// the exit code. Any unmatched word gives 10, which Main treats as OTHER.
int MainMenu::GetUserCommand() const {
    // The codes must agree with the Command enum in Main.cpp; no word maps to 9 or 10.
    static const std::pair<const char*, int> kCommands[] = {
        {"exit", 0}, {"gi", 1},   {"send", 2}, {"req", 3},   {"inv", 4},   {"subs", 5},
        {"get", 6},  {"addr", 7}, {"addt", 8}, {"dels", 11}, {"delr", 12}, {"sendc", 13},
    };
    const std::string rule(52, '-');
    std::cout << '\n'
              << rule << '\n'
              << " Main menu\n"
              << "     send - to send signals\n"
              << "       gi - to send General Interrogation command\n"
              << "      req - to send Request Signal command\n"
              << "      inv - to send Invoke request\n"
              << "     subs - to send Subscribe to the Signal Set command\n"
              << "      get - to get signals\n"
              << "     delr - delete report\n"
              << "     dels - delete signal\n"
              << "      addr - add RX signal\n"
              << "      addt - add TX signal\n"
              << "    sendc - to send commands\n"
              << "     exit - quit application\n"
              << rule << '\n'
              << std::endl;
    std::string word;
    // Only ENDED is tested: a rejected read leaves the word unmatched, so it falls through to 10.
    if (ReadWord(word) == ConsoleInput::ENDED) return 0;
    for (const auto& [name, code] : kCommands) {
        if (word == name) return code;
    }
    return 10;
}
