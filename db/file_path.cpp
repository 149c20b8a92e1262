/*
 * Carries file names between UTF-8 text and the form each system's file calls take. On Windows the
 * names go through wideText and narrowText, which call the system twice, first to measure and then
 * to fill; elsewhere they pass unchanged. narrowFileName goes further and may create a file on
 * disk.
 */
#include "db/file_path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvex {

#ifdef _WIN32
std::wstring wideText(std::string_view utf8) {
  if (utf8.empty()) return {};
  // With an explicit length no terminator is counted, so n is exactly the string's size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string narrowText(std::wstring_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
  return s;
}
#endif

std::filesystem::path filePath(const std::string& utf8) {
#ifdef _WIN32
  return std::filesystem::path(wideText(utf8));
#else
  return std::filesystem::path(utf8);
#endif
}

std::string pathText(const std::filesystem::path& path) {
#ifdef _WIN32
  return narrowText(path.native(), CP_UTF8);
#else
  return path.string();
#endif
}

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
#ifdef _WIN32
  return _wfopen(wideText(utf8Path).c_str(), wideText(mode).c_str());
#else
  return std::fopen(utf8Path.c_str(), mode);
#endif
}

std::string narrowFileName(const std::string& utf8Path) {
#ifdef _WIN32
  const std::wstring name = wideText(utf8Path);
  BOOL lossy = FALSE;
  // Without best-fit mapping, a letter the code page lacks sets lossy instead of turning into a
  // similar one, which would name another file.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()),
                                    nullptr, 0, nullptr, &lossy);
  if (!lossy && n > 0) return narrowText(name, CP_ACP);
  std::error_code ec;
  // Windows gives a short name only for something that exists.
  if (!std::filesystem::exists(name, ec)) {
    std::FILE* f = _wfopen(name.c_str(), L"wb");
    if (f == nullptr) return {};
    std::fclose(f);
  }
  std::wstring shortName(32768, L'\0');
  const DWORD length = GetShortPathNameW(name.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
  // Zero means failure; a result beyond the buffer is the size needed, while success gives the
  // length without its terminator.
  if (length == 0 || length >= shortName.size()) return {};
  shortName.resize(length);
  return narrowText(shortName, CP_ACP);
#else
  return utf8Path;
#endif
}

}  // namespace quorvex
