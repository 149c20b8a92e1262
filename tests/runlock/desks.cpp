/*
 * Sets up one sample examination on either engine, runs the program against it and holds a run in
 * the middle of its writes. Work starts with write(), which fills the folders or server databases
 * that where(), workbook() and connect() then point to. hold() keeps a transaction open on a
 * connection of its own until release(), while examLocked() and aWriteWaits() look on from outside
 * and are polled through waitFor(). A background run reads its answers from a pseudo-terminal and
 * writes to scratch files, which are read while it runs and again at its end.
 */
#include "tests/runlock/desks.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/run_lock.h"

extern char** environ;

namespace quorvex::testing {

namespace {

const std::vector<std::string> kSampleOptions = {"--code", "005",    "--merged", "--students",
                                                 "200",    "--seed", "5"};

// The embedded engine's folder. A desk's run is held by a write transaction of the test's own on
// EXAM's file: with the write-ahead log the run still reads, and its first write waits (up to the
// engine's busy timeout).
class EmbeddedDesks : public Desks {
 public:
  // Released here when a test stopped before releasing; its own failure is the one reported.
  ~EmbeddedDesks() override { (void)release(); }
  const char* engine() const override { return "embedded engine"; }

  // No workbook path is passed here, unlike on the server: workbook() expects the file in the data
  // folder.
  Status write() override {
    std::vector<std::string> args = {"--data", data_.str()};
    args.insert(args.end(), kSampleOptions.begin(), kSampleOptions.end());
    ProgramRun r = runProgram(PROMOTE_SAMPLE, args);
    if (r.exitStatus != 0) return Status::Failure(r.exitStatus, "promote-sample: " + r.out + r.err);
    std::filesystem::create_directories(home_.path() / "CSV");
    // The unnamed stream creates the file and closes it at the end of the statement.
    // otherDatabase() gives its name without the extension.
    std::ofstream(data_.file("OTHER.sqlite"));  // an empty file is an empty database
    return Status::OK();
  }
  std::vector<std::string> where() const override { return {"--home", home_.str(), "--data", data_.str()}; }
  std::string workbook() const override { return data_.file("college-marks.xlsx"); }
  std::string otherDatabase() const override { return "OTHER"; }

  std::unique_ptr<Connection> connect() override {
    std::unique_ptr<Connection> db;
    if (!openEmbedded(data_.str(), &db).ok() || !db->setDefaultDatabase("EXAM").ok()) return nullptr;
    return db;
  }

