// The two desks on the embedded engine: one folder that both desks' programs open.
#include "tests/runlock/desks.h"

namespace quorvex::testing {

std::unique_ptr<Desks> makeDesks(std::string*) { return embeddedDesks(); }

}  // namespace quorvex::testing
