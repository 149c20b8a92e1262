// The configuration that the program shares with the product: Quorvex.INI, section APATH.
#pragma once

#include <string>

#include "db/status.h"

namespace quorvex {

// The profile-file reader's rules: section and key compared without regard to case, the value
// trimmed of surrounding blanks and cut to 254 characters; a missing file, section or key gives "".
std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key);

// The stored password moves every character up by the value's length; this moves it back. A
// character whose code is lower than the length cannot be decoded and fails.
Status descramblePassword(const std::string& stored, std::string* password);

struct ServerLogin {
  std::string serverName;
  std::string password;  // never logged, shown or written anywhere
};

// Reads SERVERNAME and PASSWORD from <home>/Quorvex.INI.
Status readServerLogin(const std::string& home, ServerLogin* login);

// "Driver={SQL Server};Server=<name>;Uid=SA;Pwd=<password>;". A value holding ; { or } is enclosed in
// braces with every } doubled, so that it cannot add attributes to the connection text.
std::string connectionText(const ServerLogin& login);

// The path of Quorvex.INI in `home`.
std::string configurationPath(const std::string& home);

}  // namespace quorvex
