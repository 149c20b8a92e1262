// Where an installed or a copied program looks for Quorvex.INI and writes CSV/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/home.h"
#include "app/startup.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

// Checks which folder is chosen as the program's home and what a failed start-up says about it.
// chooseHome takes the given folder, the program's folder and the user's folder in that order;
// temporary folders with and without a Quorvex.INI stand for each, and startUp is then run on such
// folders to read its error text.
void writeIni(const testing::TempDir& dir) {
  std::ofstream(dir.file("Quorvex.INI")) << "[APATH]\nSERVERNAME=server\n";
}

TEST(HomeTest, FixedOrderGivenThenProgramFolderWithIniThenUserFolder) {
  testing::TempDir given, withIni, withoutIni, iniIsAFolder, user;
  writeIni(withIni);
  std::filesystem::create_directory(iniIsAFolder.file("Quorvex.INI"));

  static const struct {
    const char* name;
    bool useGiven;
    const testing::TempDir* program;
    const testing::TempDir* expected;
  } cases[] = {
      {"--home wins over an INI beside the program", true, &withIni, &given},
      {"the program's folder when it holds the INI", false, &withIni, &withIni},
      {"the user's folder when the program's folder has none", false, &withoutIni, &user},
      {"a folder named Quorvex.INI is no INI", false, &iniIsAFolder, &user},
  };
  for (const auto& c : cases) {
    // An empty first argument means that no folder was given.
    EXPECT_EQ(chooseHome(c.useGiven ? given.str() : "", c.program->str(), user.str()), c.expected->str())
        << c.name;
  }
}

TEST(HomeTest, NothingIsCreatedInTheUserFolder) {
  testing::TempDir parent;
  const std::string user = parent.file("promote");
  // The parent holds no INI, so the choice falls to a user folder that does not exist yet; its
  // path is returned all the same.
  EXPECT_EQ(chooseHome("", parent.str(), user), user);
  EXPECT_FALSE(std::filesystem::exists(user));
}

// The import's error file goes to the home's CSV folder: a home that cannot take it is said at
// start-up, for a code that imports, rather than at the end of the first import.
TEST(HomeTest, AHomeThatCannotTakeTheErrorFileIsSaidAtStartUp) {
  testing::TempDir writable, withCsv;
  std::filesystem::create_directory(withCsv.file("CSV"));
  const std::string missing = writable.file("no-such-folder");
  const struct {
    const char* name;
    std::string home;
    bool imports;
    bool noticed;
  } cases[] = {
      {"a home that can be written", writable.str(), true, false},
      {"its CSV folder that can be written", withCsv.str(), true, false},
      {"a home that is not there", missing, true, true},
      {"no notice for a code without the import", missing, false, false},
  };
  for (const auto& c : cases) {
    const std::string notice = unwritableHomeNotice(c.home, c.imports);
    EXPECT_EQ(!notice.empty(), c.noticed) << c.name << ": " << notice;
    if (c.noticed) {
      EXPECT_NE(notice.find("The folder " + c.home + " cannot be written"), std::string::npos) << notice;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A failed connection names the folder that held no INI; one that held it is reported as it was.
TEST(HomeTest, StartUpFailureNamesTheFolderLookedInWhenTheIniIsMissing) {
  testing::TempDir withoutIni, withIni;
  std::ofstream(withIni.file("Quorvex.INI")) << "[APATH]\nSERVERNAME=\nPASSWORD=\n";

  Session missing;
  Status s = startUp(StartOptions{withoutIni.str(), ""}, &missing);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.description().find("Quorvex.INI was not found in " + withoutIni.str()), std::string::npos)
      << s.description();
#ifdef _WIN32
  EXPECT_NE(s.description().find("only you and the administrators can open"), std::string::npos)
      << s.description();
#else
  EXPECT_NE(s.description().find("readable by its owner only"), std::string::npos) << s.description();
#endif

  Session present;
  s = startUp(StartOptions{withIni.str(), ""}, &present);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.description().find("Quorvex.INI was not found"), std::string::npos) << s.description();
}

}  // namespace
}  // namespace quorvex
