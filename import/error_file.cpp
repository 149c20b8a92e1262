#include "import/error_file.h"

#include <filesystem>

#include "import/marks_value.h"

namespace quorvex {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kErrorHeader =
    "Degree,Semester,AnswerBook,Reg.No,fsubcode,QPCode,Marks11,Marks12,Marks21,Marks22,Marksd1";
constexpr std::string_view kLineEnd = "\r\n";

// File errors as the run time numbers them.
constexpr int kPathFileAccessError = 75;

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

Status ErrorFile::create(const std::string& path) {
  const fs::path file(path);
  std::error_code ec;
  if (!fs::is_directory(file.parent_path(), ec)) {
    return Status::Failure(errnum::kPathNotFound, "Path not found");
  }
  if (fs::exists(file, ec) && !fs::remove(file, ec)) {
    return Status::Failure(kPathFileAccessError, "Path/File access error: " + path);
  }
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) return Status::Failure(kPathFileAccessError, "Path/File access error: " + path);
  path_ = path;
  return line(kErrorHeader);
}

Status ErrorFile::line(std::string_view text) {
  out_ << text << kLineEnd;
  if (!out_) return Status::Failure(kPathFileAccessError, "Path/File access error: " + path_);
  return Status::OK();
}

Status ErrorFile::close() {
  out_.close();
  if (out_.fail()) return Status::Failure(kPathFileAccessError, "Path/File access error: " + path_);
  return Status::OK();
}

}  // namespace quorvex
