// The embedded engine's run lock on Windows: LockFileEx() on a handle of the lock file. The lock
// belongs to the handle, so a second connection of the same program sees it as another desk's
// program does; closing the handle, or the end of the process however it ends, releases it. The
// handle is not inherited by the programs the run starts (the spreadsheet application).
#include <windows.h>

#include <string>

#include "db/file_path.h"
#include "db/run_lock.h"
#include "db/text.h"

namespace quorvex {

namespace {

class LockedFile : public RunLock {
 public:
  explicit LockedFile(HANDLE file) : file_(file) {}
  ~LockedFile() override { CloseHandle(file_); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

 private:
  const HANDLE file_;
};

Status systemFailure(DWORD error, const std::string& path) {
  return Status::Failure(static_cast<int>(error), "Windows error " + std::to_string(error) + ": " + echoedPath(path));
}

}  // namespace

Status lockFile(const std::string& path, std::unique_ptr<RunLock>* lock, bool* busy) {
  *busy = false;
  const std::wstring name = wideText(path);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A desk without write access to the folder can still lock a lock file another desk made.
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    file = CreateFileW(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  if (file == INVALID_HANDLE_VALUE) return systemFailure(GetLastError(), path);
  OVERLAPPED whole = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION) {
      *busy = true;
      return Status::Failure(static_cast<int>(error), "locked: " + echoedPath(path));
    }
    return systemFailure(error, path);
  }
  *lock = std::make_unique<LockedFile>(file);
  return Status::OK();
}

}  // namespace quorvex
