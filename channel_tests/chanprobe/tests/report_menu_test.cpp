/*
 * Tests for the three report menus. Each command prints its menu on every call and then maps the
 * next console word to a number. The word "add" gives 0 and "back" gives 1. Any other word gives
 * 2, as does the end of input, and matching is case-sensitive.
 */
#include <gtest/gtest.h>

#include <string>

#include "Console.h"
#include "chanprobe/ReportMenu.h"

namespace {

TEST(ReportMenu, EachMenuShowsItsLinesAndMapsTheWordExactly) {
    const std::string rule(52, '-');
    struct Case {
        // A pointer to a const member function, so that one loop can exercise all three commands
        // against the same expectations.
        int (ReportMenu::*command)() const;
        const char* title;
        const char* addLine;
        bool note;
    } cases[] = {
        {&ReportMenu::GetReportSettingsCommand, " Report settings menu",
         "     add - to add report settings;", true},
        {&ReportMenu::GetReportSignalsCommand, " Report signals menu",
         "     add - to add signal to the report", false},
        {&ReportMenu::GetReportSignalParamsCommand, " Report signal params menu",
         "     add - to add signal parameters for the report", false},
    };
    for (const Case& c : cases) {
        // The six calls below consume add, back, Add, BACK and x, and the last call finds no input
        // left.
        ScriptedConsole console("add back Add BACK x");
        const ReportMenu menu;
        EXPECT_EQ((menu.*c.command)(), 0);
        EXPECT_EQ((menu.*c.command)(), 1);
        EXPECT_EQ((menu.*c.command)(), 2);
        EXPECT_EQ((menu.*c.command)(), 2);
        EXPECT_EQ((menu.*c.command)(), 2);
        EXPECT_EQ((menu.*c.command)(), 2) << "the end of input";
        // A menu is a rule of 52 dashes, a title, a menu-specific add line and a shared back line.
        // Only the settings menu adds the PollingPeriod note. It is printed for each of the six
        // calls, including the call that hits the end of input.
        std::string text = "\n" + rule + "\n" + c.title + "\n" + c.addLine +
                           "\n    back - back to the previous menu\n";
        if (c.note) text += "NOTE: parameter PollingPeriod is required, by default = 1000\n";
        text += rule + "\n\n";
        std::string all;
        for (int i = 0; i < 6; ++i) all += text;
        EXPECT_EQ(console.Output(), all);
    }
}

}  // namespace
