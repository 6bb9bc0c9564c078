// The main menu of chanprobe.
#pragma once

class MainMenu {
public:
    // Prints the menu and maps the next word to its command code (see the table in the source);
    // the end of input counts as "exit".
    int GetUserCommand() const;
};
