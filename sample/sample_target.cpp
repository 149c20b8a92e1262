/*
 * Passes one table's rows to the sink its target opens, and records the row count only when every
 * step succeeded.
 */
#include "sample/sample_target.h"

namespace quorvex::sample {

Inserter::Inserter(SampleTarget& target, const std::string& table, const std::vector<std::string>& columns)
    : target_(target), table_(table) {
  status_ = target.insertInto(table, columns, &sink_);
}

void Inserter::row(const std::vector<Value>& values) {
  if (!status_.ok()) return;
  status_ = sink_->add(values);
  if (status_.ok()) ++rows_;
}

Status Inserter::finish() {
  if (finished_) return status_;
  // Set first, so that a repeated call cannot record the table twice.
  finished_ = true;
  if (status_.ok()) status_ = sink_->finish();
  if (status_.ok()) target_.record(table_, rows_);
  return status_;
}

}  // namespace quorvex::sample
