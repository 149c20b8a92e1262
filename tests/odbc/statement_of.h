// A statement from its text and values, for the tests of the engines that take statements whole.
#pragma once

#include <string>
#include <vector>

#include "db/statement.h"

namespace quorvex::testing {

inline Statement statement(std::string sql, std::vector<Value> params = {}) {
  Statement s;
  s.sql = std::move(sql);
  s.params = std::move(params);
  return s;
}

}  // namespace quorvex::testing
