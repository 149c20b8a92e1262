// Names of the product's tables and of the program's own tables, in one place.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::tables {

// Databases.
inline constexpr std::string_view kExamDb = "EXAM";

// Product tables (the server compares names without regard to case).
inline constexpr std::string_view kControl = "control";
inline constexpr std::string_view kDegree = "degree";
inline constexpr std::string_view kStudent = "student";
inline constexpr std::string_view kSubject = "subject";
inline constexpr std::string_view kTabulate = "TABULATE";
inline constexpr std::string_view kAbsent = "absent";
inline constexpr std::string_view kCredits = "credits";
inline constexpr std::string_view kCovidMapsub = "covid_mapsub";
inline constexpr std::string_view kError = "error";

// Per-examination tables: base name followed by the examination letter ("result" + "B").
inline std::string result(std::string_view letter) { return "result" + std::string(letter); }
inline std::string marks(std::string_view letter) { return "marks" + std::string(letter); }

// The program's own tables.
inline constexpr std::string_view kCollegeMarks = "TABUCOLLDATA";
inline constexpr std::string_view kPercentTable = "tmppromot";
inline constexpr std::string_view kResultTable = "tmppromot2";
inline constexpr std::string_view kIaTable = "TMPTABABS";

}  // namespace quorvex::tables
