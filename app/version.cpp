/*
 * Supplies the version text from two build-time macros; the commit part is left out when the
 * commit string is empty.
 */
#include "app/version.h"

#include "build_commit.h"
#include "version_number.h"

namespace quorvex {

std::string versionNumber() { return PROMOTE_VERSION; }

std::string buildCommit() { return PROMOTE_BUILD_COMMIT; }

std::string versionLine(const std::string& program) {
  std::string line = program + " " + versionNumber();
  if (!buildCommit().empty()) line += " (commit " + buildCommit() + ")";
  return line;
}

}  // namespace quorvex
