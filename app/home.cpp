#include "app/home.h"

#include <filesystem>

#include "app/config.h"
#include "db/file_path.h"

namespace quorvex {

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

std::string missingConfigurationAdvice(const std::string& home) {
  return "Quorvex.INI was not found in " + home +
         "; copy the product's Quorvex.INI there (or name its folder with --home) and make it readable "
         "by its owner only, since it holds the server password";
}

}  // namespace quorvex
