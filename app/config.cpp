#include "app/config.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "db/file_path.h"
#include "db/text.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace quorvex {

namespace {

// A line of the file without its surrounding blanks and line end.
std::string trimmedLine(std::string_view s) { return trimmed(s, " \t\r\n"); }

// The profile reader hands back at most 254 characters.
constexpr size_t kMaxValueLength = 254;

// Blanks a connection-text value may not begin or end with unless it is enclosed in braces.
constexpr std::string_view kBlanks = " \t";

// The 27 characters that code page 1252 places in 0x80..0x9f, by their code there; the five
// codes it leaves undefined (0x81, 0x8d, 0x8f, 0x90, 0x9d) stand for U+0081 ... themselves, as
// Windows converts them.
constexpr char32_t kWindows1252High[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                           0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
                                           0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                           0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

// A character as the ANSI profile reader hands it back: its code in the system's ANSI code page on
// Windows and in Windows-1252 elsewhere, "?" for a character that code page lacks.
char ansiCode(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
#ifdef _WIN32
  const wchar_t wide = c <= 0xffff ? static_cast<wchar_t>(c) : L'?';
  char code[4] = {};
  BOOL lacked = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, code, sizeof code, nullptr, &lacked);
  return n == 1 && !lacked ? code[0] : '?';
#endif
  if (c >= 0xa0 && c <= 0xff) return static_cast<char>(c);
  for (size_t code = 0; code < std::size(kWindows1252High); ++code)
    if (kWindows1252High[code] == c) return static_cast<char>(0x80 + code);
  return '?';
}

// UTF-16 after its byte-order mark, in ANSI codes; a lone surrogate reads as "?".
std::string ansiFromUtf16(std::string_view bytes, bool bigEndian) {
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
      at += 2;
      c = '?';  // beyond the basic plane: no ANSI code
    } else if (c >= 0xd800 && c <= 0xdfff) {
      c = '?';
    }
    text += ansiCode(c);
  }
  return text;
}

// The length of a UTF-8 sequence by its first byte; 0 for a byte that cannot begin one.
size_t utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

// The length of the UTF-8 sequence that starts `bytes`, 0 when it is not a well-formed multi-byte
// one; *c receives its character.
size_t utf8Sequence(std::string_view bytes, char32_t* c) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const size_t length = utf8SequenceLength(lead);
  if (length == 0 || bytes.size() < length) return 0;
  char32_t code = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xc0) != 0x80) return 0;
    code = code << 6 | (next & 0x3f);
  }
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  *c = code;
  return length;
}

// UTF-8 in ANSI codes, or nothing when `bytes` is not UTF-8 (an ANSI file's text then stays as it is).
std::optional<std::string> ansiFromUtf8(std::string_view bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      text += bytes[at++];
      continue;
    }
    char32_t c = 0;
    const size_t length = utf8Sequence(bytes.substr(at), &c);
    if (length == 0) return std::nullopt;
    text += ansiCode(c);
    at += length;
  }
  return text;
}

// The file's text in the ANSI code page, as the system's ANSI profile reader returns it, so that
// the password is de-scrambled on the same character codes whichever way the file was saved: UTF-16
// with its byte-order mark, UTF-8 with its mark, UTF-8 without one (an editor's conversion; the
// product's own ANSI text, a short scrambled password, never forms a UTF-8 sequence), and any other
// file byte for byte. Only a regular file is read: a FIFO or a device in its place would block
// start-up, so it reads as a missing file.
std::string profileText(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath(path), ec)) return {};
  std::ifstream in(filePath(path), std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string_view b = bytes;
  if (b.starts_with("\xff\xfe")) return ansiFromUtf16(b.substr(2), false);
  if (b.starts_with("\xfe\xff")) return ansiFromUtf16(b.substr(2), true);
  if (b.starts_with("\xef\xbb\xbf")) b.remove_prefix(3);
  return ansiFromUtf8(b).value_or(std::string(b));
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
