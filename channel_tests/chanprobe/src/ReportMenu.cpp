// Console menus for defining a report.
#include "chanprobe/ReportMenu.h"

#include <iostream>
#include <string>

namespace {

// Reads std::cin directly with no state check. On failed or ended input the word stays empty and
// gives 2, the same as an unknown word.
int GetReportMenuCommand() {
    std::string word;
    std::cin >> word;
    if (word == "add") return 0;
    if (word == "back") return 1;
    return 2;
}

// Prints the title, the add line, the back line and, when asked, the PollingPeriod note. It then
// reads a command, so all three menus share the codes add 0, back 1, other 2.
int ShowMenu(const char* title, const char* addLine, bool pollingNote) {
    const std::string rule(52, '-');
    std::cout << '\n'
              << rule << '\n'
              << title << '\n'
              << addLine << '\n'
              << "    back - back to the previous menu\n";
    if (pollingNote) std::cout << "NOTE: parameter PollingPeriod is required, by default = 1000\n";
    std::cout << rule << '\n' << std::endl;
    return GetReportMenuCommand();
}

}  // namespace

// Only the settings menu shows the PollingPeriod note.
int ReportMenu::GetReportSettingsCommand() const {
    return ShowMenu(" Report settings menu", "     add - to add report settings;", true);
}

int ReportMenu::GetReportSignalsCommand() const {
    return ShowMenu(" Report signals menu", "     add - to add signal to the report", false);
}

int ReportMenu::GetReportSignalParamsCommand() const {
    return ShowMenu(" Report signal params menu",
                    "     add - to add signal parameters for the report", false);
}
