// The import's counters, all from 0, and the summary the operator is shown at the end.
#pragma once

#include <string>

namespace quorvex {

struct ImportCounts {
  long long processed = 0, inserted = 0, updated = 0, rejected = 0;

  // "Importing Completed!!" and the counts, lines ended by CR LF, then the error file's path.
  std::string summary(const std::string& errorPath) const {
    return "Importing Completed!!\r\nTotal Records : " + std::to_string(processed) +
           ", Total Imported : " + std::to_string(inserted) + "\r\nUpdated : " + std::to_string(updated) +
           ", Error Count : " + std::to_string(rejected) + "\r\nError file saved in " + errorPath;
  }
};

}  // namespace quorvex
