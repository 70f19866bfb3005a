// What an entity whose class has no stream adapter answers to the attribute log.
#include "platform/vek/attrlog/StreamAdapter.h"

namespace Vek {

using Adapter = Ptr<Entity::VekNboAttrLogSa>;

Adapter Entity::vekNboAttrLogSa(Ptr<NboAttrLog::Out const> const&) const { return nullptr; }
Adapter Entity::vekNboAttrLogSa(Ptr<NboAttrLog::Out const> const&) { return nullptr; }
Adapter Entity::vekNboAttrLogSaForMsgChannel(Adapter const&) const { return nullptr; }
Adapter Entity::vekNboAttrLogSaDel(Ptr<NboAttrLog::Out> const&) { return nullptr; }

Adapter Entity::vekNboAttrLogSaIs(NotifieeConst::Vek_BitSet, std::uint32_t,
                                  Ptr<NboAttrLog::Out> const&, PtrInterface*) {
  throwInternalException(format("'%s' has no attribute-log interface", fullName()));
}

}  // namespace Vek
