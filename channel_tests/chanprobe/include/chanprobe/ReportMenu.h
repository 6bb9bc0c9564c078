// Console menus for defining a report: its settings, its signals and a signal's parameters.
#pragma once

class ReportMenu {
public:
    // Each prints its menu and returns 0 for "add", 1 for "back" and 2 for any other word.
    int GetReportSettingsCommand() const;
    int GetReportSignalsCommand() const;
    int GetReportSignalParamsCommand() const;
};
