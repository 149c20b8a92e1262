// Every procedure family on a sample examination and on the same examination with its text keys
// spelled as real data spells them (case changed in some tables and not in others, trailing blanks
// of different lengths, the window's degree box typed in lower case with a trailing blank and the
// register range in lower case; code 018, which refuses a blank in the degree, gets it in lower case
// only), on the T-SQL test server and on the embedded engine: on each
// engine the varied examination shows the same messages and counts and leaves the same rows as the
// clean one, texts compared by their collation key (without regard to case and trailing blanks).
//
// Which spelling a GROUP BY or DISTINCT keeps where a group holds several is each engine's own
// choice (the embedded engine keeps the first row it meets in its plan's order, SQL Server the one
// its plan gives), so rows are compared by their keys, not their spellings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/university_rules.h"
#include "tests/sqlserver/twin_examination.h"

namespace quorvex::testing {
namespace {

const std::vector<std::string> kPart = {"20BS0001", "20BS0040"};
const std::vector<std::string> kEveryone = {"20BS0001", "20BS0200"};

// The key statements of the variation, each on every database that holds its table. Each names
// the rows it changes by their register number's last digit, so that a table holds several
// spellings at once and its neighbours others. Code 018 joins papers on keys it makes by
// concatenation (degree and paper code, paper code and sub-code), where blanks inside the made key
// count on SQL Server as well: the variations that pad those columns (`padsAJoinedPart`) are left
// out of its twin, and their case is varied instead.
struct Variation {
  const char* table;
  const char* sql;
  bool padsAJoinedPart = false;
};

const std::vector<Variation> kVariations = {
    {"absent", "UPDATE {t} SET fdegree = 'bsc ' WHERE fdegree = 'BSC' AND fregno LIKE '%1'", true},
    {"absent", "UPDATE {t} SET fdegree = 'BSC     ' WHERE fdegree = 'BSC' AND fregno LIKE '%2'", true},
    {"absent", "UPDATE {t} SET fsubcode = lower(fsubcode) WHERE fregno LIKE '%3'"},
    {"subject", "UPDATE {t} SET fdegree = 'Bsc  ' WHERE fdegree = 'BSC'", true},
    {"subject", "UPDATE {t} SET fssubcode = '0 ' WHERE fssubcode = '0'", true},
    {"subject", "UPDATE {t} SET fexamno = 'b   ' WHERE fexamno = 'B'"},
    {"degree", "UPDATE {t} SET fdegree = 'bsc ' WHERE fdegree = 'BSC'", true},
    {"student", "UPDATE {t} SET fdegree = 'bSC' WHERE fdegree = 'BSC' AND fregno LIKE '%5'"},
    {"student", "UPDATE {t} SET fregno = lower(fregno) WHERE fregno LIKE '%6'"},
    {"resultA", "UPDATE {t} SET fexamno = 'a ' WHERE fexamno = 'A' AND fregno LIKE '%7'"},
    {"resultA", "UPDATE {t} SET fdegree = 'BSC   ' WHERE fdegree = 'BSC' AND fregno LIKE '%8'", true},
    {"resultB", "UPDATE {t} SET fregno = lower(fregno) WHERE fregno LIKE '%3'"},
    {"resultB", "UPDATE {t} SET fexamno = 'b  ' WHERE fexamno = 'B' AND fregno LIKE '%4'"},
    {"marksA", "UPDATE {t} SET fsubcode = lower(fsubcode) WHERE fregno LIKE '%9'"},
    {"marksA", "UPDATE {t} SET fdegree = 'bsc' WHERE fdegree = 'BSC' AND fregno LIKE '%2'"},
    {"marksB", "UPDATE {t} SET fregno = lower(fregno) WHERE fregno LIKE '%3'"},
    {"marksB", "UPDATE {t} SET fdegree = 'bsc   ' WHERE fdegree = 'BSC' AND fregno LIKE '%0'", true},
    {"subject", "UPDATE {t} SET fdegree = 'Bsc' WHERE fdegree = 'BSC' AND fsubcode LIKE '%1'"},
};

struct Seen {
  int exitStatus = 0;
  std::string out;
  std::vector<std::vector<std::string>> tables;  // each of the tables looked at, collated
};

class VariedKeysTest : public ServerTest {
 protected:
  // The varied twin: every variation on every database of the sample that holds its table, alike on
  // both engines (a statement fails on both or on neither).
  void vary(TwinExamination& exam, const std::vector<std::string>& databases, bool padJoinedParts) {
    for (Engine engine : {Engine::Server, Engine::Embedded}) {
      std::unique_ptr<Connection> db = exam.connect(engine);
      ASSERT_TRUE(db) << engineName(engine);
      Sql q = db->sql();
      for (const std::string& database : databases)
        for (const Variation& v : kVariations) {
          if (v.padsAJoinedPart && !padJoinedParts) continue;
          Status s = db->execute(q.render(v.sql, {{"t", Slot::table(database, v.table)}}));
          EXPECT_TRUE(s.ok() || s.number() == errnum::kInvalidObject)
              << engineName(engine) << " " << database << "." << v.table << ": " << s.report();
        }
    }
  }

