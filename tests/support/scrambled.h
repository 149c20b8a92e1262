// The stored form of a password in Quorvex.INI, as the product writes it: every character moved up
// by the value's length.
#pragma once

#include <string>

namespace quorvex::testing {

inline std::string scrambled(const std::string& plain) {
  std::string s;
  for (char c : plain) s += static_cast<char>(c + static_cast<int>(plain.size()));
  return s;
}

}  // namespace quorvex::testing
