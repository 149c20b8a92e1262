/*
 * Looks up query results by name and supplies what an engine inherits unless it overrides it: rows
 * read whole and then handed to a sink, statements sent one by one, a null run lock. collectedRows
 * works the other way, gathering a row-by-row stream into whole Rows.
 */
#include "db/connection.h"

#include "db/text.h"

namespace quorvex {

int Rows::column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (sameIgnoringCase(columns_[i], name)) return static_cast<int>(i);
  }
  return -1;
}

Status collectedRows(const RowStream& stream, Rows* rows) {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> data;
  const RowSink collect = [&data](std::vector<Value>& row) {
    data.push_back(std::move(row));
    return Status::OK();
  };
  Status s = stream(&columns, collect);
  if (s.ok()) *rows = Rows(std::move(columns), std::move(data));
  return s;
}

Status Connection::queryEach(const Statement& statement, const RowSink& sink) {
  Rows rows;
  Status s = query(statement, &rows);
  for (size_t r = 0; s.ok() && r < rows.size(); ++r) {
    // A copy, because the sink may move values out of its row and rows() is const.
    std::vector<Value> row = rows.rows()[r];
    s = sink(row);
  }
  return s;
}

Status Connection::lockDefaultDatabase(std::unique_ptr<RunLock>* lock) {
  lock->reset();
  return Status::OK();
}

Status acceptedDatabaseName(std::string_view name) {
  if (isPlainIdentifier(name)) return Status::OK();
  return Status::Failure(errnum::kRefusedName,
                         "Database name refused (letters, digits and _ only): '" + echoed(name) + "'");
}

Status Connection::executeEach(const std::vector<Statement>& statements, size_t* done) {
  // The caller's counter is the loop index, so a failure of the third statement leaves 2.
  for (*done = 0; *done < statements.size(); ++*done) {
    Status s = execute(statements[*done]);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

const Value& Rows::field(size_t row, std::string_view name) const {
  // Static, so the returned reference outlives the call.
  static const Value null;
  int c = column(name);
  if (c < 0 || row >= rows_.size()) return null;
  return rows_[row][static_cast<size_t>(c)];
}

}  // namespace quorvex
