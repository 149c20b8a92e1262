// Quorvex.INI saved the ways an editor or a conversion tool saves it: ANSI (Windows-1252) as the
// product writes it, UTF-8 with or without its byte-order mark, UTF-16 of either byte order.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvex::testing {

enum class IniEncoding { Ansi, Utf8, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

inline const char* encodingName(IniEncoding e) {
  switch (e) {
    case IniEncoding::Ansi: return "ANSI";
    case IniEncoding::Utf8: return "UTF-8";
    case IniEncoding::Utf8WithMark: return "UTF-8 with its mark";
    case IniEncoding::Utf16LittleEndian: return "UTF-16 little-endian";
    case IniEncoding::Utf16BigEndian: return "UTF-16 big-endian";
  }
  return "?";
}

inline constexpr IniEncoding kIniEncodings[] = {IniEncoding::Ansi, IniEncoding::Utf8,
                                                IniEncoding::Utf8WithMark, IniEncoding::Utf16LittleEndian,
                                                IniEncoding::Utf16BigEndian};

// The character a Windows-1252 code stands for. Written out by hand for the codes the tests'
// passwords produce (not derived from the program's own table, so that a wrong entry there shows).
inline char32_t windows1252Character(unsigned char code) {
  switch (code) {
    case 0x80: return 0x20ac;  // euro sign
    case 0x81: return 0x0081;  // undefined in the code page: Windows keeps the C1 control
    case 0x82: return 0x201a;  // single low-9 quotation mark
    case 0x86: return 0x2020;  // dagger
    default:
      if (code < 0x80 || code >= 0xa0) return code;
      throw std::invalid_argument("no hand-written Windows-1252 entry for this code");
  }
}

// `ansi`, a text in Windows-1252 codes, as the bytes of a file saved in `encoding`.
inline std::string encodedIni(const std::string& ansi, IniEncoding encoding) {
  if (encoding == IniEncoding::Ansi) return ansi;
  std::string bytes;
  if (encoding == IniEncoding::Utf8WithMark) bytes = "\xef\xbb\xbf";
  if (encoding == IniEncoding::Utf16LittleEndian) bytes = "\xff\xfe";
  if (encoding == IniEncoding::Utf16BigEndian) bytes = "\xfe\xff";
  for (char byte : ansi) {
    const char32_t c = windows1252Character(static_cast<unsigned char>(byte));
    if (encoding == IniEncoding::Utf16LittleEndian || encoding == IniEncoding::Utf16BigEndian) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xff);
      bytes += encoding == IniEncoding::Utf16BigEndian ? std::string{hi, lo} : std::string{lo, hi};
    } else if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xc0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      bytes += static_cast<char>(0xe0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return bytes;
}

}  // namespace quorvex::testing
