// Makes the model known to the framework's introspection. Each function does so at most once, at
// its first call while introspection is active, and neither catches nor reports anything.
#pragma once

namespace Bayward {

void vekInitBayward();
void vekInitUpgradableFpgaSm();

}  // namespace Bayward
