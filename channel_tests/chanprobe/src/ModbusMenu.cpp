// The Modbus testing menu.
#include "chanprobe/ModbusMenu.h"

#include <iostream>
#include <string>

#include "chanprobe/Helpers.h"

// Ended input and "exit" both give 0, which makes Process return. "del" gives 4, and any other
// word gives 3, which Process ignores.
int ModbusMenu::GetUserCommand() const {
    const std::string rule(56, '-');
    std::cout << '\n'
              << rule << '\n'
              << " Modbus testing menu\n"
              << "     inv1 - 08 (0x08) Diagnostics (Serial Line only)\n"
              << "     inv2 - 17 (0x11) Report Server ID (Serial Line only)\n"
              << "     del - delete signal\n"
              << "     exit - quit application\n"
              << rule << '\n'
              << std::endl;
    std::string word;
    if (ReadWord(word) == ConsoleInput::ENDED) return 0;
    if (word == "exit") return 0;
    if (word == "inv1") return 1;
    if (word == "inv2") return 2;
    if (word == "del") return 4;
    return 3;
}
