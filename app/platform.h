// The few calls that differ between Linux and Windows, where the operators work: the program's own
// folder and opening a file with the desktop's application.
#pragma once

#include <string>

#include "db/status.h"

namespace quorvex::platform {

// The folder that holds the running program (Quorvex.INI is read from there).
std::string programFolder();

// The operator's own folder for this program: the desktop's configuration folder
// ($XDG_CONFIG_HOME/promote, else ~/.config/promote; %APPDATA%\promote on Windows). Not created.
std::string userConfigFolder();

// Opens `path` with the application the desktop associates with its type (the spreadsheet
// application for a workbook). The path is passed as one argument, never through a shell. Fails
// when no application could be started for it.
Status openWithDesktop(const std::string& path);

// Runs `program` with `path` as its one argument, as the desktop's opener is run, and takes its exit
// status as the verdict: 0 is success. An opener that is still running after a few seconds has
// started an application that shows the file (some openers wait for the application to close), and
// counts as success; it is left to run.
Status openWith(const std::string& program, const std::string& path);

}  // namespace quorvex::platform
