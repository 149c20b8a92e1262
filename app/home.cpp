#include "app/home.h"

#include <filesystem>

#include "app/config.h"
#include "app/platform.h"
#include "db/file_path.h"
#include "db/text.h"

namespace quorvex {

const char* userFolderInWords() {
#ifdef _WIN32
  return "%APPDATA%\\Promote";
#else
  return "~/.config/promote";
#endif
}

const char* errorFileInWords() {
#ifdef _WIN32
  return "CSV\\imppromerr.csv";
#else
  return "CSV/imppromerr.csv";
#endif
}

bool holdsConfiguration(const std::string& home) {
  std::error_code ec;
  return std::filesystem::is_regular_file(filePath(configurationPath(home)), ec);
}

std::string chooseHome(const std::string& given, const std::string& programFolder,
                       const std::string& userFolder) {
  if (!given.empty()) return given;
  if (holdsConfiguration(programFolder)) return programFolder;
  return userFolder;
}

std::string unwritableHomeNotice(const std::string& home, bool importsCollegeMarks) {
  if (!importsCollegeMarks) return {};
  std::filesystem::path csv = filePath(home) / "CSV";
  std::error_code ec;
  const std::string folder = std::filesystem::is_directory(csv, ec) ? pathText(csv.make_preferred()) : home;
  if (platform::folderIsWritable(folder)) return {};
  return "The folder " + echoedPath(folder) + " cannot be written: the import's error file " +
         pathText(std::filesystem::path("CSV/imppromerr.csv").make_preferred()) +
         " cannot be saved there. Start the program with --home naming a folder you can write to, "
         "holding Quorvex.INI and a folder CSV";
}

std::string missingConfigurationAdvice(const std::string& home) {
  return "Quorvex.INI was not found in " + echoedPath(home) +
         "; copy the product's Quorvex.INI there (or name its folder with --home) and " +
         platform::privateFileAdvice() + ", since it holds the server password";
}

}  // namespace quorvex
