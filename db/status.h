// Errors travel as values: a failure carries the engine's (or the program's) error number and its
// description, exactly as the operator will see them ("<description> <number>").
#pragma once

#include <string>
#include <utility>

namespace quorvex {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  static Status OK() { return Status(); }
  static Status Failure(int number, std::string description) {
    return Status(number, std::move(description));
  }

  bool ok() const { return !failed_; }
  int number() const { return number_; }
  const std::string& description() const { return description_; }

  // The text of the failure message box: description, one blank, number.
  std::string report() const { return description_ + " " + std::to_string(number_); }

 private:
  Status(int number, std::string description)
      : failed_(true), number_(number), description_(std::move(description)) {}

  bool failed_ = false;
  int number_ = 0;
  std::string description_;
};

// Error numbers the program raises itself, numbered as the Visual Basic run time numbers them so that
// operators who know the product's messages recognise them.
namespace errnum {
constexpr int kInvalidProcedureCall = 5;  // e.g. a password character that cannot be de-scrambled
constexpr int kSubscriptOutOfRange = 9;   // a workbook without a worksheet of that name
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;  // the recorded statements could not be written
constexpr int kDiskFull = 61;
constexpr int kPathFileAccessError = 75;  // the error file or the sheet could not be written
constexpr int kCannotCreateObject = 429;  // no application to show the verification sheet
constexpr int kPathNotFound = 76;
constexpr int kInvalidUseOfNull = 94;      // a null read where a text was required
// The spreadsheet application's "Application-defined or object-defined error": a file that is no
// workbook (or a damaged one), or a copy beyond the sheet's last row.
constexpr int kApplicationDefined = 1004;
constexpr int kRefusedName = 3265;         // a database or table name that is not a plain identifier
constexpr int kDivideByZero = 8134;        // SQL Server's number for "Divide by zero error encountered."
constexpr int kArithmeticOverflow = 8115;  // SQL Server: "Arithmetic overflow error converting ..."
constexpr int kSubqueryRows = 512;         // SQL Server: "Subquery returned more than 1 value. ..."
constexpr int kObjectExists = 2714;        // SQL Server: "There is already an object named ..."
constexpr int kInvalidObject = 208;        // SQL Server: "Invalid object name ..."
constexpr int kDatabaseMissing = 911;      // SQL Server: "Database ... does not exist."
constexpr int kDatabaseBusy = 3006;        // another run holds the database's run lock (db/run_lock.h)
constexpr int kUncollatedText = 33001;     // an embedded database's text column without the collation
}  // namespace errnum

}  // namespace quorvex