  Seen runOn(TwinExamination& exam, Engine engine, const std::vector<std::string>& args,
             const std::vector<std::string>& tables) {
    ProgramRun r = exam.run(engine, args);
    Seen seen{r.exitStatus, r.out, {}};
    std::unique_ptr<Connection> db = exam.connect(engine);
    for (const std::string& table : tables) seen.tables.push_back(db ? tableRows(*db, "EXAM", table, nullptr, true)
                                                                     : std::vector<std::string>{});
    return seen;
  }

  static void expectSame(const std::string& what, const Seen& clean, const Seen& varied) {
    EXPECT_EQ(clean.exitStatus, varied.exitStatus) << what;
    EXPECT_EQ(clean.out, varied.out) << what;
    for (size_t i = 0; i < clean.tables.size(); ++i) {
      const std::vector<std::string> lost = linesNotIn(clean.tables[i], varied.tables[i]);
      const std::vector<std::string> gained = linesNotIn(varied.tables[i], clean.tables[i]);
      EXPECT_TRUE(lost.empty() && gained.empty())
          << what << ", table " << i << ": " << lost.size() << " rows only in the clean run, " << gained.size()
          << " only in the varied one" << (lost.empty() ? "" : "\n  first clean: " + lost.front())
          << (gained.empty() ? "" : "\n  first varied: " + gained.front());
    }
  }

