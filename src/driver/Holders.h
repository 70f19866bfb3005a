// The driver's collections of what it holds without watching it.
#pragma once

#include "platform/vek/Reactor.h"

namespace Bayward {

template <class T>
class Holder : public Vek::PtrInterface {
 public:
  Vek::Ptr<T> held() const { return held_; }
  void heldIs(Vek::Ptr<T> const& object) { held_ = object; }
  Vek::Name fwkKey() const { return held_ ? held_->name() : Vek::Name(); }

 protected:
  Vek::Ptr<T> held_;
};

// The holder of a state machine that the driver owns. An iterator may keep a holder after it has
// left its collection, so the machine is retired both then and when the holder goes.
template <class Sm>
class MachineHolder : public Holder<Sm> {
 public:
  template <class... Args>
  Vek::Ptr<Sm> machineIs(Vek::Factory<Sm> factory, Args const&... args) {
    return Vek::reuseOrReplaceChild(this->held_, factory, args...);
  }
  void machineRetire() const {
    if (this->held_) this->held_->vekRetire();
  }

 protected:
  ~MachineHolder() override { machineRetire(); }
};

// Objects under their own names, each in a holder.
template <class T, class Order, class H = Holder<T>>
class HolderMap : protected Vek::NameMap<H, Order> {
  using Map = Vek::NameMap<H, Order>;

 public:
  using Map::begin, Map::end, Map::find, Map::empty, Map::size, Map::version;
  using typename Map::IteratorConst;

  Vek::Ptr<T> entity(Vek::Name const& name) const { return heldBy(Map::operator()(name)); }

 protected:
  static Vek::Ptr<T> heldBy(Vek::Ptr<H> const& holder) { return holder ? holder->held() : nullptr; }
};

// Entities in the order of their names. It is filled and emptied like a Vek::ReactorMap.
template <class T>
class OrderedEntities : public HolderMap<T, std::less<Vek::Name>> {
 public:
  Vek::Ptr<Holder<T>> create(Vek::PtrInterface const&, Vek::Ptr<T> const& entity) {
    auto holder = Vek::make<Holder<T>>();
    holder->heldIs(entity);
    this->insert(entity->name(), holder);
    return holder;
  }
  void attach(Vek::PtrInterface const& owner, Vek::Ptr<T> const& entity) {
    if (auto const holder = (*this)(entity->name())) return holder->heldIs(entity);
    create(owner, entity);
  }
  Vek::Ptr<T> detach(Vek::Name const& name) { return this->heldBy(this->erase(name)); }
  void detachAll() { this->clear(); }
};

// State machines that the driver owns. One that is removed reacts to nothing any more.
template <class Sm>
class OwnedMachines : public HolderMap<Sm, Vek::ByHash, MachineHolder<Sm>> {
 public:
  // A new machine, in the place of any that has its name.
  template <class... Args>
  Vek::Ptr<Sm> create(Vek::Factory<Sm> factory, Args const&... args) {
    auto const holder = Vek::make<MachineHolder<Sm>>();
    auto machine = holder->machineIs(factory, args...);
    remove(holder->fwkKey());
    this->insert(holder->fwkKey(), holder);
    return machine;
  }

  Vek::Ptr<Sm> remove(Vek::Name const& name) {
    auto const holder = this->erase(name);
    if (!holder) return nullptr;
    holder->machineRetire();
    return holder->held();
  }

  void removeAll() {
    for (auto holder = this->begin(); holder; ++holder) remove(holder.key());
  }
};

}  // namespace Bayward
