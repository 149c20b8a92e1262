#include "app/config.h"

#include "db/text.h"

#include <fstream>

namespace quorvex {

namespace {

// A line of the file without its surrounding blanks and line end.
std::string trimmedLine(std::string_view s) { return trimmed(s, " \t\r\n"); }

// The profile reader hands back at most 254 characters.
constexpr size_t kMaxValueLength = 254;

// Doubles every } and encloses the value in braces when it holds a character that would end or
// open an attribute of the connection text.
std::string attributeValue(const std::string& value) {
  if (value.find_first_of(";{}") == std::string::npos) return value;
  std::string quoted = "{";
  for (char c : value) {
    quoted += c;
    if (c == '}') quoted += '}';
  }
  return quoted + "}";
}

}  // namespace

std::string readProfileString(const std::string& path, const std::string& section,
                              const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string text = trimmedLine(line);
    if (text.empty() || text[0] == ';') continue;
    if (text.front() == '[') {
      size_t close = text.find(']');
      inSection = close != std::string::npos && sameIgnoringCase(trimmedLine(text.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    size_t eq = text.find('=');
    if (eq == std::string::npos || !sameIgnoringCase(trimmedLine(text.substr(0, eq)), key)) continue;
    std::string value = trimmed(text.substr(eq + 1), " \t");
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
  }
  return {};
}

Status descramblePassword(const std::string& stored, std::string* password) {
  const int n = static_cast<int>(stored.size());
  std::string plain;
  plain.reserve(stored.size());
  for (char c : stored) {
    int code = static_cast<unsigned char>(c) - n;
    if (code < 0) {
      // The product never stores such a value; no character can be formed from it.
      return Status::Failure(errnum::kInvalidProcedureCall,
                             "Invalid procedure call or argument (the stored PASSWORD of Quorvex.INI "
                             "cannot be decoded)");
    }
    plain += static_cast<char>(code);
  }
  *password = trimmed(plain, " ");
  return Status::OK();
}

std::string configurationPath(const std::string& home) {
  if (home.empty()) return "Quorvex.INI";
  char last = home.back();
  return home + (last == '/' || last == '\\' ? "" : "/") + "Quorvex.INI";
}

Status readServerLogin(const std::string& home, ServerLogin* login) {
  const std::string path = configurationPath(home);
  login->serverName = readProfileString(path, "APATH", "SERVERNAME");
  return descramblePassword(readProfileString(path, "APATH", "PASSWORD"), &login->password);
}

std::string connectionText(const ServerLogin& login) {
  return "Driver={SQL Server};Server=" + attributeValue(login.serverName) +
         ";Uid=SA;Pwd=" + attributeValue(login.password) + ";";
}

}  // namespace quorvex
