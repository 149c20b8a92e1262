// The maintainer's view of the university codes: one line per served code with every rule it gets,
// made from the rules the procedures themselves read, so that the page in doc/ cannot say anything
// the code lists do not. The lists stay the source; this only reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// The three-digit codes some marks procedure serves, in order.
std::vector<std::string> servedCodes();

// One row of the codes table, its cells as written in Markdown.
std::vector<std::string> servedCodeRow(std::string_view code);

// The generated part of doc/university-codes.md: the table of served codes, then the sheet layouts
// with the codes that get each.
std::string universityCodesTables();

// The lines that enclose the generated part of the page; everything outside them is written by hand.
inline constexpr std::string_view kGeneratedBegin =
    "<!-- generated from app/university_rules.cpp: refresh with "
    "`cmake --build build --target university-codes-doc` -->\n";
inline constexpr std::string_view kGeneratedEnd = "<!-- end of the generated part -->\n";

// The page with its generated part made anew; none when the page lacks either enclosing line (or has
// them in the wrong order).
std::optional<std::string> withCurrentTables(std::string_view page);

}  // namespace quorvex
