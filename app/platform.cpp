#include "app/platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "db/text.h"

namespace quorvex::platform {

namespace {
// How long an opener has to say that it could not show a file.
constexpr int kOpenerVerdictSeconds = 10;
}  // namespace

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
  auto rc =
      reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW));
  if (rc <= 32) return Status::Failure(static_cast<int>(rc), "No application could open " + echoedPath(path));
  return Status::OK();
#else
  return openWith("xdg-open", path);
#endif
}

Status openWith(const std::string& program, const std::string& path) {
#ifdef _WIN32
  std::string command = "\"" + program + "\" \"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return Status::Failure(static_cast<int>(GetLastError()), echoedPath(program) + " could not be started");
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.hProcess, kOpenerVerdictSeconds * 1000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (exitCode != 0 && exitCode != STILL_ACTIVE)
    return Status::Failure(static_cast<int>(exitCode), echoedPath(program) + " ended with a failure status");
  return Status::OK();
#else
  const char* argv[] = {program.c_str(), path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return Status::Failure(errnum::kCannotCreateObject, echoedPath(program) + " could not be started");
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; (ended = waitpid(pid, &status, WNOHANG)) == 0 && waited < kOpenerVerdictSeconds * 50;
       ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    // Still running: collected when it ends, so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return Status::OK();
  }
  if (ended < 0) return Status::OK();
  // The shell's convention, which posix_spawnp follows for a program it found but could not run.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return Status::Failure(errnum::kCannotCreateObject, echoedPath(program) + " could not be started");
  if (!WIFEXITED(status))
    return Status::Failure(errnum::kCannotCreateObject, echoedPath(program) + " ended abnormally");
  if (WEXITSTATUS(status) != 0)
    // The status is the failure's number, which the report puts after the description.
    return Status::Failure(WEXITSTATUS(status), echoedPath(program) + " ended with a failure status");
  return Status::OK();
#endif
}

}  // namespace quorvex::platform
