// The sample data set of the demonstration and the bench: EXAM, a previous and a current examination
// database, the eleven earlier databases of code 018 and a college marks workbook, all made
// deterministically from one seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/status.h"
#include "sample/schema.h"

namespace quorvex::sample {

class SampleTarget;

struct SampleOptions {
  std::string folder;    // where the <NAME>.sqlite files and the workbook go (made when missing)
  std::string workbook;  // the college workbook; empty: <folder>/college-marks.xlsx for the
                         // embedded engine, none on a server
  std::string univCode;  // written into EXAM's control.funivcode
  int students = 200;    // students of the demonstration degree BSC; BCOM gets a tenth of that
  std::uint32_t seed = 1;
  // Rows of the college workbook: 0 for one row per BSC student (at most five papers each when the
  // sample is small); otherwise exactly that many valid rows, besides the few bad ones.
  int workbookRows = 0;
  bool replace = false;  // replace the databases of an earlier sample instead of refusing
  // EXAM holds the previous and current examinations too (no PREV, no CURR): the layout for a server
  // that refuses a select-into from another database; runs then take --prev EXAM --curr EXAM.
  bool merged = false;
  SchemaOptions schema;
};

// Names the sample uses, for the summary and the suggested command lines.
inline constexpr const char* kPrevDb = "PREV";
inline constexpr const char* kCurrDb = "CURR";
inline constexpr const char* kWorkbookFile = "college-marks.xlsx";
inline constexpr const char* kDemoDegree = "BSC";
inline constexpr const char* kCurrentExam = "B";

struct TableCount {
  std::string database;
  std::string table;
  long long rows = 0;
};

struct SampleSummary {
  std::vector<TableCount> tables;  // every table written to, in writing order
  long long workbookRows = 0;      // data rows of the workbook, bad ones included
  long long workbookBadRows = 0;
  std::string firstRegno, lastRegno;  // register range of the demonstration degree's students
};

// Writes the whole sample into the embedded engine's files in options.folder. Fails on the first
// database or file that cannot be written.
Status generateSample(const SampleOptions& options, SampleSummary* summary);
// The same rows into another target (a server); the workbook only when options.workbook names it.
// Refuses, before writing anything, a database that holds tables unless options.replace.
Status generateSample(const SampleOptions& options, SampleTarget& target, SampleSummary* summary);

// The databases the sample writes, in writing order.
std::vector<std::string> sampleDatabases(const SampleOptions& options);

// The register number of the index-th (0-based) student of a degree whose register numbers carry
// `letters` ("BS"): eight characters, batch year, letters, serial ("20BS0001"). Serials run to 9999
// per batch, so larger sets continue in the next batch year ("21BS0001").
std::string registerNumber(const std::string& letters, int index);

}  // namespace quorvex::sample
