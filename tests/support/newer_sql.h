// What in a statement's text SQL Server 2008 would refuse: the features of later versions, by name
// ("IIF (2012)"). Quoted texts ('..') and names ([..], "..") are left out, so a value or a column
// named like a feature is not taken for one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvex::testing {

std::vector<std::string> newerThanSqlServer2008(std::string_view sql);

// The statements of a --print-sql transcript: each batch's text before its GO, without its values
// line and without the operator's lines ("[information] ...") around it.
std::vector<std::string> transcriptStatements(const std::string& transcript);

}  // namespace quorvex::testing
