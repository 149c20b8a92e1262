// What the rows leave behind, in sheet order: their captions, their writes to the holding table and
// their lines in the error file. Captions and lines follow once the writes of the rows before them
// are stored. The writes go to the engine in batches, consecutive inserts as one statement of many
// rows; every statement commits on its own. When one fails, the rows before the failing row are
// stored, their captions shown and lines written, and nothing of the rows after it: a statement of
// many rows that fails stores none of them, so its rows are sent again one statement each, which
// stores those before the failing row and fails at it as the row-by-row import did.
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
  RowOutput(Connection& db, Operator& op, ErrorFile& errors, long long entryDate)
      : db_(db), op_(op), errors_(errors), entryDate_(entryDate) {}

  void caption(std::string text) { pending_.push_back({Kind::Caption, {}, std::move(text)}); }
  void line(std::string text) { pending_.push_back({Kind::Line, {}, std::move(text)}); }
  Status insert(HeldRow row) { return write(Kind::Insert, std::move(row)); }
  Status update(HeldRow row) { return write(Kind::Update, std::move(row)); }

  // Sends what is held and shows and writes what follows the stored writes; the first failure.
  Status flush();

 private:
  // Rows per batch: enough that a server's cost per request disappears, few enough that the
  // captions keep moving and a failure's one-by-one retry stays short.
  static constexpr size_t kWritesPerBatch = 2000;
  enum class Kind { Caption, Line, Insert, Update };
  struct Pending {
    Kind kind;
    HeldRow row;
    std::string text;
  };
  // One statement of the batch and the rows it writes.
  struct Write {
    Statement statement;
    std::vector<const HeldRow*> rows;
  };

  Status write(Kind kind, HeldRow row);
  std::vector<Write> statements() const;
  Status send(size_t* stored);

  Connection& db_;
  Operator& op_;
  ErrorFile& errors_;
  const long long entryDate_;
  std::vector<Pending> pending_;
  size_t writes_ = 0;
};

}  // namespace quorvex
