// What the rows leave behind, in sheet order: their captions, their writes to the holding table and
// their lines in the error file. The writes go to the engine in batches, consecutive inserts as one
// statement of many rows and consecutive updates as another; every statement commits on its own.
// A line goes to the error file at once, when its row is decided; captions follow once the writes
// of the rows before them are stored.
//
// When a write fails, the rows before the failing row are stored, their captions shown, and nothing
// of the rows after it is kept: a statement of many rows that fails stores none of them, so its rows
// are sent again one statement each, which stores those before the failing row and fails at it as
// the row-by-row import did; the error file is cut back to the lines of the rows before it.
#pragma once

#include <string>
#include <vector>

#include "app/operator.h"
#include "db/connection.h"
#include "import/error_file.h"
#include "import/holding_table.h"

namespace quorvex {

class RowOutput {
 public:
  RowOutput(Connection& db, Operator& op, ErrorFile& errors, long long entryDate, size_t rows);

  // What follows belongs to the sheet's next row.
  void nextRow() { ++row_; }
  void caption(std::string text) { progress(std::move(text)); }
  // The row's line in the error file; a line that cannot be written is the import's failure. The
  // row counts as dealt with, without a caption, in its turn.
  Status line(std::string_view text) {
    progress({});
    return errors_.line(text);
  }
  Status insert(HeldRow row) { return write(Kind::Insert, std::move(row)); }
  Status update(HeldRow row) { return write(Kind::Update, std::move(row)); }

  // Sends what is held and shows the captions of the rows whose writes are stored; the first failure.
  Status flush();

 private:
  // Rows per batch: enough that a server's cost per request disappears, and that an update of many
  // rows, which reads the holding table through once, does so seldom (2,000 rows a statement made
  // a re-sent workbook take 1.6 times its first import on the T-SQL test server, 5,000 make it
  // 1.1 times); few enough that the captions keep moving and a failure's one-by-one retry stays
  // short.
  static constexpr size_t kWritesPerBatch = 5000;
  // Progress: the row is dealt with, shown once the writes before it are stored; its caption is
  // empty for a row that leaves only a line in the error file.
  enum class Kind { Progress, Insert, Update };
  struct Pending {
    Kind kind;
    HeldRow row;
    std::string caption;    // a Progress entry's
    long long linesBefore;  // the error file's size when the write was held
    size_t sheetRow;        // the row of the sheet it belongs to, counted from 1
  };
  // One statement of the batch, the kind of its rows and the rows it writes.
  struct Write {
    Statement statement;
    Kind kind;
    std::vector<const HeldRow*> rows;
  };

  void progress(std::string caption) { pending_.push_back({Kind::Progress, {}, std::move(caption), 0, row_}); }
  Status write(Kind kind, HeldRow row);
  std::vector<Write> statements() const;
  Statement single(Kind kind, const HeldRow& row) const;
  Status send(size_t* stored);
  void showCaptions(size_t stored);

  Connection& db_;
  Operator& op_;
  ErrorFile& errors_;
  const long long entryDate_;
  const StatementForm form_;
  const RowsPerStatement perStatement_;
  const HeldMarksUpdates updates_;
  const size_t rows_;  // the sheet's rows
  size_t row_ = 0;     // the row being checked
  std::vector<Pending> pending_;
  size_t writes_ = 0;
};

}  // namespace quorvex
