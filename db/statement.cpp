/*
 * Turns a statement text with {name} slots and :name markers into one dialect's SQL, with its
 * values in marker order. render() and fragment() both go through renderText, which reads the text
 * once from left to right while renderAt hands each position to the step that consumes it and
 * returns where to go on. The steps share one Rendering, which gathers the output and ticks off
 * the slots and parameters used. A select-into is noticed when its target slot is placed but
 * rewritten only at the end, once its rest is known. The remaining builders wrap text the dialect
 * wrote and bind values to it.
 */
#include "db/statement.h"

#include "db/text.h"

#include <algorithm>

namespace quorvex {

namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A digit may continue a name but not begin one, so the colon in 12:30 is copied as plain text and
// not read as a marker.
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// The end of the quoted part that begins at `at` ('..' or ".." with the quote doubled inside, or
// [..] with ] doubled), just past its closing quote; npos when it is not closed.
size_t endOfQuoted(std::string_view text, size_t at) {
  const char close = text[at] == '[' ? ']' : text[at];
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != close) continue;
    if (i + 1 < text.size() && text[i + 1] == close) {
      ++i;  // a doubled quote stands for itself
      continue;
    }
    // For 'it''s' beginning at 0, the pair at 3 and 4 is skipped, the quote at 6 closes, and the
    // result is 7.
    return i + 1;
  }
  return std::string_view::npos;
}

// The name that begins at `at`: letters, digits and _.
std::string_view nameAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && isNameChar(text[end])) ++end;
  return text.substr(at, end - at);
}

bool opensQuoted(char c) { return c == '\'' || c == '"' || c == '['; }

// Callers count on this not returning: after a failed check they would otherwise go on with an end
// iterator or an npos position.
[[noreturn]] void refuse(const std::string& what, std::string_view text) {
  throw StatementTextError(what + " in: " + std::string(text));
}

// True when `text` holds a ? outside quotes.
bool holdsMarker(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (opensQuoted(text[i])) {
      size_t end = endOfQuoted(text, i);
      if (end == std::string_view::npos) return false;
      i = end - 1;
    } else if (text[i] == '?') {
      return true;
    }
  }
  return false;
}

// Names are compared without regard to case, so a database written in two spellings is listed
// once, in the spelling met first.
void recordDatabase(std::vector<std::string>* databases, std::string_view database) {
  auto known = std::find_if(databases->begin(), databases->end(),
                            [&](const std::string& d) { return sameIgnoringCase(d, database); });
  if (known == databases->end()) databases->emplace_back(database);
}

// True when `text`, leading blanks aside, begins with the word SELECT.
bool beginsWithSelect(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  // The size test comes first so that text[6] exists. SELECTED fails on its seventh character, and
  // so does a bare SELECT with nothing after it.
  return text.size() > 6 && sameIgnoringCase(text.substr(0, 6), "SELECT") && !isNameChar(text[6]);
}

// True when `out` ends with the word INTO and one blank.
bool endsWithInto(std::string_view out) {
  // The character before INTO must not belong to a name, and the size test keeps the index from
  // going below zero. Two blanks or a line break after INTO do not match, and the table is then
  // placed as an ordinary one.
  return out.size() >= 5 && sameIgnoringCase(out.substr(out.size() - 5), "INTO ") &&
         (out.size() == 5 || !isNameChar(out[out.size() - 6]));
}

}  // namespace

Slot Slot::table(std::string_view name) {
  Slot s;
  s.kind_ = Kind::DefaultTable;
  s.name_ = std::string(name);
  return s;
}

// Whether `database` is the default one is decided only at rendering, because a slot knows no
// connection.
Slot Slot::table(std::string_view database, std::string_view name) {
  Slot s;
  s.kind_ = Kind::OtherTable;
  s.database_ = std::string(database);
  s.name_ = std::string(name);
  return s;
}

Slot Slot::name(std::string_view identifier) {
  Slot s;
  s.kind_ = Kind::Name;
  s.name_ = std::string(identifier);
  return s;
}

