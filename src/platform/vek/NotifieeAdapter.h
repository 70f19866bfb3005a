// A generic interface or a stream adapter has a base class of its own, so it cannot also be its
// entity's typed watcher. A small notifiee stands in the entity's list for it and passes things on.
#pragma once

#include "platform/vek/Entity.h"

namespace Vek {

// The stand-in. A class derived from it overrides each hook of `Base` to call forward(). Exceptions
// and the entity's end go to the reactor's framework base, past any override.
template <class ReactorType, class Base, class FrameworkBase = PtrInterface::NotifieeConst>
class NotifieeAdapter : public Base {
 public:
  NotifieeAdapter(Ptr<PtrInterface const> const& entity, Ptr<ReactorType> const& reactor)
      : reactor_(reactor.get()) {
    this->isRegisteredNotifieeIs(true);
    Base::notifierIs(entity);
    this->isWeakReferenceIs(true);
  }

  Ptr<ReactorType> vekReactorAdapter() const { return reactor_.lock(); }
  void vekReactorAdapterIs(Ptr<ReactorType> const& reactor) { reactor_ = reactor.get(); }
  PtrInterface::NotifieeConst* vekRawReactor() const override { return reactor_.get(); }

  void hasNotificationActiveIs(bool on) override {
    if (on == this->hasNotificationActive()) return;
    Base::hasNotificationActiveIs(on);
    auto const reactor = vekReactorAdapter();
    if (reactor && !this->vekMarkedForDeletion()) reactor->hasNotificationActiveIs(on);
  }

  void onNotificationException(AttributeId id) override {
    if (auto const reactor = vekReactorAdapter())
      reactor->FrameworkBase::onNotificationException(id);
  }

  void onZeroReferences() override {
    Ptr const alive(this);
    if (auto const reactor = vekReactorAdapter()) reactor->FrameworkBase::onZeroReferences();
    hasNotificationActiveIs(false);
  }

 protected:
  void forward(void (ReactorType::*hook)()) const {
    if (auto const reactor = vekReactorAdapter()) std::invoke(hook, *reactor);
  }

 private:
  bool hearsFirst() const override { return reactor_.get() && reactor_.get()->isStreamAdapter(); }

  BackPtr<ReactorType> reactor_;
};

// The reactor's side: it owns the stand-in, moves and switches it with itself, and never enters an
// entity's list. Its constructor calls notifieeAdapterIs, then notifierIs.
template <class Base>
class AdaptedReactor : public Base {
 public:
  using Base::Base;

  Ptr<PtrInterface::NotifieeConst> const& notifieeAdapter() const { return adapter_; }
  bool listening() const override { return adapter_ && adapter_->listening(); }

  void notifierIs(Ptr<PtrInterface const> const& object) override {
    adapter_->notifierIs(object);
    Base::notifierIs(object);
    this->isRegisteredNotifieeIs(false);
  }

  void hasNotificationActiveIs(bool on) override {
    if (on == this->hasNotificationActive()) return;
    adapter_->hasNotificationActiveIs(on);
    Base::hasNotificationActiveIs(on);
  }

  void vekDoZombieReactors(bool on) override {
    if (on == this->vekMarkedForDeletion()) return;
    adapter_->vekDoZombieReactors(on);
    this->vekMarkedForDeletionIs(on);
  }

 protected:
  // Somebody else may still hold the stand-in.
  ~AdaptedReactor() override {
    if (!adapter_) return;
    adapter_->isRegisteredNotifieeIs(false);
    adapter_->notifierIs(nullptr);
  }

  void notifieeAdapterIs(Ptr<PtrInterface::NotifieeConst> const& adapter) { adapter_ = adapter; }

 private:
  Ptr<PtrInterface::NotifieeConst> adapter_;
};

}  // namespace Vek
