// The configuration that the program shares with the product: Quorvex.INI, section APATH.
#pragma once

#include <string>

#include "db/status.h"

namespace quorvex {

// The profile-file reader's rules: the first section of that name only, section and key compared
// without regard to case, the value trimmed of surrounding blanks, one pair of matching single or
// double quotes around it removed, and cut to 254 characters; a missing file, section or key gives
// "", and so does anything that is not a regular file. The value comes back in the ANSI code page
// (the system's on Windows, Windows-1252 elsewhere), as the system's ANSI reader hands it back: a file in UTF-16 (with its byte-order
// mark) or in UTF-8 (with or without one) is converted to those codes, "?" for a character the code
// page lacks.
std::string readProfileString(const std::string& path, const std::string& section, const std::string& key);

// The stored password moves every character up by the value's length; this moves it back. A
// character whose code is lower than the length cannot be decoded and fails.
Status descramblePassword(const std::string& stored, std::string* password);

struct ServerLogin {
  std::string serverName;
  std::string password;     // never logged, shown or written anywhere
  std::string user = "SA";  // the product's login; other logins only where a test sets one up
};

// Reads SERVERNAME and PASSWORD from <home>/Quorvex.INI.
Status readServerLogin(const std::string& home, ServerLogin* login);

// "Driver={SQL Server};Server=<name>;Uid=SA;Pwd=<password>;". A value is enclosed in braces only
// when it must be (a ; anywhere, a { at its start, blanks at its ends), so that it cannot add
// attributes to the connection text; such a value that holds a } is refused with a clear message.
Status connectionText(const ServerLogin& login, std::string* text);

// The path of Quorvex.INI in `home`.
std::string configurationPath(const std::string& home);

}  // namespace quorvex
