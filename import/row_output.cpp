#include "import/row_output.h"

namespace quorvex {

Status RowOutput::flush() {
  size_t stored = 0;  // writes stored, in sheet order
  const Status sent = send(&stored);
  size_t writes = 0;
  for (const Pending& p : pending_) {
    const bool isWrite = p.kind == Kind::Insert || p.kind == Kind::Update;
    if (isWrite && ++writes > stored) break;  // the failed write and what came after it
    if (p.kind == Kind::Caption) op_.caption(p.text);
    if (p.kind != Kind::Line) continue;
    Status s = errors_.line(p.text);
    if (!s.ok()) return s;
  }
  pending_.clear();
  writes_ = 0;
  return sent;
}

Status RowOutput::write(Kind kind, HeldRow row) {
  pending_.push_back({kind, std::move(row), {}});
  return ++writes_ == kWritesPerBatch ? flush() : Status::OK();
}

std::vector<RowOutput::Write> RowOutput::statements() const {
  std::vector<Write> out;
  std::vector<const HeldRow*> inserts;
  auto endInserts = [&] {
    if (inserts.empty()) return;
    out.push_back({inserts.size() == 1 ? insertBoundRows(db_.sql(), inserts, entryDate_)
                                       : insertHeldRows(db_.sql(), inserts, entryDate_),
                   inserts});
    inserts.clear();
  };
  for (const Pending& p : pending_) {
    if (p.kind == Kind::Insert && !rowTravelsPlainInJson(p.row)) {
      // Its texts would need escapes in JSON: a statement of its own, bound.
      endInserts();
      out.push_back({insertBoundRows(db_.sql(), {&p.row}, entryDate_), {&p.row}});
      continue;
    }
    if (p.kind == Kind::Insert) inserts.push_back(&p.row);
    if (p.kind != Kind::Update) continue;
    endInserts();
    out.push_back({updateHeldMarks(db_.sql(), p.row), {&p.row}});
  }
  endInserts();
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
    std::vector<Statement> single;
    for (const HeldRow* r : failed.rows) single.push_back(insertBoundRows(db_.sql(), {r}, entryDate_));
    size_t singleDone = 0;
    s = db_.executeEach(single, &singleDone);
    *stored += singleDone;
    if (!s.ok()) return s;
    from += done + 1;  // every row stored one by one: the batch goes on
  }
  return Status::OK();
}

}  // namespace quorvex
