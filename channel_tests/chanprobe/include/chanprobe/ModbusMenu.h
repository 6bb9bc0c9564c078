// The Modbus testing menu.
#pragma once

class ModbusMenu {
public:
    // Prints the menu and maps the next word: "exit" 0, "inv1" 1, "inv2" 2, "del" 4, any other
    // word 3; the end of input counts as "exit".
    int GetUserCommand() const;
};
