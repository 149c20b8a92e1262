#include "app/platform.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "db/file_path.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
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

#ifdef _WIN32
// A known folder of the shell (FOLDERID_...), empty when the shell has none.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  std::filesystem::path path;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) path = folder;
  CoTaskMemFree(folder);
  return path;
}
#endif
}  // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int n = 0;
  LPWSTR* wideArgs = CommandLineToArgvW(GetCommandLineW(), &n);
  for (int i = 0; i < n; ++i) text_.push_back(narrowText(wideArgs[i], CP_UTF8));
  LocalFree(wideArgs);
#else
  text_.assign(argv, argv + argc);
#endif
  for (std::string& a : text_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

std::string systemCodePageText(std::string_view utf8) {
#ifdef _WIN32
  return narrowText(wideText(utf8), CP_ACP);
#else
  return std::string(utf8);
#endif
}

namespace {
#ifdef _WIN32
// A redirection from NUL is a character device too: only a console has a console mode.
bool isConsole(DWORD stream) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}
constexpr DWORD kStandardInput = STD_INPUT_HANDLE, kStandardError = STD_ERROR_HANDLE;
#else
bool isConsole(int stream) { return isatty(stream) != 0; }
constexpr int kStandardInput = STDIN_FILENO, kStandardError = STDERR_FILENO;
#endif
}  // namespace

bool standardInputIsConsole() { return isConsole(kStandardInput); }

bool standardErrorIsConsole() { return isConsole(kStandardError); }

const char* privateFileAdvice() {
#ifdef _WIN32
  return "keep it in a folder that only you and the administrators can open (Properties, Security)";
#else
  return "make it readable by its owner only";
#endif
}

bool folderIsWritable(const std::string& folder) {
  const std::filesystem::path probe = filePath(folder) / ".promote-write-check";
  std::FILE* f = openFile(pathText(probe), "wb");
  if (f == nullptr) return false;
  std::fclose(f);
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return true;
}

std::string programFolder() {
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return pathText(std::filesystem::path(buf).parent_path());
#else
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
#endif
}

std::string userConfigFolder() {
#ifdef _WIN32
  // %APPDATA% as the operator's session sets it (the roaming profile's folder), else the shell's own
  // record of that folder.
  const wchar_t* variable = _wgetenv(L"APPDATA");
  std::filesystem::path appData = variable != nullptr ? std::filesystem::path(variable) : std::filesystem::path();
  if (!appData.is_absolute()) appData = knownFolder(FOLDERID_RoamingAppData);
  if (appData.empty()) appData = L".";
  return pathText(appData / L"Promote");
#else
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return (std::filesystem::path(config) / "promote").string();
  const char* home = std::getenv("HOME");
  return (std::filesystem::path(home && *home ? home : ".") / ".config" / "promote").string();
#endif
}

Status openWithDesktop(const std::string& path) {
#ifdef _WIN32
  // Below 33 ShellExecute's result is its failure: no association (SE_ERR_NOASSOC), file not found...
  const auto rc = reinterpret_cast<intptr_t>(
      ShellExecuteW(nullptr, L"open", wideText(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (rc <= 32) return Status::Failure(static_cast<int>(rc), "No application could open " + echoedPath(path));
  return Status::OK();
#else
  return openWith("xdg-open", path);
#endif
}

Status openWith(const std::string& program, const std::string& path) {
#ifdef _WIN32
  std::wstring command = L"\"" + wideText(program) + L"\" \"" + wideText(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return Status::Failure(errnum::kCannotCreateObject, echoedPath(program) + " could not be started");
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
