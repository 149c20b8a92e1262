// The sample tells one consistent story across its databases: the procedures can only be shown on it
// when totals match marks, entered marks and the missing-marks list agree, and the earlier databases
// really hold every examination.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.h"
#include "import/workbook.h"
#include "sample/generator.h"
#include "tests/support/temp_dir.h"

namespace quorvex {
namespace {

using sample::SampleOptions;
using sample::SampleSummary;
using sample::SchemaOptions;

class Sample : public ::testing::Test {
 protected:
  // Writes a sample of `students` BSC students for `code` and opens the engine on it.
  void generate(const std::string& code, int students, std::uint32_t seed = 7,
                const SchemaOptions& schema = {}) {
    SampleOptions o;
    o.folder = dir_.str();
    o.univCode = code;
    o.students = students;
    o.seed = seed;
    o.schema = schema;
    o.replace = true;
    // Closed first: Windows replaces no file that is still open.
    conn_.reset();
    Status s = sample::generateSample(o, &summary_);
    ASSERT_TRUE(s.ok()) << s.report();
    ASSERT_TRUE(openEmbedded(dir_.str(), &conn_).ok());
  }
  // The query's rows as "a|b|c" lines, for comparison and for reading a failure.
  std::string dump(const std::string& db, const std::string& sql) {
    EXPECT_TRUE(conn_->setDefaultDatabase(db).ok()) << db;
    Rows rows;
    Status s = conn_->query(conn_->sql().statement(sql), &rows);
    if (!s.ok()) return "failure: " + s.report();
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows.columns().size(); ++c) {
        out += (c ? "|" : "") + rows.text(r, rows.columns()[c]);
      }
      out += "\n";
    }
    return out;
  }
  long long count(const std::string& db, const std::string& sql) {
    return std::stoll("0" + dump(db, "SELECT COUNT(*) FROM (" + sql + ")"));
  }

  // Members are destroyed in reverse order, so the connection goes before the folder object it was
  // opened on.
  testing::TempDir dir_;
  SampleSummary summary_;
  std::unique_ptr<Connection> conn_;
};

// The index counts from 0: 0 gives 0001 and 9998 gives 9999. Index 9999 would need a fifth digit,
// so the leading 20 becomes 21 and the number restarts at 0001.
TEST(RegisterNumber, EightCharactersContinuingInTheNextBatch) {
  EXPECT_EQ("20BS0001", sample::registerNumber("BS", 0));
  EXPECT_EQ("20BS9999", sample::registerNumber("BS", 9998));
  EXPECT_EQ("21BS0001", sample::registerNumber("BS", 9999));
}

TEST_F(Sample, ExamCarriesTheCodeAndTheStudentsOfEveryDatabase) {
  generate("041", 30);
  EXPECT_EQ("041\n", dump("EXAM", "SELECT funivcode FROM control"));
  EXPECT_EQ("20BS0001", summary_.firstRegno);
  EXPECT_EQ("20BS0030", summary_.lastRegno);
  for (const char* db : {"EXAM", "PREV", "CURR"}) {
    // 30 BSC students and the five BCOM students a small sample keeps at least.
    EXPECT_EQ(35, count(db, "SELECT fregno FROM student WHERE LENGTH(fregno) = 8")) << db;
  }
}

// The query adds up each student's marks again and lists those whose stored total is off by more
// than 0.5. Marks of 40 with grace 2 and of 55 without grace give 97, so a stored 97 is not listed
// and 98 is. Without IFNULL the 55 would drop out of the sum, since adding NULL gives NULL.
TEST_F(Sample, PreviousTotalsAreTheSumOfThePreviousMarks) {
  generate("026", 60);
  // Totals leave out the dummy subject; grace marks count.
  const std::string mismatches =
      "SELECT s.fregno, s.fmarksA, SUM(m.fmarks + IFNULL(m.fgracemark, 0)) AS total "
      "FROM student s JOIN marksA m ON m.fdegree = s.fdegree AND m.fregno = s.fregno "
      "JOIN subject j ON j.fdegree = m.fdegree AND j.fexamno = m.fexamno "
      " AND j.fsubcode || j.fssubcode = m.fsubcode "
      "WHERE j.fsubshort NOT LIKE 'DUM%' AND s.fmarksA IS NOT NULL "
      "GROUP BY s.fregno, s.fmarksA HAVING ABS(total - s.fmarksA) > 0.5";
  // Empty text means no mismatch; a query that fails returns its failure text and so cannot pass
  // as agreement.
  EXPECT_EQ("", dump("PREV", mismatches));
  EXPECT_GT(count("PREV", "SELECT 1 FROM marksA WHERE fpassmth = 'SUB-EX'"), 0);
  EXPECT_GT(count("PREV", "SELECT 1 FROM marksA WHERE fgracemark IS NULL"), 0);
  EXPECT_GT(count("PREV", "SELECT 1 FROM resultA WHERE fresult = 'P' AND factive = 'T'"), 0);
}