Slot Slot::sql(std::string text) {
  // Such a ? would arrive without a value, and every value after it would be bound one marker too
  // early.
  if (holdsMarker(text)) refuse("A ? in a slot's SQL (bind the value through a :name or a Fragment)", text);
  Slot s;
  s.kind_ = Kind::Text;
  s.fragment_.sql = std::move(text);
  return s;
}

// Markers are allowed here, since the fragment brings their values along; placeSlot adds text and
// values together.
Slot Slot::sql(Fragment fragment) {
  Slot s;
  s.kind_ = Kind::Text;
  s.fragment_ = std::move(fragment);
  return s;
}

std::string Sql::tableText(const Slot& slot) const {
  if (slot.kind_ == Slot::Kind::DefaultTable) return dialect_->table(slot.name_);
  return dialect_->tableOf(slot.database_, slot.name_, defaultDatabase_);
}

// One text's rendering under way: the output so far, the slots and values it used, and where a
// select-into's list ends and its rest begins.
struct Sql::Rendering {
  Rendering(std::string_view text, const Slots& slots, const Params& params, bool select)
      : text(text), slots(slots), params(params), select(select),
        slotUsed(slots.size()), paramUsed(params.size()) {}

  // This view and the two references point into renderText's arguments, so a Rendering must not
  // outlive that call.
  std::string_view text;
  const Slots& slots;
  const Params& params;
  const bool select;  // a select-into may be rendered
  Fragment out;
  // Parallel to slots and params: the entry at k tells whether item k was used.
  std::vector<bool> slotUsed, paramUsed;
  int depth = 0;  // of parentheses, at the point reached
  // Offsets into out.sql, both npos until a select-into's target is placed; listEnd also serves as
  // the sign that one was found.
  size_t listEnd = std::string::npos, restStart = std::string::npos;
  std::string target;
};

Fragment Sql::renderText(std::string_view text, const Slots& slots, const Params& params,
                         Statement* selectInto) const {
  Rendering r(text, slots, params, selectInto != nullptr && beginsWithSelect(text));
  // Each step returns a position past the one it was given, so the loop always ends.
  for (size_t i = 0; i < text.size();) i = renderAt(r, i);
  refuseUnused(r);
  // listEnd is set only when r.select holds, which requires a non-null selectInto, so the pointer
  // can be used here.
  if (r.listEnd != std::string::npos) {
    rewriteSelectInto(r);
    selectInto->intoTable = r.target;
  }
  return std::move(r.out);
}

size_t Sql::renderAt(Rendering& r, size_t at) const {
  const char c = r.text[at];
  // Quotes are tested first, so that a ?, brace, colon or parenthesis inside them is never acted
  // on.
  if (opensQuoted(c)) return copyQuoted(r, at);
  if (c == '?') refuse("A ? written in a statement text (name the value :name)", r.text);
  if (c == '{') return renderSlot(r, at);
  if (c == ':' && at + 1 < r.text.size() && isNameStart(r.text[at + 1])) return bindParameter(r, at);
  // Only parentheses written in the text itself are counted; a slot's SQL is appended whole and
  // does not pass through here.
  if (c == '(') ++r.depth;
  if (c == ')') --r.depth;
  r.out.sql += c;
  return at + 1;
}

size_t Sql::copyQuoted(Rendering& r, size_t at) {
  const size_t end = endOfQuoted(r.text, at);
  if (end == std::string_view::npos) refuse("An unclosed quote", r.text);
  r.out.sql.append(r.text.substr(at, end - at));
  return end;
}

