#include "tests/cli/run_program.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace quorvex::testing {

// Read as text: a Windows program's line ends (CR LF) read as the "\n" the tests expect.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
#ifdef _WIN32
// One argument of a command line as CommandLineToArgvW reads it back: quoted, a quote and the
// backslashes before it doubled.
std::string quoted(const std::string& arg) {
  std::string q = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      q.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
    }
    if (c != '\\') q += c;
  }
  q.append(backslashes * 2, '\\');
  return q + "\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Standard input from NUL, as a program started by a service or a scheduled task has it.
int spawn(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
          const std::string& errPath) {
  // The path as Windows names it (a build's path given from Linux, /work/..., is Z:\work\... under wine).
  std::string command = quoted(std::filesystem::absolute(program).make_preferred().string());
  for (const std::string& a : args) command += " " + quoted(a);
  // The arguments are UTF-8, as the program reads them back from its wide command line.
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  int exitStatus = -1;
  if (CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    exitStatus = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) CloseHandle(h);
  return exitStatus;
}
#else
int spawn(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
          const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int exitStatus = -1;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  return exitStatus;
}
#endif
}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
  TempDir scratch;
  const std::string outPath = scratch.file("out"), errPath = scratch.file("err");
  ProgramRun run;
  run.exitStatus = spawn(program, args, outPath, errPath);
  run.out = fileText(outPath);
  run.err = fileText(errPath);
  return run;
}

}  // namespace quorvex::testing
