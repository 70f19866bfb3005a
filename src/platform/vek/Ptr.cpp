#include "platform/vek/Ptr.h"

namespace Vek {

PtrInterface::~PtrInterface() { clearBackLinks(); }

void PtrInterface::destroy() {
  references_ = 1;
  zeroReferencesIs(true);
  if (references_ > 1) {  // A watcher has taken a new reference.
    --references_;
    return;
  }
  clearBackLinks();
  delete this;
}

void PtrInterface::clearBackLinks() {
  while (backLinks_) backLinks_->unlink();
}

}  // namespace Vek
