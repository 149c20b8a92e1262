// Where the program finds Quorvex.INI and writes CSV/imppromerr.csv (its "home"). A program run from
// the product's folder keeps the INI beside itself; an installed program lives in a system folder
// that the operator cannot write, so it falls back on a folder of the operator's own.
#pragma once

#include <string>

namespace quorvex {

// In this order: the folder given on the command line (--home); else the program's folder when it
// holds Quorvex.INI; else the per-user folder. Nothing is created.
std::string chooseHome(const std::string& given, const std::string& programFolder,
                       const std::string& userFolder);

// The help texts' words for the per-user folder the home falls back on (~/.config/promote, or
// %APPDATA%\Promote on Windows) and for the import's error file within the home, as paths are
// written on this system.
const char* userFolderInWords();
const char* errorFileInWords();

// True when `home` holds Quorvex.INI as a file.
bool holdsConfiguration(const std::string& home);

// A notice for start-up when the university code imports college marks and the home's CSV folder (or
// the home itself, when it has no CSV folder) cannot be written, as a home under Program Files cannot
// by an operator: the import would otherwise fail only at its end. Empty when all is well.
std::string unwritableHomeNotice(const std::string& home, bool importsCollegeMarks);

// Added to a start-up failure when the INI was not there: names the folder looked in and how the
// file should be kept (it holds the password, scrambled only).
std::string missingConfigurationAdvice(const std::string& home);

}  // namespace quorvex