size_t Sql::renderSlot(Rendering& r, size_t at) const {
  const std::string_view text = r.text;
  const std::string_view name =
      isNameStart(at + 1 < text.size() ? text[at + 1] : ' ') ? nameAt(text, at + 1) : "";
  // The size test precedes the read of the closing brace, so a text that ends inside a slot is
  // refused and not read past its end.
  if (name.empty() || at + 1 + name.size() >= text.size() || text[at + 1 + name.size()] != '}')
    refuse("A { that opens no {name} slot", text);
  // The first entry of that name wins; a second one given under the same name stays unused and is
  // refused at the end.
  auto it = std::find_if(r.slots.begin(), r.slots.end(), [&](const auto& s) { return s.first == name; });
  if (it == r.slots.end()) refuse("The slot {" + std::string(name) + "} is not given", text);
  r.slotUsed[static_cast<size_t>(it - r.slots.begin())] = true;
  placeSlot(r, it->second);
  return at + name.size() + 2;
}

void Sql::placeSlot(Rendering& r, const Slot& slot) const {
  // The table just after SELECT <list> INTO, outside parentheses, is a select-into's new table.
  const bool intoTarget =
      r.select && r.depth == 0 && r.listEnd == std::string::npos && endsWithInto(r.out.sql);
  // The test goes by kind alone: even a two-name table slot that names the default database is
  // refused as a target.
  if (intoTarget && slot.kind_ != Slot::Kind::DefaultTable)
    refuse("The table a select-into creates must be a table of the default database", r.text);
  switch (slot.kind_) {
    case Slot::Kind::DefaultTable:
    case Slot::Kind::OtherTable: placeTable(r, slot, intoTarget); break;
    case Slot::Kind::Name: r.out.sql += dialect_->quote(slot.name_); break;
    case Slot::Kind::Text:
      r.out.sql += slot.fragment_.sql;
      // The values are added at the moment their markers enter the text, which keeps both in the
      // same order.
      r.out.params.insert(r.out.params.end(), slot.fragment_.params.begin(), slot.fragment_.params.end());
      // joined() records whatever its parts list, without knowing a default database, so the
      // default one is filtered out here.
      for (const std::string& db : slot.fragment_.databases) {
        if (!sameIgnoringCase(db, defaultDatabase_)) recordDatabase(&r.out.databases, db);
      }
      break;
  }
}

void Sql::placeTable(Rendering& r, const Slot& slot, bool intoTarget) const {
  if (slot.kind_ == Slot::Kind::OtherTable && !sameIgnoringCase(slot.database_, defaultDatabase_))
    recordDatabase(&r.out.databases, slot.database_);
  if (!intoTarget) {
    r.out.sql += tableText(slot);
    return;
  }
  // With "SELECT a INTO " written so far, 14 characters, listEnd becomes 9 and the text before it
  // is "SELECT a ".
  r.listEnd = r.out.sql.size() - 5;  // before "INTO "
  r.target = tableText(slot);
  r.out.sql += r.target;
  r.restStart = r.out.sql.size();
}

size_t Sql::bindParameter(Rendering& r, size_t at) {
  const std::string_view name = nameAt(r.text, at + 1);
  auto it = std::find_if(r.params.begin(), r.params.end(), [&](const auto& p) { return p.first == name; });
  if (it == r.params.end()) refuse("The parameter :" + std::string(name) + " is not given", r.text);
  // The iterator's distance from the start is the parameter's index in paramUsed.
  r.paramUsed[static_cast<size_t>(it - r.params.begin())] = true;
  r.out.sql += '?';
  r.out.params.push_back(it->second);
  return at + 1 + name.size();
}

void Sql::refuseUnused(const Rendering& r) {
  for (size_t k = 0; k < r.slots.size(); ++k) {
    if (!r.slotUsed[k])
      refuse("The slot {" + std::string(r.slots[k].first) + "} is given but not used", r.text);
  }
  for (size_t k = 0; k < r.params.size(); ++k) {
    if (!r.paramUsed[k])
      refuse("The parameter :" + std::string(r.params[k].first) + " is given but not used", r.text);
  }
}

