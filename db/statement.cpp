#include "db/statement.h"

#include "db/text.h"

#include <algorithm>

namespace quorvex {

std::string Sql::table(std::string_view database, std::string_view name) const {
  auto known = std::find_if(databases_.begin(), databases_.end(),
                            [&](const std::string& d) { return sameIgnoringCase(d, database); });
  if (known == databases_.end()) databases_.emplace_back(database);
  return dialect_->table(database, name);
}

Statement Sql::statement(std::string sql, std::vector<Value> params) const {
  Statement s;
  s.sql = std::move(sql);
  s.params = std::move(params);
  s.databases = std::move(databases_);
  databases_.clear();
  return s;
}

Statement Sql::selectInto(std::string_view target, std::string_view selectList, std::string_view rest,
                          std::vector<Value> params) const {
  std::string into = dialect_->table(target);
  Statement s = statement(dialect_->selectInto(into, selectList, rest), std::move(params));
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
  if (text.find('?') != std::string::npos) params.emplace_back(std::string(name));
  return statement(std::move(text), std::move(params));
}

Statement Sql::createIndexIfMissing(std::string_view table, std::string_view index,
                                    const std::vector<std::string>& columns) const {
  std::string text = dialect_->createIndexIfMissing(table, index, columns);
  std::vector<Value> params;
  if (text.find('?') != std::string::npos) {
    params.emplace_back(std::string(index));
    params.emplace_back("dbo." + std::string(table));
    params.emplace_back("dbo." + std::string(table));
    for (const std::string& column : columns) params.emplace_back(column);
  }
  return statement(std::move(text), std::move(params));
}

Statement Sql::addColumn(std::string_view table, std::string_view column, ColumnType type) const {
  return statement(dialect_->addColumn(dialect_->table(table), column, type));
}

}  // namespace quorvex
