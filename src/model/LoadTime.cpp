// Everything that happens when the library is loaded. It is in one file because only there is the
// order of static initialisation fixed.
#include "agent/LogCatalogue.h"

namespace Bayward {

LogCatalogue const logCatalogue;
FpgaLogMessages const fpgaLogMessages;

}  // namespace Bayward
