#include "app/platform.h"

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace quorvex::platform {

std::string programFolder() {
#ifdef _WIN32
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  return std::filesystem::path(std::string(buf, n)).parent_path().string();
#else
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
#endif
}

std::string userConfigFolder() {
#ifdef _WIN32
  const char* appData = std::getenv("APPDATA");
  return (std::filesystem::path(appData ? appData : ".") / "promote").string();
#else
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return (std::filesystem::path(config) / "promote").string();
  const char* home = std::getenv("HOME");
  return (std::filesystem::path(home && *home ? home : ".") / ".config" / "promote").string();
#endif
}

Status openWithDesktop(const std::string& path) {
#ifdef _WIN32
  auto rc = reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW));
  if (rc <= 32) return Status::Failure(static_cast<int>(rc), "Cannot open " + path);
  return Status::OK();
#else
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return Status::Failure(errnum::kFileNotFound,
                           "No application to open the workbook was found (xdg-open): " + path);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Status::Failure(WIFEXITED(status) ? WEXITSTATUS(status) : 1,
                           "The desktop could not open the workbook " + path);
  }
  return Status::OK();
#endif
}

Status temporaryFile(const std::string& suffix, std::string* path) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) return Status::Failure(errnum::kPathNotFound, "No temporary folder: " + ec.message());
#ifdef _WIN32
  char name[MAX_PATH];
  if (GetTempFileNameA(dir.string().c_str(), "mvs", 0, name) == 0)
    return Status::Failure(static_cast<int>(GetLastError()), "Cannot create a temporary file");
  std::filesystem::path p(name);
  std::filesystem::rename(p, std::filesystem::path(name).concat(suffix), ec);
  *path = std::string(name) + suffix;
#else
  std::string pattern = (dir / ("verification-XXXXXX" + suffix)).string();
  int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return Status::Failure(errnum::kPathNotFound, "Cannot create a temporary file in " + dir.string());
  close(fd);
  *path = pattern;
#endif
  return Status::OK();
}

}  // namespace quorvex::platform
