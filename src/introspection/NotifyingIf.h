// The generic interface of an entity whose changes a client can follow without knowing its class:
// each typed notification becomes a notice by attribute id, at once or through an activity.
#pragma once

#include <algorithm>
#include <span>

#include "platform/vek/NotifieeAdapter.h"
#include "platform/vek/introspection/ObjectIf.h"

namespace Bayward {

template <class T>
class NotifyingIf : public Vek::AdaptedReactor<Vek::GenericIfEntity> {
 public:
  // The hooks that it inherits report their attribute's id through onChange.
  class GenericIf_Adapter_ final : public Vek::NotifieeAdapter<NotifyingIf, typename T::Notifiee> {
   public:
    using GenericIf_Adapter_::NotifieeAdapter::NotifieeAdapter;

    static Vek::Ptr<GenericIf_Adapter_> GenericIf_Adapter_Is(
        Vek::Ptr<Vek::PtrInterface const> const& object, Vek::Ptr<NotifyingIf> const& genericIf) {
      return Vek::make<GenericIf_Adapter_>(object, genericIf);
    }

    void onChange(Vek::AttributeId id) override {
      auto const genericIf = this->vekReactorAdapter();
      if (genericIf && genericIf->isHooked(id)) genericIf->deferOrNotify(id);
    }
  };

  void notifierIs(Vek::Ptr<PtrInterface const> const& object) override {
    GenericIfEntity::objIs(object);
    AdaptedReactor::notifierIs(obj());
  }
  void objIs(Vek::Ptr<PtrInterface const> const& object) override { notifierIs(object); }

  void handleNotification(Vek::ActivityConfig* activity) override {
    auto const id = pendingAttribute();
    pendingAttributeIs(Vek::noAttribute);
    if (isHooked(id)) return deferOrNotify(id);

    bool const everything = id == Vek::severalAttributes || id == Vek::allAttributes;
    handleDefault(activity, id, !everything);
    if (!everything) return;
    // A notice that the client fails to handle must not lose those after it.
    for (auto const each : hooked_) {
      redispatch(actsm());
      Vek::runHook(*this, each, [&] { deferOrNotify(each); });
    }
  }

 protected:
  // `hooked`: the ids of the attributes that have a hook, in ascending order.
  NotifyingIf(Vek::ObjectType const& type, PtrInterface* object, bool isConst,
              std::span<Vek::AttributeId const> hooked)
      : AdaptedReactor(type, object, isConst), hooked_(hooked) {
    notifieeAdapterIs(GenericIf_Adapter_::GenericIf_Adapter_Is(obj(), this));
    AdaptedReactor::notifierIs(obj());
  }

 private:
  bool isHooked(Vek::AttributeId id) const { return std::ranges::binary_search(hooked_, id); }
  void deferOrNotify(Vek::AttributeId id) {
    if (!vekOnAttribute(id)) onAttribute(id);
  }

  std::span<Vek::AttributeId const> hooked_;
};

}  // namespace Bayward
