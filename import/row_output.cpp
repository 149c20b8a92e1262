#include "import/row_output.h"

#include <set>

#include "import/import_reference.h"

namespace quorvex {

RowOutput::RowOutput(Connection& db, Operator& op, ErrorFile& errors, long long entryDate, size_t rows)
    : db_(db),
      op_(op),
      errors_(errors),
      entryDate_(entryDate),
      form_(db.statementForm()),
      perStatement_(rowsPerStatement(db.dialect(), form_)),
      updates_(db.sql()),
      rows_(rows) {}

Status RowOutput::flush() {
  size_t stored = 0;  // writes stored, in sheet order
  Status sent = send(&stored);
  showCaptions(stored);
  if (!sent.ok()) {
    // The lines of the failed row's successors go with it, as they never came row by row.
    size_t writes = 0;
    for (const Pending& p : pending_) {
      if (p.kind == Kind::Progress || ++writes <= stored) continue;
      const Status cut = errors_.cutTo(p.linesBefore);
      if (!cut.ok()) sent = cut;
      break;
    }
  }
  pending_.clear();
  writes_ = 0;
  return sent;
}

void RowOutput::showCaptions(size_t stored) {
  size_t writes = 0;
  for (const Pending& p : pending_) {
    if (p.kind != Kind::Progress && ++writes > stored) break;  // the failed write and what came after it
    if (p.kind == Kind::Progress) op_.importProgress(p.caption, p.sheetRow, rows_);
  }
}

Status RowOutput::write(Kind kind, HeldRow row) {
  pending_.push_back({kind, std::move(row), {}, errors_.size(), row_});
  return ++writes_ == kWritesPerBatch ? flush() : Status::OK();
}

Statement RowOutput::single(Kind kind, const HeldRow& row) const {
  return kind == Kind::Insert ? insertBoundRows(db_.sql(), {&row}, entryDate_) : updates_.of(row);
}

// Consecutive writes of one kind as one statement, as many rows as a statement takes. An update
// whose holding rows an earlier update of the same statement finds (the same key, as the server
// compares it) starts the next statement, so that the later marks are the ones kept, as row by row.
std::vector<RowOutput::Write> RowOutput::statements() const {
  std::vector<Write> out;
  Kind kind = Kind::Insert;
  std::vector<const HeldRow*> rows;
  std::set<std::string> updatedKeys;
  auto endStatement = [&] {
    if (rows.empty()) return;
    Statement s = rows.size() == 1             ? single(kind, *rows.front())
                  : kind == Kind::Insert ? insertHeldRows(db_.sql(), form_, rows, entryDate_)
                                         : updateHeldRows(db_.sql(), form_, rows);
    out.push_back({std::move(s), kind, rows});
    rows.clear();
    updatedKeys.clear();
  };
  for (const Pending& p : pending_) {
    if (p.kind == Kind::Progress) continue;
    if (form_ == StatementForm::Json && db_.dialect().valuesTravelAsJson() && !rowTravelsPlainInJson(p.row)) {
      // Its texts would need escapes in JSON: a statement of its own, bound.
      endStatement();
      out.push_back({single(p.kind, p.row), p.kind, {&p.row}});
      continue;
    }
    const size_t most = p.kind == Kind::Insert ? perStatement_.inserts : perStatement_.updates;
    if (p.kind != kind || rows.size() >= most) endStatement();
    // A statement of one update each (the embedded engine's) holds no two.
    if (p.kind == Kind::Update && most > 1 &&
        !updatedKeys.insert(collatedKey({p.row.degree, p.row.examNo, p.row.regNo, p.row.paper})).second) {
      endStatement();
      updatedKeys.insert(collatedKey({p.row.degree, p.row.examNo, p.row.regNo, p.row.paper}));
    }
    kind = p.kind;
    rows.push_back(&p.row);
  }
  endStatement();
  return out;
}

Status RowOutput::send(size_t* stored) {
  std::vector<Write> writes = statements();
  std::vector<Statement> batch;
  for (Write& w : writes) batch.push_back(std::move(w.statement));
  for (size_t from = 0; from < writes.size();) {
    size_t done = 0;
    const std::vector<Statement> rest(batch.begin() + static_cast<long>(from), batch.end());
    Status s = db_.executeEach(rest, &done);
    for (size_t i = from; i < from + done; ++i) *stored += writes[i].rows.size();
    if (s.ok()) return s;
    const Write& failed = writes[from + done];
    if (failed.rows.size() == 1) return s;
    // Again one row a statement: those before the failing row are stored.
    std::vector<Statement> each;
    for (const HeldRow* r : failed.rows) each.push_back(single(failed.kind, *r));
    size_t eachDone = 0;
    s = db_.executeEach(each, &eachDone);
    *stored += eachDone;
    if (!s.ok()) return s;
    from += done + 1;  // every row stored one by one: the batch goes on
  }
  return Status::OK();
}

}  // namespace quorvex
