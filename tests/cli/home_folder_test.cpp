// The home promote-run takes when it is copied into a folder, as the installer puts it into the
// product's folder or under Program Files: --home; else its own folder when that holds Quorvex.INI;
// else the operator's folder (%APPDATA%\Promote on Windows, $XDG_CONFIG_HOME/promote on Linux). The
// import's error file shows which one was taken. A home that cannot be written is said at start-up.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "db/file_path.h"
#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kUserVariable[] = "APPDATA";
constexpr char kUserFolderName[] = "Promote";
constexpr char kProgramName[] = "promote-run.exe";
#else
constexpr char kUserVariable[] = "XDG_CONFIG_HOME";
constexpr char kUserFolderName[] = "promote";
constexpr char kProgramName[] = "promote-run";
#endif

// An environment variable of this process, which the programs it starts inherit, set for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name), old_(get(name)) { set(name_, value); }
  ~ScopedVariable() { set(name_, old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
#ifdef _WIN32
  static std::optional<std::string> get(const std::string& name) {
    const wchar_t* value = _wgetenv(wideText(name).c_str());
    return value ? std::optional<std::string>(narrowText(value, CP_UTF8)) : std::nullopt;
  }
  // An empty value removes the variable.
  static void set(const std::string& name, const std::optional<std::string>& value) {
    _wputenv_s(wideText(name).c_str(), value ? wideText(*value).c_str() : L"");
  }
#else
  static std::optional<std::string> get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
#endif

  const std::string name_;
  const std::optional<std::string> old_;
};

class HomeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ProgramRun r = testing::runProgram(
        PROMOTE_SAMPLE, {"--data", data.str(), "--code", "005", "--students", "40", "--seed", "7"});
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    fs::copy_file(filePath(PROMOTE_RUN), programFolder.path() / kProgramName);
  }
  std::string program() const { return programFolder.file(kProgramName); }
  testing::ProgramRun import(std::vector<std::string> options) {
    options.insert(options.end(), {"--data", data.str(), "--yes", "import", "--curr", "CURR", workbook()});
    return testing::runProgram(program(), options);
  }
  std::string workbook() const { return data.file("college-marks.xlsx"); }

  testing::TempDir data, programFolder;
};

TEST_F(HomeFolderTest, GivenThenTheProgramsFolderWithTheIniThenTheOperatorsFolder) {
  testing::TempDir user, given;
  const ScopedVariable userVariable(kUserVariable, user.str());
  const std::string operatorsFolder = pathText(user.path() / kUserFolderName);
  enum Home { kGiven, kProgramFolder, kOperatorsFolder };
  const std::string homes[] = {given.str(), programFolder.str(), operatorsFolder};
  static const struct {
    const char* name;
    bool iniBesideTheProgram;
    bool homeGiven;
    Home expected;
  } cases[] = {
      {"its own folder, which holds Quorvex.INI", true, false, kProgramFolder},
      {"the operator's folder, when its own holds no Quorvex.INI", false, false, kOperatorsFolder},
      {"--home, over a Quorvex.INI beside the program", true, true, kGiven},
  };
  for (const auto& c : cases) {
    for (const std::string& home : homes) {
      fs::create_directories(filePath(home) / "CSV");
      fs::remove(filePath(home) / "CSV" / "imppromerr.csv");
    }
    const fs::path ini = programFolder.path() / "Quorvex.INI";
    fs::remove(ini);
    if (c.iniBesideTheProgram) std::ofstream(ini) << "[APATH]\nSERVERNAME=examserver\n";

    testing::ProgramRun r = import(c.homeGiven ? std::vector<std::string>{"--home", given.str()}
                                               : std::vector<std::string>{});
    EXPECT_EQ(r.exitStatus, 0) << c.name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("[information] Importing Completed!!"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("cannot be written"), std::string::npos) << c.name << "\n" << r.out;
    for (int h = kGiven; h <= kOperatorsFolder; ++h) {
      EXPECT_EQ(fs::exists(filePath(homes[h]) / "CSV" / "imppromerr.csv"), h == c.expected)
          << c.name << ": " << homes[h];
    }
  }
}

#ifndef _WIN32
// A folder that even root cannot write: a read-only tmpfs (mounting needs root); for another user a
// folder without its write permission. Wine shows neither to a Windows program as a folder it cannot
// write (it keeps no Windows permissions, and the tests run as root), so this runs on Linux only.
TEST_F(HomeFolderTest, AHomeThatCannotBeWrittenIsSaidAtStartUp) {
  testing::TempDir top;
  const std::string home = top.file("read-only");
  fs::create_directory(home);
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (!at.empty()) umount2(at.c_str(), MNT_DETACH);
    }
  } unmount;
  if (geteuid() == 0) {
    if (mount("tmpfs", home.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0)
      GTEST_SKIP() << "a read-only tmpfs cannot be mounted here: " << std::strerror(errno);
    unmount.at = home;
  } else {
    ASSERT_EQ(chmod(home.c_str(), 0555), 0);
  }
  testing::ProgramRun r = import({"--home", home});
  EXPECT_EQ(r.out.rfind("[exclamation] The folder " + home + " cannot be written: the import's error file "
                        "CSV/imppromerr.csv cannot be saved there.",
                        0),
            0u)
      << r.out;
  if (geteuid() != 0) chmod(home.c_str(), 0755);
}
#endif

}  // namespace
}  // namespace quorvex
