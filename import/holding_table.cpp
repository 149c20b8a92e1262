#include "import/holding_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "db/json_text.h"
#include "db/tables.h"

namespace quorvex {

namespace {

// The rows as one JSON array of arrays, in the order of the columns of insertHeldRows's source.
std::string heldRowsJson(const std::vector<const HeldRow*>& rows) {
  std::string json = "[";
  for (const HeldRow* r : rows) {
    json += json.size() == 1 ? "[" : ",[";
    for (const std::string* field : {&r->degree, &r->examNo, &r->regNo, &r->paper, &r->college}) {
      appendJsonText(json, *field);
      json += ',';
    }
    appendJson(json, r->marks);
    json += ',';
    appendJsonText(json, r->qpCode);
    json += ']';
  }
  json += ']';
  return json;
}

// The values of an update, one array each, in the order of the columns of updateSource's JSON form.
std::string updatesJson(const std::vector<const HeldRow*>& rows) {
  std::string json = "[";
  for (const HeldRow* r : rows) {
    json += json.size() == 1 ? "[" : ",[";
    for (const std::string* field : {&r->degree, &r->examNo, &r->regNo, &r->paper}) {
      appendJsonText(json, *field);
      json += ',';
    }
    appendJson(json, r->marks);
    json += ']';
  }
  json += ']';
  return json;
}

// The rows of an update as the derived table j (d, e, r, p, m): degree, examination, register
// number, paper and marks. From one bound JSON text, or each value bound in a VALUES list.
Fragment updateSource(const Sql& q, StatementForm form, const std::vector<const HeldRow*>& rows) {
  if (form == StatementForm::Json) {
    const std::string text = "varchar(8000)";
    return Fragment{
        q.dialect().jsonRows({{"d", text}, {"e", text}, {"r", text}, {"p", text}, {"m", "bigint"}}) + " j",
        {Value(updatesJson(rows))},
        {}};
  }
  std::vector<Fragment> each;
  each.reserve(rows.size());
  for (const HeldRow* r : rows) {
    each.push_back(q.fragment("(:degree, :examNo, :regNo, :paper, :marks)", {},
                              {{"degree", r->degree},
                               {"examNo", r->examNo},
                               {"regNo", r->regNo},
                               {"paper", r->paper},
                               {"marks", r->marks}}));
  }
  Fragment values = Sql::joined(each, ", ");
  values.sql = "(VALUES " + values.sql + ") j (d, e, r, p, m)";
  return values;
}

}  // namespace

RowsPerStatement rowsPerStatement(const Dialect& d, StatementForm form) {
  constexpr size_t kWholeBatch = SIZE_MAX;
  if (!d.valuesTravelAsJson()) return {kWholeBatch, 1};
  if (form == StatementForm::Json) return {kWholeBatch, kWholeBatch};
  // An insert binds ten values a row, an update five.
  return {std::min(kMaxRowsPerValuesList, kMaxValuesPerStatement / 10),
          std::min(kMaxRowsPerValuesList, kMaxValuesPerStatement / 5)};
}

bool rowTravelsPlainInJson(const HeldRow& r) {
  for (const std::string* text : {&r.degree, &r.examNo, &r.regNo, &r.paper, &r.college, &r.qpCode})
    if (!travelsPlainInJson(*text)) return false;
  return true;
}

Statement createCollegeMarksTable(const Sql& q) {
  const Dialect& d = q.dialect();
  const std::string v10 = d.columnType(ColumnType::Varchar10);
  const std::string v50 = d.columnType(ColumnType::Varchar50);
  const std::string dec = d.columnType(ColumnType::Decimal12_2);
  return q.createIfMissing(tables::kCollegeMarks,
                           "fdegree " + v10 + " NULL, fexamno " + v10 + " NULL, fregno " + v50 +
                               " NULL, fregcode " + v50 + " NULL, fsubcode " + v10 + " NULL, fpacket " + v10 +
                               " NULL, fentord " + v10 + " NULL, fmetype " + v10 + " NULL, fmarks11 " + dec +
                               " NULL, fmarks12 " + dec + " NULL, fqpcode " + v10 + " NULL");
}

Statement indexCollegeMarksTable(const Sql& q) {
  return q.createIndexIfMissing(tables::kCollegeMarks, "IX_TABUCOLLDATA_FREGNO",
                                {"fdegree", "fregno", "fqpcode"});
}

// Rows with their values bound, one statement. fentord is the import's date bound as a number, so
// the column holds that number's text. The row's text is rendered once, with the place of each of
// its markers' values among the row's fields; every row then adds its fields in that order (2,000
// rows rendered one by one, their values copied along, cost a tenth of the import).
Statement insertBoundRows(const Sql& q, const std::vector<const HeldRow*>& rows, long long entryDate) {
  enum Field : long long { Degree, ExamNo, RegNo, Paper, College, EntryDate, Marks, QpCode, kFields };
  const Fragment row = q.fragment(
      "(:degree, :examNo, :regNo, :regNo, :paper, :college, :entryDate, 'C', :marks, :marks, :qpCode)", {},
      {{"degree", Degree},
       {"examNo", ExamNo},
       {"regNo", RegNo},
       {"paper", Paper},
       {"college", College},
       {"entryDate", EntryDate},
       {"marks", Marks},
       {"qpCode", QpCode}});
  Fragment values;
  values.params.reserve(rows.size() * row.params.size());
  for (const HeldRow* r : rows) {
    const std::array<const Value, kFields> fields = {r->degree,  r->examNo, r->regNo, r->paper,
                                                     r->college, entryDate, r->marks, r->qpCode};
    if (!values.sql.empty()) values.sql += ", ";
    values.sql += row.sql;
    for (const Value& field : row.params) values.params.push_back(fields[std::get<long long>(field)]);
  }
  // The slots built in place: a slot copied from a braced list would copy every value once more.
  Slots slots;
  slots.emplace_back("held", Slot::table(tables::kCollegeMarks));
  slots.emplace_back("rows", Slot::sql(std::move(values)));
  return q.render(
      "INSERT INTO {held} (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype, fmarks11,"
      " fmarks12, fqpcode) VALUES {rows}",
      slots);
}

// Many rows in one statement. To a server that takes JSON their values go as one bound JSON array of
// arrays that the server takes apart: a statement of thousands of rows carries two values. Each
// text is read as long text and converted on insertion, as a bound value is, so a value too long for
// its column fails as it would have failed bound. The embedded engine, and a server that takes the
// plain form only, take the values bound.
Statement insertHeldRows(const Sql& q, StatementForm form, const std::vector<const HeldRow*>& rows,
                         long long entryDate) {
  if (!q.dialect().valuesTravelAsJson() || form != StatementForm::Json)
    return insertBoundRows(q, rows, entryDate);
  const std::string text = "varchar(8000)";
  // The dialect's derived table with the one marker of its JSON text, and that text.
  Fragment source{
      q.dialect().jsonRows(
          {{"d", text}, {"e", text}, {"r", text}, {"p", text}, {"c", text}, {"m", "bigint"}, {"q", text}}),
      {Value(heldRowsJson(rows))},
      {}};
  return q.render(
      "INSERT INTO {held} (fdegree, fexamno, fregno, fregcode, fsubcode, fpacket, fentord, fmetype, fmarks11,"
      " fmarks12, fqpcode) SELECT j.d, j.e, j.r, j.r, j.p, j.c, :entryDate, 'C', j.m, j.m, j.q FROM {rows} j",
      {{"held", Slot::table(tables::kCollegeMarks)}, {"rows", Slot::sql(std::move(source))}},
      {{"entryDate", entryDate}});
}

namespace {

enum UpdateField : long long { Marks, Degree, ExamNo, RegNo, Paper, kUpdateFields };

}  // namespace

// Rendered with the field of each marker's value in its place; every row then takes its own values.
HeldMarksUpdates::HeldMarksUpdates(const Sql& q)
    : template_(q.render(
          "UPDATE {held} SET fmarks11 = :marks, fmarks12 = :marks"
          " WHERE fdegree = :degree AND fexamno = :examNo AND fregno = :regNo AND fsubcode = :paper",
          {{"held", Slot::table(tables::kCollegeMarks)}},
          {{"marks", Marks}, {"degree", Degree}, {"examNo", ExamNo}, {"regNo", RegNo}, {"paper", Paper}})) {}

Statement HeldMarksUpdates::of(const HeldRow& r) const {
  const std::array<const Value, kUpdateFields> fields = {r.marks, r.degree, r.examNo, r.regNo, r.paper};
  Statement s = template_;
  for (Value& v : s.params) v = fields[std::get<long long>(v)];
  return s;
}

Statement updateHeldMarks(const Sql& q, const HeldRow& r) { return HeldMarksUpdates(q).of(r); }

// The update as the server joins it: every holding row of a row's degree, examination, register
// number and paper gets that row's marks.
Statement updateHeldRows(const Sql& q, StatementForm form, const std::vector<const HeldRow*>& rows) {
  Slots slots;
  slots.emplace_back("held", Slot::table(tables::kCollegeMarks));
  slots.emplace_back("rows", Slot::sql(updateSource(q, form, rows)));
  return q.render(
      "UPDATE h SET fmarks11 = j.m, fmarks12 = j.m FROM {held} h INNER JOIN {rows}"
      " ON h.fdegree = j.d AND h.fexamno = j.e AND h.fregno = j.r AND h.fsubcode = j.p",
      slots);
}

}  // namespace quorvex
