// Two desks on one examination database, on either engine: the sample examination of code 005
// (EXAM standing for the previous and current databases too), promote-run started in the background
// as one desk's run and run to its end as the other's, and the means to hold a desk's run in the
// middle: a writer of another connection that makes the run's writes wait (its reads go on).
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "tests/cli/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace quorvex::testing {

// promote-run started in the background, its output gathered in files and its input a terminal
// of the test's own, so that it asks its questions and waits for the answers.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& program, const std::vector<std::string>& args);
  ~BackgroundRun();  // a run still going is killed
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  pid_t pid() const { return pid_; }
  // Waits up to `seconds` until the run asks a question and waits for its answer.
  bool waitForQuestion(double seconds);
  void answer(const std::string& line);
  void killHard();      // SIGKILL: no handler, no clean-up, as a desk's power cut or kill -9
  ProgramRun finish();  // waits for the end; the exit status is 128 + signal after a kill
  // Whether the run ends within `seconds`; *run receives the end when it did.
  bool finishWithin(double seconds, ProgramRun* run);

 private:
  TempDir scratch_;
  pid_t pid_ = -1;
  int terminal_ = -1;  // the terminal's controlling side
};

class Desks {
 public:
  virtual ~Desks() = default;

  virtual const char* engine() const = 0;
  // The sample: databases, control naming code 005, and the college workbook.
  virtual Status write() = 0;
  // promote-run's options before the command: --home (and --data for the embedded engine).
  virtual std::vector<std::string> where() const = 0;
  virtual std::string workbook() const = 0;
  // A database of the same server other than EXAM.
  virtual std::string otherDatabase() const = 0;
  // A connection of the test's own, EXAM its default database.
  virtual std::unique_ptr<Connection> connect() = 0;
  // Makes the writes of other connections into `table` wait (the embedded engine: into the whole
  // database) until release(); reads go on.
  virtual Status hold(const std::string& table) = 0;
  virtual Status release() = 0;
  // Whether some run holds EXAM's run lock, found out without taking it.
  virtual bool examLocked() = 0;
  // Whether a statement of another connection is waiting for the hold.
  virtual bool aWriteWaits() = 0;
  // Whether the lock belongs to the connection (SQL Server: its session), rather than to the
  // process: a killed client's statement then keeps it until the server ends that statement.
  virtual bool lockedBySession() const = 0;

  ProgramRun run(const std::vector<std::string>& args);
  std::unique_ptr<BackgroundRun> start(const std::vector<std::string>& args);
  // Waits up to `seconds` for examLocked() to be `locked`; true when it came to be.
  bool waitForExamLocked(bool locked, double seconds);
  // A number from a query of the test's own.
  long long count(const std::string& sql);
};

// Waits up to `seconds` for `condition`; true when it came true.
bool waitFor(const std::function<bool()>& condition, double seconds);

std::unique_ptr<Desks> embeddedDesks();
std::unique_ptr<Desks> serverDesks(const TestServer& server);

// The commands both desks type: the code-005 procedure on the whole sample and the college import,
// every question answered Yes beforehand, or (`asking`) asked on the terminal.
std::vector<std::string> processCommand(bool asking = false);
std::vector<std::string> importCommand(const std::string& workbook, const std::string& curr = "EXAM",
                                       bool asking = false);

}  // namespace quorvex::testing
