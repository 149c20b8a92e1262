// The few calls that differ between Linux and Windows, where the operators work: the program's own
// folder, its arguments, the console, and opening a file with the desktop's application.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/status.h"

namespace quorvex::platform {

// The folder that holds the running program (Quorvex.INI is read from there).
std::string programFolder();

// The operator's own folder for this program: the desktop's configuration folder
// ($XDG_CONFIG_HOME/promote, else ~/.config/promote; the roaming application data folder's Promote,
// %APPDATA%\Promote, on Windows, the shell's known folder when APPDATA is not set). Not created.
std::string userConfigFolder();

// The program's arguments as UTF-8 text, in main's argc/argv form, argv[0] first: on Windows read in
// UTF-16 from the command line, since main's argv holds them in the ANSI code page.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  int count() const { return static_cast<int>(text_.size()); }
  char** values() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

// Text for the files an operator opens with the desktop's own tools (the import's error file): in the
// system's ANSI code page on Windows, a letter it lacks written as '?'; UTF-8, as given, elsewhere.
std::string systemCodePageText(std::string_view utf8);

// True when standard input is an interactive console, where a question can be answered. On Windows
// a redirection from NUL is a character device too, so a console is told apart by its mode.
bool standardInputIsConsole();
// The same of standard error, where a progress line may be rewritten in place.
bool standardErrorIsConsole();

// How an operator keeps a file that holds a password from other users' eyes, in the system's words.
const char* privateFileAdvice();

// True when a file can be created in `folder` (tried with a scratch file, then removed): a folder
// under Program Files is readable but not writable for an operator.
bool folderIsWritable(const std::string& folder);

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