// SELECT <list> INTO <target> <rest>, as the dialect writes it.
void Sql::rewriteSelectInto(Rendering& r) const {
  // Only the text is replaced. The values stay in the order read, the list's before the rest's, so
  // the dialect's form must keep the list ahead of the rest.
  const std::string_view sql = r.out.sql;
  // beginsWithSelect has already found the word, so the search cannot fail here; 6 is the length
  // of SELECT.
  const size_t listStart = sql.find_first_not_of(" \t\r\n") + 6;
  const std::string list = trimmed(sql.substr(listStart, r.listEnd - listStart), " ");
  std::string rest = std::string(sql.substr(r.restStart));
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  r.out.sql = dialect_->selectInto(r.target, list, rest);
}

Statement Sql::render(std::string_view text, const Slots& slots, const Params& params) const {
  Statement s;
  Fragment f = renderText(text, slots, params, &s);
  s.sql = std::move(f.sql);
  s.params = std::move(f.params);
  s.databases = std::move(f.databases);
  return s;
}

Fragment Sql::fragment(std::string_view text, const Slots& slots, const Params& params) const {
  // Without a statement to receive the created table's name, an INTO is left as written.
  return renderText(text, slots, params, nullptr);
}

Fragment Sql::joined(const std::vector<Fragment>& parts, std::string_view separator) {
  Fragment all;
  for (const Fragment& part : parts) {
    // Comparing addresses singles out the first part even when parts are alike: "a = ?" and "b =
    // ?" with " OR " give "a = ? OR b = ?". An empty list gives an empty fragment. The separator
    // must hold no ?, as no value is added for it.
    if (&part != &parts.front()) all.sql += separator;
    all.sql += part.sql;
    all.params.insert(all.params.end(), part.params.begin(), part.params.end());
    for (const std::string& db : part.databases) recordDatabase(&all.databases, db);
  }
  return all;
}

// Nothing is checked here: the caller must give as many values as the text has markers, in their
// order.
Statement Sql::statement(std::string sql, std::vector<Value> params) const {
  Statement s;
  s.sql = std::move(sql);
  s.params = std::move(params);
  return s;
}

Statement Sql::selectInto(std::string_view target, std::string_view selectList, std::string_view rest,
                          std::vector<Value> params) const {
  std::string into = dialect_->table(target);
  Statement s = statement(dialect_->selectInto(into, selectList, rest), std::move(params));
  // The same string that went into the SQL, so the created table is named exactly as the text
  // writes it.
  s.intoTable = into;
  return s;
}

Statement Sql::dropIfExists(std::string_view name) const {
  std::string text = dialect_->dropIfExists(name);
  // SQL Server's form asks the catalogue for the name as a bound value.
  std::vector<Value> params;
  if (text.find('?') != std::string::npos) params.emplace_back(std::string(name));
  return statement(std::move(text), std::move(params));
}

Statement Sql::createIfMissing(std::string_view name, std::string_view columns) const {
  std::string text = dialect_->createIfMissing(name, columns);
  std::vector<Value> params;
  // As in dropIfExists, the name is bound only if the dialect's text asks for it; a surplus value
  // would have no marker.
  if (text.find('?') != std::string::npos) params.emplace_back(std::string(name));
  return statement(std::move(text), std::move(params));
}

Statement Sql::createIndexIfMissing(std::string_view table, std::string_view index,
                                    const std::vector<std::string>& columns) const {
  std::string text = dialect_->createIndexIfMissing(table, index, columns);
  std::vector<Value> params;
  // The order must match the dialect's markers: the index, the table twice, then one value for
  // each column. Index i on table t with columns a and b binds i, dbo.t, dbo.t, a, b.
  if (text.find('?') != std::string::npos) {
    params.emplace_back(std::string(index));
    params.emplace_back("dbo." + std::string(table));
    params.emplace_back("dbo." + std::string(table));
    for (const std::string& column : columns) params.emplace_back(column);
  }
  return statement(std::move(text), std::move(params));
}

Statement Sql::addColumn(std::string_view table, std::string_view column, ColumnType type) const {
  // The table is passed already written in the dialect's form, while the column goes in as its
  // bare name.
  return statement(dialect_->addColumn(dialect_->table(table), column, type));
}

}  // namespace quorvex
