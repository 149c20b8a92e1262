// How a procedure talks to the operator. The procedures never call a window toolkit: the promote
// window implements this with message boxes and its caption, the batch runner with its terminal, and
// the tests with a recorder of what was shown.
#pragma once

#include <string>
#include <string_view>

#include "db/status.h"

namespace quorvex {

enum class Icon { Exclamation, Question, Information, Error };
enum class Pointer { Default, Hourglass };

class Operator {
 public:
  virtual ~Operator() = default;

  // A modal message box with one OK button and no title of its own. Line breaks are CR LF.
  virtual void message(std::string_view text, Icon icon) = 0;
  // A question box with Yes and No; true for Yes.
  virtual bool ask(std::string_view text) = 0;
  // The information box of code 018's pause ("Compute in Quorvex and Click OK to continue"): the
  // procedure waits here while the operator runs the product's computation.
  virtual void pause(std::string_view text) = 0;
  // The window's caption; it must show at once, while statements run.
  virtual void caption(std::string_view text) = 0;
  // The import has dealt with `row` of the sheet's `rows` rows; `rowCaption` is the caption the
  // window shows for that row, empty for a row refused before it is given one. The window shows the
  // caption; the batch runner shows one progress line instead of a line per row.
  virtual void importProgress(std::string_view rowCaption, size_t row, size_t rows) {
    (void)row;
    (void)rows;
    if (!rowCaption.empty()) caption(rowCaption);
  }
  virtual void pointer(Pointer pointer) = 0;
  // Focus to one of the promote window's boxes text(0) to text(5).
  virtual void focus(int box) = 0;
  // The program ends at once (after "NOT CONFIGURED!!" and code 018's empty missing-marks list).
  virtual void endProgram() = 0;

  // Where the verification workbook is to be written (a temporary file, or the batch runner's
  // --verify FILE), and showing it once written: opened with the desktop's spreadsheet application,
  // or its path printed. A failure to show it is reported by the caller and the run carries on.
  virtual std::string workbookPath() = 0;
  virtual Status showWorkbook(const std::string& path) = 0;
};

// How a procedure ended; the batch runner turns it into its exit status.
enum class Outcome {
  Completed,      // ran to its end (a count shown), or stopped on an answer or an empty result
  Refused,        // an input refused before anything was sent ("Information should be entered!!", ...)
  Failed,         // a failure report (description and number) was shown
  ProgramEnded,   // the program was told to end
  NotConfigured,  // "NOT CONFIGURED!!": no procedure serves the university code; the program ends
};

}  // namespace quorvex
