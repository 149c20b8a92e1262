// The embedded engine's run lock on Linux (and any POSIX system): flock() on an open descriptor. The
// lock belongs to the open file, not to the process, so a second connection of the same program
// sees it as another desk's program does; closing the descriptor, or the end of the process however
// it ends, releases it. The lock file is not the database file, whose locks are SQLite's own.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/run_lock.h"
#include "db/text.h"

namespace quorvex {

namespace {

class FlockedFile : public RunLock {
 public:
  explicit FlockedFile(int fd) : fd_(fd) {}
  ~FlockedFile() override { ::close(fd_); }
  FlockedFile(const FlockedFile&) = delete;
  FlockedFile& operator=(const FlockedFile&) = delete;

 private:
  const int fd_;
};

}  // namespace

Status lockFile(const std::string& path, std::unique_ptr<RunLock>* lock, bool* busy) {
  *busy = false;
  // Close-on-exec: a program the run starts (the spreadsheet opener) must not inherit the lock and
  // keep it after this program has ended. A desk without write access to the folder can still lock
  // a lock file another desk made.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Failure(errno, std::string(std::strerror(errno)) + ": " + echoedPath(path));
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      *busy = true;
      return Status::Failure(error, "locked: " + echoedPath(path));
    }
    return Status::Failure(error, std::string(std::strerror(error)) + ": " + echoedPath(path));
  }
  *lock = std::make_unique<FlockedFile>(fd);
  return Status::OK();
}

}  // namespace quorvex