TEST_F(Sample, EnteredIaMarksLieInRetainedComponentsOfRegisteredStudents) {
  generate("011", 80);
  // TABULATE holds the two parts of a subject's code joined, hence the concatenation in the join.
  // The text ends inside its WHERE clause so that each check below can append a condition.
  const std::string iaRows =
      "SELECT t.fmarks11 FROM TABULATE t JOIN subject s ON s.fdegree = t.fdegree "
      " AND s.fexamno = t.fexamno AND s.fsubcode || s.fssubcode = t.fsubcode "
      "JOIN resultB r ON r.fdegree = t.fdegree AND r.fregno = t.fregno "
      "WHERE t.fexamno = 'B' AND s.fintass = 'T' AND s.fretain = 'T'";
  EXPECT_GT(count("CURR", iaRows + " AND t.fmarks11 >= 0"), 0);
  EXPECT_GT(count("CURR", iaRows + " AND t.fmarks11 = -1"), 0);
  EXPECT_GT(count("CURR", iaRows + " AND t.fmarks11 IS NULL"), 0);
  EXPECT_EQ(0, count("CURR",
                     "SELECT 1 FROM TABULATE t WHERE NOT EXISTS (SELECT 1 FROM resultB r "
                     "WHERE r.fdegree = t.fdegree AND r.fregno = t.fregno)"));
  EXPECT_GT(count("CURR", "SELECT 1 FROM absent WHERE fabstype = 'A'"), 0);
}

TEST_F(Sample, MissingMarksListHoldsExactlyThePapersWithoutMarks) {
  generate("018", 40);
  // No paper is listed that has marks, and every registered paper without marks is listed.
  EXPECT_EQ(0, count("EXAM",
                     "SELECT 1 FROM error e JOIN TABULATE t ON t.fdegree = e.fdegree "
                     "AND t.fexamno = e.fexamno AND t.fregno = e.fregno AND t.fsubcode = e.fsubcode "
                     "WHERE t.fmarks11 > -1"));
  // A mark of -1 and a NULL both fail "> -1", so both count as without marks. With 200 rows in
  // marksB and 190 marked rows in TABULATE, the list must hold 10.
  EXPECT_EQ(
      count("EXAM", "SELECT 1 FROM marksB") - count("EXAM", "SELECT 1 FROM TABULATE WHERE fmarks11 > -1"),
      count("EXAM", "SELECT 1 FROM error"));
}

TEST_F(Sample, EarlierDatabasesHoldTenExaminationsEachForCode018Only) {
  generate("018", 200);
  for (std::string_view db : sample::kEarlierDatabases) {
    for (char letter : sample::kExamLetters) {
      const std::string l(1, letter);
      EXPECT_GT(count(std::string(db), "SELECT 1 FROM result" + l), 0) << db << " " << l;
      EXPECT_GT(count(std::string(db), "SELECT 1 FROM marks" + l), 0) << db << " " << l;
    }
  }
  // This sample replaces the one for 018 in the same folder, so rows left over from it would show
  // up as counts above 0.
  generate("011", 200);
  EXPECT_EQ(0, count("OCT18", "SELECT 1 FROM resultC"));
  EXPECT_EQ(0, count("EXAM", "SELECT 1 FROM error"));
}

TEST_F(Sample, SameSeedSameData) {
  // The order is fixed so that equal data gives equal text.
  const std::string tab = "SELECT fregno, fsubcode, fmarks11 FROM TABULATE ORDER BY 1, 2 LIMIT 40";
  generate("011", 25, 3);
  const std::string first = dump("CURR", tab);
  generate("011", 25, 3);
  EXPECT_EQ(first, dump("CURR", tab));
  generate("011", 25, 4);
  EXPECT_NE(first, dump("CURR", tab));
}

TEST_F(Sample, WholeNumberMarksAreStoredAsWholeNumbers) {
  generate("011", 20, 7, SchemaOptions{.wholeNumberMarks = true});
  // typeof is taken for each stored value, so a single line proves that no row differs; one NULL
  // mark would add a second line.
  EXPECT_EQ("integer\n", dump("PREV", "SELECT DISTINCT typeof(fmarks) FROM marksA"));
  generate("011", 20, 7);
  EXPECT_EQ("real\n", dump("PREV", "SELECT DISTINCT typeof(fmarks) FROM marksA"));
}

TEST_F(Sample, CollegeWorkbookHasTitlesAndValidRowsOfKnownPapers) {
  generate("005", 10);
  std::unique_ptr<Worksheet> sheet;
  Status s = openWorkbookSheet(dir_.file(sample::kWorkbookFile), "Sheet1", &sheet);
  ASSERT_TRUE(s.ok()) << s.report();
  std::string titles;
  for (uint32_t c = 1; c <= 10; ++c) titles += sheet->cell(1, c) + " ";
  EXPECT_EQ("degree examno ansbook regno qpcode marks1 marks2 marks3 marks4 fmarksd ", titles);
  // The first data row is a real student's paper of the current examination.
  ASSERT_TRUE(conn_->setDefaultDatabase("CURR").ok());
  // Row 1 holds the titles, so E2 is the first data row's qpcode and D2 its regno.
  EXPECT_EQ(1, count("CURR",
                     "SELECT 1 FROM subject WHERE fdegree = 'BSC' AND fexamno = 'B' "
                     "AND fqpcode = '" +
                         sheet->cell("E2") + "'"));
  EXPECT_EQ(1, count("CURR", "SELECT 1 FROM student WHERE fregno = '" + sheet->cell("D2") + "'"));
  // Five papers for each student with an active result, plus the rows the import must reject.
  const long long active = count("CURR", "SELECT 1 FROM resultB WHERE fdegree = 'BSC' AND factive = 'T'");
  // With 8 active students and 3 bad rows the sheet must hold 43 rows.
  EXPECT_EQ(summary_.workbookBadRows + 5 * active, summary_.workbookRows);
  // Data starts in row 2, so 43 rows end in row 44 and row 45 must be empty.
  EXPECT_EQ("", sheet->cell(static_cast<uint32_t>(summary_.workbookRows) + 2, 1));
}

}  // namespace
}  // namespace quorvex