  std::unique_ptr<TwinExamination> written(SampleLayout layout) {
    auto exam = std::make_unique<TwinExamination>(server, std::move(layout));
    Status s = exam->write();
    EXPECT_TRUE(s.ok()) << s.report();
    return s.ok() ? std::move(exam) : nullptr;
  }
};

std::vector<std::string> processArgs(const std::vector<std::string>& range, bool varied, bool databaseBoxes,
                                     std::vector<std::string> flags = {}) {
  const auto spelled = [&](std::string regno) {
    if (varied) std::transform(regno.begin(), regno.end(), regno.begin(), [](unsigned char c) { return std::tolower(c); });
    return regno;
  };
  // The window passes the degree box on with its trailing blank where it compares it; code 018 makes
  // work tables named after it and refuses a blank in it, so there it is typed in lower case only.
  const char* degree = !varied ? "BSC" : databaseBoxes ? "bsc " : "bsc";
  std::vector<std::string> args = {"--yes",    "process",       "--degree", degree, "--semester",
                                   "B",        "--from",        spelled(range[0]), "--to", spelled(range[1])};
  if (databaseBoxes) args.insert(args.end(), {"--prev", varied ? "exam" : "EXAM", "--curr", varied ? "exam" : "EXAM"});
  args.insert(args.end(), flags.begin(), flags.end());
  return args;
}

std::vector<std::string> generalCodes() {
  std::vector<std::string> codes;
  for (size_t at = 0; at + 4 <= kGeneralCodes.size(); at += 4) codes.emplace_back(kGeneralCodes.substr(at, 3));
  return codes;
}

// Every general code, then code 005's import and run, on one merged sample: the clean pass on both
// engines, then the variation, then the varied pass.
TEST_F(VariedKeysTest, EveryGeneralCodeAndCode005GiveTheCleanRowsOnVariedKeys) {
  std::unique_ptr<TwinExamination> exam = written({"001"});
  ASSERT_TRUE(exam);
  const std::vector<std::string> tabulate = {"TABULATE"};
  const auto pass = [&](Engine engine, bool varied) {
    std::vector<Seen> seen;
    for (const std::string& code : generalCodes()) {
      EXPECT_TRUE(exam->becomeCode(code).ok()) << code;
      seen.push_back(runOn(*exam, engine, processArgs(kPart, varied, true), tabulate));
    }
    EXPECT_TRUE(exam->becomeCode("005").ok());
    std::unique_ptr<Connection> db = exam->connect(engine);
    EXPECT_TRUE(db && db->execute(db->sql().dropIfExists("TABUCOLLDATA")).ok());
    seen.push_back(runOn(*exam, engine, {"--yes", "import", "--curr", varied ? "exam" : "EXAM", exam->workbook()},
                         {"TABUCOLLDATA"}));
    seen.push_back(runOn(*exam, engine, processArgs(kPart, varied, true), tabulate));
    return seen;
  };
  std::vector<Seen> clean[2], varied[2];
  for (Engine engine : {Engine::Server, Engine::Embedded}) clean[engine == Engine::Server ? 0 : 1] = pass(engine, false);
  vary(*exam, {"EXAM"}, true);
  for (Engine engine : {Engine::Server, Engine::Embedded}) varied[engine == Engine::Server ? 0 : 1] = pass(engine, true);
  const std::vector<std::string> codes = generalCodes();
  for (int e = 0; e < 2; ++e) {
    ASSERT_EQ(clean[e].size(), varied[e].size());
    for (size_t i = 0; i < clean[e].size(); ++i) {
      const std::string what = std::string(e == 0 ? "test server" : "embedded engine") + ", " +
                               (i < codes.size() ? "code " + codes[i] : i == codes.size() ? "005 import" : "005 process");
      EXPECT_NE(std::string::npos, clean[e][i].out.find(i == codes.size() ? "" : "Total Records Created")) << what;
      expectSame(what, clean[e][i], varied[e][i]);
    }
  }
}

// Code 018 on its own sample with its eleven earlier databases: the best earlier percentage, then
// the IA pass; what it shows, TABULATE and its C19E work tables.
TEST_F(VariedKeysTest, Code018GivesTheCleanRowsOnVariedKeys) {
  SampleLayout layout{"018"};
  layout.merged = false;
  std::unique_ptr<TwinExamination> exam = written(layout);
  ASSERT_TRUE(exam);
  const std::vector<std::string> tables = {"TABULATE",  "BSCBC19E1", "BSCBC19E2", "BSCBC19E3",
                                           "BSCBC19E5", "BSCBC19E6", "BSCBC19E7"};
  const auto pass = [&](Engine engine, bool varied) {
    std::vector<Seen> seen;
    EXPECT_TRUE(exam->becomeCode("018").ok());
    seen.push_back(runOn(*exam, engine, processArgs(kEveryone, varied, false), tables));
    seen.push_back(runOn(*exam, engine, processArgs(kEveryone, varied, false, {"--ia-only"}), tables));
    return seen;
  };
  std::vector<Seen> clean[2], varied[2];
  for (Engine engine : {Engine::Server, Engine::Embedded}) clean[engine == Engine::Server ? 0 : 1] = pass(engine, false);
  vary(*exam, {"EXAM", "PREV", "CURR", "OCT15", "APR16", "OCT16", "APR17", "OCT17", "APR18", "OCT18", "APR19",
               "OCT19", "APR20", "OCT20"},
       false);
  for (Engine engine : {Engine::Server, Engine::Embedded}) varied[engine == Engine::Server ? 0 : 1] = pass(engine, true);
  for (int e = 0; e < 2; ++e)
    for (size_t i = 0; i < clean[e].size(); ++i) {
      const std::string what =
          std::string(e == 0 ? "test server" : "embedded engine") + (i == 0 ? ", 018 process" : ", 018 IA pass");
      EXPECT_NE(std::string::npos, clean[e][i].out.find("Updated!!")) << what << "\n" << clean[e][i].out;
      expectSame(what, clean[e][i], varied[e][i]);
    }
}

}  // namespace
}  // namespace quorvex::testing
