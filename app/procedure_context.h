// The procedure interface: what the window, the batch runner and the tests hand a marks procedure.
#pragma once

#include <string>

#include "app/controls.h"
#include "app/operator.h"
#include "app/university_rules.h"
#include "db/connection.h"

namespace quorvex {

// What a marks procedure works with: the connection, the operator, the university code and its
// rules as start-up resolved them (Session::rules), the window's controls and its window-level
// variables.
struct ProcedureContext {
  Connection& db;
  Operator& op;
  const std::string& univCode;
  const UniversityRules& rules;
  const PromoteControls& controls;
  PromoteState& state;
};

}  // namespace quorvex
