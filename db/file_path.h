// File names on both systems. The program keeps every file name as UTF-8 text; Windows names files
// in UTF-16, and its narrow calls read names in the ANSI code page.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvex {

#ifdef _WIN32
// UTF-8 to UTF-16 and back (codePage: CP_UTF8, CP_ACP...), as Windows' own calls want them.
std::wstring wideText(std::string_view utf8);
std::string narrowText(std::wstring_view text, unsigned codePage);
#endif

// A path made from UTF-8 text by std::filesystem::path's own constructor would be read in Windows' ANSI code page, which holds no
// CJK letter on a Western desk, so names go through these two.
std::filesystem::path filePath(const std::string& utf8);
std::string pathText(const std::filesystem::path& path);

// Opens a file by its UTF-8 name, as std::fopen does (the wide-character call on Windows).
std::FILE* openFile(const std::string& utf8Path, const char* mode);

// A name under which a library that opens files by narrow, ANSI-code-page names (libxlsxwriter) reaches
// the file or folder `utf8Path`: on Windows the name itself when the code page holds every letter of
// it, else its short (8.3) form, for which a missing file is first created empty; the UTF-8 text
// itself elsewhere. Empty when there is no such name.
std::string narrowFileName(const std::string& utf8Path);

}  // namespace quorvex