  // The table's name is ignored because BEGIN IMMEDIATE takes SQLite's one write lock for the
  // whole file. The journal mode is set first, as it cannot change to WAL inside a transaction.
  // After a failure holder_ keeps its handle for the message, and release() closes it.
  Status hold(const std::string&) override {
    if (sqlite3_open(data_.file("EXAM.sqlite").c_str(), &holder_) != SQLITE_OK ||
        sqlite3_exec(holder_, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
      return Status::Failure(1, std::string("cannot hold EXAM: ") + sqlite3_errmsg(holder_));
    return Status::OK();
  }
  // Clearing holder_ makes a second call do nothing, so the destructor may follow a test's own
  // release.
  Status release() override {
    if (holder_ == nullptr) return Status::OK();
    sqlite3_exec(holder_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder_);
    holder_ = nullptr;
    return Status::OK();
  }

  // The kernel's table of file locks names the lock file's inode while anyone holds it.
  bool examLocked() override {
    struct stat st {};
    if (::stat(data_.file("EXAM.sqlite.lock").c_str(), &st) != 0) return false;
    std::istringstream locks(fileText("/proc/locks"));
    // A line of /proc/locks gives the file as major:minor:inode. With the colon before and the
    // space after, inode 1234 in "08:01:1234 0 EOF" matches, but 51234 and 12345 do not.
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
      if (line.find("FLOCK") != std::string::npos && (line + " ").find(inode) != std::string::npos)
        return true;
    return false;
  }
  // A run waiting in the engine's busy handler cannot be seen from outside; with the lock its
  // process's own, a killed run leaves nothing to wait for anyway.
  bool aWriteWaits() override { return true; }
  bool lockedBySession() const override { return false; }

 private:
  // The destructor's body runs before the members go, so holder_ is closed while data_ still
  // exists.
  TempDir data_, home_;
  sqlite3* holder_ = nullptr;
};

// The T-SQL test server. A desk's run is held by an open transaction of the test's own that is
// building an index on the table: the server lets other connections read the table meanwhile and
// makes their writes to it wait.
class ServerDesks : public Desks {
 public:
  explicit ServerDesks(TestServer server) : server_(std::move(server)) {}
  // Released here when a test stopped before releasing; its own failure is the one reported.
  ~ServerDesks() override { (void)release(); }
  const char* engine() const override { return "test server"; }

  // The password travels in the environment, not among the arguments. The ini file written to the
  // home folder carries the server's details, which is why where() needs only --home.
  Status write() override {
    setenv("PROMOTE_SAMPLE_PASSWORD", server_.password.c_str(), 1);
    std::vector<std::string> args = {"--server", server_.name, "--replace"};
    args.insert(args.end(), kSampleOptions.begin(), kSampleOptions.end());
    args.insert(args.end(), {"--workbook", workbook()});
    ProgramRun r = runProgram(PROMOTE_SAMPLE, args);
    if (r.exitStatus != 0) return Status::Failure(r.exitStatus, "promote-sample: " + r.out + r.err);
    writeQuorvexIni(home_.str(), server_);
    std::filesystem::create_directories(home_.path() / "CSV");
    return Status::OK();
  }
  std::vector<std::string> where() const override { return {"--home", home_.str()}; }
  std::string workbook() const override { return home_.file("college-marks.xlsx"); }
  std::string otherDatabase() const override { return "CURR"; }

  std::unique_ptr<Connection> connect() override {
    std::unique_ptr<Connection> db;
    if (!connectToServer(server_, &db).ok() || !db->setDefaultDatabase("EXAM").ok()) return nullptr;
    return db;
  }

  // The index's lock lasts as long as the transaction, so holder_ must stay open after this
  // returns. If CREATE INDEX fails, the transaction is still there for release() to end.
  Status hold(const std::string& table) override {
    holder_ = connect();
    if (!holder_) return Status::Failure(1, "cannot connect the holder");
    Status s = executeOnServer(*holder_, "BEGIN TRANSACTION");
    if (s.ok()) s = executeOnServer(*holder_, "CREATE INDEX IX_RUNLOCK_HOLD ON " + table + " (fmarks11)");
    return s;
  }
  // The rollback also takes the index away, so a later hold() can use the same name. The
  // connection is dropped even when the rollback fails, and that failure is returned.
  Status release() override {
    if (!holder_) return Status::OK();
    Status s = executeOnServer(*holder_, "ROLLBACK TRANSACTION");
    holder_.reset();
    return s;
  }

  // APPLOCK_TEST asks whether this session could have the lock, and takes nothing.
  bool examLocked() override {
    // The probe is a session apart from the one that holds the lock, since a session's own lock
    // would not stand in its way. It is kept between calls because waitForExamLocked() asks every
    // 20 ms or so.
    if (!probe_) probe_ = connect();
    if (!probe_) return false;
    Statement ask;
    ask.sql = "SELECT APPLOCK_TEST('public', ?, 'Exclusive', 'Session')";
    ask.params = {runLockResource("EXAM")};
    Rows rows;
    if (!probe_->query(ask, &rows).ok() || rows.empty()) return false;
    // 0 means the lock could not be granted, so a run has it; 1 means it is free.
    return rows.rows()[0][0] == Value(0LL);
  }

  // The test server is PostgreSQL underneath and lists a waiting session there; SQL Server lists
  // it with the session that blocks it.
  bool aWriteWaits() override {
    if (!probe_) probe_ = connect();
    if (!probe_) return false;
    Rows rows;
    Statement ask;
    ask.sql = "SELECT COUNT(*) FROM pg_catalog.pg_stat_activity WHERE wait_event_type = 'Lock'";
    // A server without PostgreSQL's catalog fails the first query, and that failure selects the
    // SQL Server one. Both count waits on the whole server, not just those caused by holder_.
    if (!probe_->query(ask, &rows).ok()) {
      ask.sql = "SELECT COUNT(*) FROM sys.dm_exec_requests WHERE blocking_session_id <> 0";
      if (!probe_->query(ask, &rows).ok()) return false;
    }
    return !rows.empty() && rows.rows()[0][0] != Value(0LL);
  }
  bool lockedBySession() const override { return true; }

 private:
  TestServer server_;
  TempDir home_;
  std::unique_ptr<Connection> holder_, probe_;
};

}  // namespace

BackgroundRun::BackgroundRun(const std::string& program, const std::vector<std::string>& args) {
  // O_NOCTTY keeps this from becoming the test's controlling terminal, and O_CLOEXEC keeps the
  // controlling side out of the started program.
  terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The other side can be opened only after grantpt and unlockpt. Without a terminal the run gets
  // /dev/null and reads end of file at a question.
  const char* side =
      terminal_ >= 0 && grantpt(terminal_) == 0 && unlockpt(terminal_) == 0 ? ptsname(terminal_) : nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, side != nullptr ? side : "/dev/null", O_RDWR | O_NOCTTY, 0);
  // Files, unlike pipes, cannot fill up and stall a run that nobody is reading, and they can be
  // read again from the start at each poll.
  posix_spawn_file_actions_addopen(&actions, 1, scratch_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, scratch_.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A failed spawn leaves the pid unspecified; -1 is the value the other methods take as no
  // process to signal or wait for.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

// finish() and a successful finishWithin() set pid_ to -1, so a process already reaped is not
// signalled here, when its number may belong to another.
BackgroundRun::~BackgroundRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
}

// The whole output is searched, so once one question has been written later calls return true at
// once, answered or not.
bool BackgroundRun::waitForQuestion(double seconds) {
  return waitFor([&] { return fileText(scratch_.file("out")).find("(y/n) ") != std::string::npos; }, seconds);
}

// The newline completes the line for the terminal, which hands input over by lines. Its echo goes
// to the controlling side, not into the output file.
void BackgroundRun::answer(const std::string& line) {
  const std::string typed = line + "\n";
  if (terminal_ >= 0) (void)::write(terminal_, typed.data(), typed.size());
}

// pid_ is kept, so that finish() can still reap the process and report the signal.
void BackgroundRun::killHard() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

ProgramRun BackgroundRun::finish() {
  ProgramRun run;
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    // After SIGKILL, signal 9, this gives 128 + 9 = 137.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  run.out = fileText(scratch_.file("out"));
  run.err = fileText(scratch_.file("err"));
  return run;
}

bool BackgroundRun::finishWithin(double seconds, ProgramRun* run) {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the run goes on and the pid once it has ended and been
  // reaped. On a timeout *run is untouched and pid_ stays, leaving the run to finish() or the
  // destructor.
  const bool ended = waitFor([&] { return pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
  if (!ended) return false;
  if (pid_ > 0) {
    run->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  run->out = fileText(scratch_.file("out"));
  run->err = fileText(scratch_.file("err"));
  return true;
}

ProgramRun Desks::run(const std::vector<std::string>& args) {
  std::vector<std::string> all = where();
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(PROMOTE_RUN, all);
}

std::unique_ptr<BackgroundRun> Desks::start(const std::vector<std::string>& args) {
  std::vector<std::string> all = where();
  all.insert(all.end(), args.begin(), args.end());
  return std::make_unique<BackgroundRun>(PROMOTE_RUN, all);
}

// The condition is tested before the clock, so it is tried at least once even with 0 seconds, and
// once more after the last sleep. The wait can therefore overrun by a sleep and the condition's
// own time.
bool waitFor(const std::function<bool()>& condition, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool Desks::waitForExamLocked(bool locked, double seconds) {
  return waitFor([&] { return examLocked() == locked; }, seconds);
}

// -1 stands for no connection, a failed query, no rows or a value that is not an integer. A test
// can thus take -1 from SELECT COUNT(*) as the sign that a table does not exist.
long long Desks::count(const std::string& sql) {
  std::unique_ptr<Connection> db = connect();
  Rows rows;
  Statement s;
  s.sql = sql;
  if (!db || !db->query(s, &rows).ok() || rows.empty()) return -1;
  const Value& v = rows.rows()[0][0];
  return std::holds_alternative<long long>(v) ? std::get<long long>(v) : -1;
}

std::unique_ptr<Desks> embeddedDesks() { return std::make_unique<EmbeddedDesks>(); }
std::unique_ptr<Desks> serverDesks(const TestServer& server) { return std::make_unique<ServerDesks>(server); }

// The range 20BS0001 to 20BS0200 spans 200 numbers, as many as the sample's --students. --yes goes
// in front because it must precede the command's name.
std::vector<std::string> processCommand(bool asking) {
  std::vector<std::string> args = {"process", "--degree", "BSC",  "--semester", "B",
                                   "--from",  "20BS0001", "--to", "20BS0200",   "--prev",
                                   "EXAM",    "--curr",   "EXAM"};
  if (!asking) args.insert(args.begin(), "--yes");
  return args;
}

std::vector<std::string> importCommand(const std::string& workbook, const std::string& curr, bool asking) {
  std::vector<std::string> args = {"import", "--curr", curr, workbook};
  if (!asking) args.insert(args.begin(), "--yes");
  return args;
}

}  // namespace quorvex::testing
