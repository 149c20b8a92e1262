#include "import/error_file.h"

#include <cerrno>
#include <filesystem>

#include "app/platform.h"
#include "db/file_path.h"
#include "import/marks_value.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kErrorHeader =
    "Degree,Semester,AnswerBook,Reg.No,fsubcode,QPCode,Marks11,Marks12,Marks21,Marks22,Marksd1";
constexpr std::string_view kLineEnd = "\r\n";

bool startsFormula(std::string_view field) {
  if (field.empty()) return false;
  switch (field.front()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r': return true;
    case '-': return !marksCeiling(field, nullptr);
    default: return false;
  }
}

// A field of the error file from a college's workbook, in the form a spreadsheet application opens
// safely: operators open this file in one, where a field such as =HYPERLINK(...) would become a live
// formula and a line break inside a field would forge a line. A field that would start a formula
// gets a leading apostrophe (a negative number such as -1 stays as it is), and CR or LF is written as
// a blank.
std::string safeField(std::string_view field) {
  std::string safe = startsFormula(field) ? "'" : "";
  for (char c : field) safe += c == '\r' || c == '\n' ? ' ' : c;
  return safe;
}

}  // namespace

std::string joinedFields(const std::vector<std::string>& fields) {
  std::string s;
  for (size_t i = 0; i < fields.size(); ++i) s += (i == 0 ? "" : ",") + safeField(fields[i]);
  return s;
}

ErrorFile::~ErrorFile() {
  if (out_ != nullptr) std::fclose(out_);
}

Status ErrorFile::create(const std::string& path) {
  const fs::path file = filePath(path);
  std::error_code ec;
  if (!fs::is_directory(file.parent_path(), ec)) {
    // The folder is named: it is the one thing an administrator has to create.
    return Status::Failure(errnum::kPathNotFound, "Path not found: " + pathText(file.parent_path()));
  }
  if (fs::exists(file, ec) && !fs::remove(file, ec)) {
    return Status::Failure(errnum::kPathFileAccessError, "Path/File access error: " + path);
  }
  path_ = path;
  out_ = openFile(path, "wb");
  if (out_ == nullptr)
    return Status::Failure(errnum::kPathFileAccessError, "Path/File access error: " + path);
  return line(kErrorHeader);
}

Status ErrorFile::line(std::string_view text) {
  if (out_ == nullptr) return failed();
  const std::string written = platform::systemCodePageText(text) + std::string(kLineEnd);
  errno = 0;
  if (std::fwrite(written.data(), 1, written.size(), out_) != written.size() || std::fflush(out_) != 0)
    return failed();
  size_ += static_cast<long long>(written.size());
  return Status::OK();
}

Status ErrorFile::cutTo(long long size) {
  if (out_ == nullptr || std::fflush(out_) != 0) return failed();
  std::error_code ec;
  fs::resize_file(filePath(path_), static_cast<std::uintmax_t>(size), ec);
  if (ec || std::fseek(out_, static_cast<long>(size), SEEK_SET) != 0) return failed();
  size_ = size;
  return Status::OK();
}

Status ErrorFile::close() {
  if (out_ == nullptr) return Status::OK();
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  return closed ? Status::OK() : failed();
}

// A full disk as the run time reports it; any other failure as an access error.
Status ErrorFile::failed() const {
  if (errno == ENOSPC || errno == EFBIG) return Status::Failure(errnum::kDiskFull, "Disk full: " + path_);
  return Status::Failure(errnum::kPathFileAccessError, "Path/File access error: " + path_);
}

}  // namespace quorvex
