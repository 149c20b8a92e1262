#include "app/config.h"

#include "db/file_path.h"
#include "db/text.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorvex {

namespace {

// A line of the file without its surrounding blanks and line end.
std::string trimmedLine(std::string_view s) { return trimmed(s, " \t\r\n"); }

// The profile reader hands back at most 254 characters.
constexpr size_t kMaxValueLength = 254;

// Blanks a connection-text value may not begin or end with unless it is enclosed in braces.
constexpr std::string_view kBlanks = " \t";

void appendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xc0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xe0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    *out += static_cast<char>(0xf0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    *out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

// UTF-16 after its byte-order mark, as UTF-8; a lone surrogate reads as U+FFFD.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::string text;
  auto unit = [&](size_t at) {
    const auto hi = static_cast<unsigned char>(bytes[at + (bigEndian ? 0 : 1)]);
    const auto lo = static_cast<unsigned char>(bytes[at + (bigEndian ? 1 : 0)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xd800 && c <= 0xdbff && at + 3 < bytes.size() && unit(at + 2) >= 0xdc00 &&
        unit(at + 2) <= 0xdfff) {
      c = 0x10000 + ((c - 0xd800) << 10) + (unit(at + 2) - 0xdc00);
      at += 2;
    } else if (c >= 0xd800 && c <= 0xdfff) {
      c = 0xfffd;
    }
    appendUtf8(c, &text);
  }
  return text;
}

// The file's text: UTF-8 without its byte-order mark, UTF-16 with its mark turned into UTF-8, and
// any other file byte for byte. Only a regular file is read: a FIFO or a device in its place would
// block start-up, so it reads as a missing file.
std::string profileText(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath(path), ec)) return {};
  std::ifstream in(filePath(path), std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string_view b = bytes;
  if (b.starts_with("\xef\xbb\xbf")) return bytes.substr(3);
  if (b.starts_with("\xff\xfe")) return fromUtf16(b.substr(2), false);
  if (b.starts_with("\xfe\xff")) return fromUtf16(b.substr(2), true);
  return bytes;
}

// One pair of matching quotes around the value is removed, as the system's profile reader does.
std::string withoutQuotes(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The value as it goes into the connection text. Braces are added only where the driver needs them
// to read the value as one: a ; anywhere, a { at the start, or blanks at either end. Inside braces
// a } would end the value early (and the drivers do not agree on reading }} as one), so such a
// value cannot be sent safely and is refused; a } in a value without braces passes as it is.
Status connectionAttribute(std::string_view key, const std::string& value, std::string* attribute) {
  const bool needsBraces = value.find(';') != std::string::npos || value.starts_with('{') ||
                           (!value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                                               kBlanks.find(value.back()) != std::string_view::npos));
  if (!needsBraces) {
    *attribute = value;
    return Status::OK();
  }
  if (value.find('}') != std::string::npos) {
    return Status::Failure(errnum::kInvalidProcedureCall,
                           "The " + std::string(key) +
                               " of Quorvex.INI cannot be sent to the server: a value holding a ; (or "
                               "beginning with { or with blanks at its ends) must be enclosed in braces, "
                               "and then it cannot hold a }");
  }
  *attribute = "{" + value + "}";
  return Status::OK();
}

}  // namespace

std::string readProfileString(const std::string& path, const std::string& section, const std::string& key) {
  const std::string text = profileText(path);
  bool inSection = false;
  bool sectionSeen = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmedLine(std::string_view(text).substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      // Only the first section of that name is read.
      if (sectionSeen) return {};
      size_t close = line.find(']');
      inSection =
          close != std::string::npos && sameIgnoringCase(trimmedLine(line.substr(1, close - 1)), section);
      sectionSeen = inSection;
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || !sameIgnoringCase(trimmedLine(line.substr(0, eq)), key)) continue;
    std::string value = withoutQuotes(trimmed(line.substr(eq + 1), " \t"));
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

Status connectionText(const ServerLogin& login, std::string* text) {
  std::string server, password;
  Status s = connectionAttribute("SERVERNAME", login.serverName, &server);
  if (s.ok()) s = connectionAttribute("PASSWORD", login.password, &password);
  if (!s.ok()) return s;
  *text = "Driver={SQL Server};Server=" + server + ";Uid=" + login.user + ";Pwd=" + password + ";";
  return Status::OK();
}

}  // namespace quorvex
