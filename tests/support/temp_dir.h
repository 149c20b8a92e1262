// A fresh folder under the system's temporary folder, removed with its contents at the end of scope.
#pragma once

#include <filesystem>
#include <string>

#include "db/file_path.h"

namespace quorvex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // As the program names files: UTF-8 text, also on Windows, where a name may hold letters beyond
  // the ANSI code page.
  std::string str() const { return pathText(path_); }
  std::string file(const std::string& name) const { return pathText(path_ / filePath(name)); }

 private:
  std::filesystem::path path_;
};

}  // namespace quorvex::testing
