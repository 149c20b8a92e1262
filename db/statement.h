// A statement as sent to an engine: its text in that engine's dialect, the values bound to its
// parameters (written ? in the text, in order), and the other databases it names.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/dialect.h"
#include "db/value.h"

namespace quorvex {

struct Statement {
  std::string sql;
  std::vector<Value> params;
  // Databases other than the default one that the text names (the embedded engine attaches them).
  std::vector<std::string> databases;
  // For a select-into: the created table as written in the text; its row count is the affected count.
  std::string intoTable;
  // The affected-row count the recording engine of --print-sql reports for this statement.
  long long recordedAffected = 1;
};

// A piece of SQL set into a slot of a statement with the values its own markers take and the other
// databases it names: what Sql::fragment() renders, for a statement made of several alike parts
// (a UNION over examination letters).
struct Fragment {
  std::string sql;
  std::vector<Value> params;
  std::vector<std::string> databases;
};

// What fills one {name} slot of a statement text.
class Slot {
 public:
  // A table of the connection's default database (SQL Server [name], the embedded engine main."name").
  static Slot table(std::string_view name);
  // A table of `database` on the same server ([DB]..[name]); the database is recorded in the
  // statement's databases so that the embedded engine attaches it. The default database itself is
  // written as the default table form on the embedded engine, and as [DB]..[name] on SQL Server.
  static Slot table(std::string_view database, std::string_view name);
  // One identifier quoted through the dialect (a column named after the examination letter).
  static Slot name(std::string_view identifier);
  // SQL that a dialect helper or a formula builder wrote. It must hold no ? of its own: a value is
  // bound through a :name marker of the statement, or travels in a Fragment.
  static Slot sql(std::string text);
  static Slot sql(Fragment fragment);

 private:
  friend class Sql;
  enum class Kind { DefaultTable, OtherTable, Name, Text };
  Kind kind_ = Kind::Text;
  std::string database_;
  std::string name_;
  Fragment fragment_;
};

// The slots and the named values of one statement, each by the name its text uses (a literal: the
// name is not copied).
using Slots = std::vector<std::pair<std::string_view, Slot>>;
using Params = std::vector<std::pair<std::string_view, Value>>;

// A slot or parameter named in a text but not given, given but not used, or a text that cannot be
// rendered (a stray ?, an unclosed literal): a fault of the program, never of its input.
class StatementTextError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Builds statements for one connection state: the dialect to render and the connection's default
// database. The default database is the one at construction: after Connection::setDefaultDatabase
// a builder is taken afresh (Connection::sql()).
//
// A statement is written as one text in SQL Server's terms and rendered by render():
//
//   q.render("UPDATE {percent} SET fpercent = ROUND({ratio}, 2) WHERE fdegree = :degree",
//            {{"percent", Slot::table(tables::kPercentTable)},
//             {"ratio", Slot::sql(q.divide("fmarks * 100", "fmaxmarks"))}},
//            {{"degree", in.degree}});
//
// - {name} outside quotes ('..', "..", [..]) is replaced by its slot.
// - :name outside quotes becomes ? with its value bound in the order the markers stand; a name
//   used twice is bound twice. The value keeps its type: a whole number is bound as one.
// - "SELECT <list> INTO {target} <rest>", {target} a table of the default database, is a
//   select-into: rendered through the dialect (CREATE TABLE .. AS on the embedded engine), with
//   Statement::intoTable set.
// - Markers inside quotes are left as they are; a ? written in the text is refused, as is any slot
//   or parameter missing or left unused (StatementTextError).
class Sql {
 public:
  explicit Sql(const Dialect& dialect, std::string defaultDatabase = {})
      : dialect_(&dialect), defaultDatabase_(std::move(defaultDatabase)) {}

  const Dialect& dialect() const { return *dialect_; }
  const std::string& defaultDatabase() const { return defaultDatabase_; }

  Statement render(std::string_view text, const Slots& slots = {}, const Params& params = {}) const;
  // A part of a statement, rendered as render() does but never as a select-into.
  Fragment fragment(std::string_view text, const Slots& slots = {}, const Params& params = {}) const;
  // The parts one after another with `separator` between them, their values in the same order.
  static Fragment joined(const std::vector<Fragment>& parts, std::string_view separator);

  std::string quote(std::string_view identifier) const { return dialect_->quote(identifier); }
  std::string table(std::string_view name) const { return dialect_->table(name); }

  std::string concat(std::string_view a, std::string_view b) const { return dialect_->concat(a, b); }
  std::string isnull(std::string_view a, std::string_view b) const { return dialect_->isnull(a, b); }
  std::string divide(std::string_view a, std::string_view b) const { return dialect_->divide(a, b); }
  std::string left(std::string_view text, int count) const { return dialect_->left(text, count); }
  std::string singleValue(std::string_view expression) const { return dialect_->singleValue(expression); }

  // The statement with the given text (? markers) and values, all in the default database; a
  // statement naming another database is rendered, so that its slots name the database.
  Statement statement(std::string sql, std::vector<Value> params = {}) const;
  // A select-into statement: SELECT <selectList> INTO <target> <rest>, <target> in the default database.
  Statement selectInto(std::string_view target, std::string_view selectList, std::string_view rest,
                       std::vector<Value> params = {}) const;
  Statement dropIfExists(std::string_view name) const;
  // CREATE TABLE <name> (<columns>) in the default database unless the catalogue lists it already.
  Statement createIfMissing(std::string_view name, std::string_view columns) const;
  // CREATE INDEX <index> ON <table> (<columns>) in the default database unless it exists already.
  Statement createIndexIfMissing(std::string_view table, std::string_view index,
                                 const std::vector<std::string>& columns) const;
  Statement addColumn(std::string_view table, std::string_view column, ColumnType type) const;
  // CREATE INDEX <index> ON <table> (<columns>) on a work table the run has just made and filled.
  Statement createIndex(std::string_view table, std::string_view index,
                        const std::vector<std::string>& columns) const {
    return statement(dialect_->createIndex(table, index, columns));
  }
  // Refreshes the planner's statistics of a table of the default database after a bulk change.
  Statement updateStatistics(std::string_view table) const {
    return statement(dialect_->updateStatistics(table));
  }

 private:
  // render() and fragment(), one step each: the text read from left to right (a quoted part
  // copied, a slot placed, a parameter bound), the unused refused, a select-into rewritten.
  struct Rendering;
  Fragment renderText(std::string_view text, const Slots& slots, const Params& params,
                      Statement* selectInto) const;
  size_t renderAt(Rendering& r, size_t at) const;
  static size_t copyQuoted(Rendering& r, size_t at);
  size_t renderSlot(Rendering& r, size_t at) const;
  void placeSlot(Rendering& r, const Slot& slot) const;
  void placeTable(Rendering& r, const Slot& slot, bool intoTarget) const;
  static size_t bindParameter(Rendering& r, size_t at);
  static void refuseUnused(const Rendering& r);
  void rewriteSelectInto(Rendering& r) const;
  std::string tableText(const Slot& slot) const;

  const Dialect* dialect_;
  std::string defaultDatabase_;
};

}  // namespace quorvex
