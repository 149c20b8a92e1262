// The general procedure's statements that were rewritten for speed, in their former forms, and a
// varied fixture to run former and present forms on, through any engine: the tests compare the
// tables both leave. The fixture is written with plain SQL that both engines take, so the same
// comparison runs on the embedded engine and on a T-SQL server.
#pragma once

#include <string>
#include <vector>

#include "app/procedure_context.h"
#include "app/university_rules.h"
#include "db/connection.h"
#include "procedures/general/general_run.h"
#include "tests/support/yes_operator.h"

namespace quorvex::testing::rewritten {

// The run the comparisons make: degree BSC, semester B, register numbers 00000003 to 00000010,
// previous and current examination in database `database`, for `univCode`; its statements go to `db`
// through a runner without recovery.
class ComparedRun {
 public:
  ComparedRun(Connection& db, const std::string& univCode, const std::string& database);
  ComparedRun(const ComparedRun&) = delete;
  ComparedRun& operator=(const ComparedRun&) = delete;

 private:
  const std::string univCode_;
  const UniversityRules rules_;
  PromoteControls controls_;
  PromoteState state_;
  YesOperator op_;
  ProcedureContext context_;

 public:
  general::Run run;
};

// Creates (dropping them first) subject, TABULATE, absent, the percentage table, a result table
// holding only the key columns, the previous examination's tables and code 043's subject mapping,
// and fills them from `seed`: two degrees, two examinations, register
// numbers in and out of range, IA components retained or not, marks null, negative and positive,
// absences of every type, rows repeated, and keys that differ from the run's only in case or by a
// trailing blank. The same seed writes the same rows.
void writeFixture(Connection& db, unsigned seed);

// TABULATE's rows kept aside (in kSavedTabulate), and put back in place of those it then holds.
inline constexpr const char* kSavedTabulate = "TABULATE_SAVED";
void saveTabulate(Connection& db);
void restoreTabulate(Connection& db);

// The IA-marks table as it was built before: each row's retained IA component looked up in subject
// by the row's own degree and examination.
Statement formerIaTable(const Sql& q, const general::Run& run, const std::string& target);

// Step 2's marking as it was: each TABULATE row of the range searched for in the result table.
Statement formerMarkComputedRowsAgain(const Sql& q, const general::Run& run);

// The result-table statement `present` (as the program sent it for `univCode`) as it was before:
// into `target`, from a list of the four tables, grouped by the code's list with its repeats and
// ordered by degree, examination, register number and paper only.
Statement formerResultTable(const Sql& q, const Statement& present, const std::string& univCode,
                            const std::string& target);

// The percentage table's statement `present` (as the program sent it for `univCode`) as it was
// before: into `target`, the marks rows joined to the subject table itself by paper code (subject
// code and sub-code joined in the condition) and then to the previous results, as inner joins.
Statement formerPreviousMarksRows(const Sql& q, const Statement& present, const std::string& univCode,
                                  const std::string& target);

// Every row of `table`, its `columns` (a select list) joined by "|", sorted; texts as a server
// compares them (upper case, no trailing blanks).
std::vector<std::string> tableRows(Connection& db, std::string_view table, const std::string& columns);

// The two lists of rows (as tableRows() gives them) equal, or the rows of each that the other lacks
// named.
void expectSameRows(const std::vector<std::string>& former, const std::vector<std::string>& present);

// The comparisons, each on the fixture of `seed` in the default database of `db`, each failing the
// calling test where former and present forms differ. `ordered`: the engine keeps a select-into's
// rows in the order asked for (the embedded engine), so that order is checked too.
void expectSameIaTable(Connection& db, unsigned seed);
void expectSameComputedRowsReplaced(Connection& db, unsigned seed);
void expectSameResultTable(Connection& db, unsigned seed, const std::string& univCode, bool ordered);
// The percentage table of a code that totals previous marks (or credits) rows.
void expectSamePreviousMarksRows(Connection& db, unsigned seed, const std::string& univCode);

// Every statement a connection runs, kept, and passed on.
class Capturing : public Connection {
 public:
  explicit Capturing(Connection& inner) : inner_(inner) {}
  const Dialect& dialect() const override { return inner_.dialect(); }
  Status setDefaultDatabase(std::string_view name) override { return inner_.setDefaultDatabase(name); }
  std::string defaultDatabase() const override { return inner_.defaultDatabase(); }
  Status execute(const Statement& s, long long* affected) override {
    sent.push_back(s);
    return inner_.execute(s, affected);
  }
  Status query(const Statement& s, Rows* rows) override {
    sent.push_back(s);
    return inner_.query(s, rows);
  }
  std::vector<Statement> sent;

 private:
  Connection& inner_;
};

}  // namespace quorvex::testing::rewritten
