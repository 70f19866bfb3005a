// Reference-counted objects, the pointer that owns them and the one that only points back.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Vek {

class BackLink;
class VekType;

// An object is born with one reference, which make() adopts, and holds one while it dies. So
// constructors and destructors may hand `this` to code that counts it.
class PtrInterface {
 public:
  class NotifieeConst;

  PtrInterface(PtrInterface const&) = delete;
  PtrInterface& operator=(PtrInterface const&) = delete;

  // The descriptor of the class, and that of the object's own class.
  static VekType* _fwkType();
  virtual VekType* fwkType() const { return _fwkType(); }

  std::uint32_t references() const { return references_; }
  void referencesInc() const { ++references_; }
  void referencesDec() const {
    if (--references_ == 0) const_cast<PtrInterface*>(this)->destroy();
  }

  // Owners override these two switches to pass them on to their reactors.
  bool hasNotificationActive() const { return notificationActive_; }
  virtual void hasNotificationActiveIs(bool on) { notificationActive_ = on; }
  virtual void vekDoZombieReactors(bool on) { vekMarkedForDeletionIs(on); }

  bool vekMarkedForDeletion() const { return markedForDeletion_; }
  void vekMarkedForDeletionIs(bool on) { markedForDeletion_ = on; }

  // Whether the object still serves its owner. One that its owner has let go of, whose owner has
  // gone, or whose owner no longer serves, must change nothing outside itself: its reactors then
  // deliver nothing to it, and the generic interfaces leave undone every write, and every call of
  // a method that is not const, that a client asks of it.
  virtual bool vekInService() const { return !markedForDeletion_; }
  // How an owner lets go of an object that somebody else may still hold: it is marked for deletion
  // and switched off. A class that knows its owner also forgets it here.
  virtual void vekRetire() {
    vekDoZombieReactors(true);
    hasNotificationActiveIs(false);
  }

 protected:
  PtrInterface() = default;
  virtual ~PtrInterface();

  // The last reference has gone, and the object is still whole.
  virtual void zeroReferencesIs(bool) {}

 private:
  friend BackLink;

  void destroy();
  void clearBackLinks();

  mutable BackLink* backLinks_ = nullptr;
  mutable std::uint32_t references_ = 1;
  bool notificationActive_ = false;
  bool markedForDeletion_ = false;
};

template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* object) : object_(object) {
    if (object_) object_->referencesInc();
  }
  Ptr(Ptr const& other) : Ptr(other.object_) {}
  Ptr(Ptr&& other) noexcept : object_(other.release()) {}
  template <class U>
  requires std::convertible_to<U*, T*> Ptr(Ptr<U> const& other) : Ptr(other.get()) {}
  ~Ptr() {
    if (object_) object_->referencesDec();
  }

  // The old object goes last, so whatever its destructor calls already sees the new one.
  Ptr& operator=(Ptr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Take over, and give away, a reference without counting.
  static Ptr adopt(T* object) {
    Ptr pointer;
    pointer.object_ = object;
    return pointer;
  }
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  template <class U>
  bool operator==(Ptr<U> const& other) const {
    return object_ == other.get();
  }
  bool operator==(std::nullptr_t) const { return object_ == nullptr; }

 private:
  T* object_ = nullptr;
};

template <class T, class... Args>
Ptr<T> make(Args&&... args) {
  return Ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Empty when the object is absent or of another type.
template <class T, class U>
Ptr<T> dynamicCast(Ptr<U> const& object) {
  return dynamic_cast<T*>(object.get());
}

// One node of an object's list of the BackPtrs that point at it.
class BackLink {
 public:
  BackLink() = default;
  BackLink(BackLink const&) = delete;
  BackLink& operator=(BackLink const&) = delete;
  ~BackLink() { unlink(); }

  bool linked() const { return self_ != nullptr; }
  void link(PtrInterface const* target) {
    unlink();
    if (!target) return;
    self_ = &target->backLinks_;
    next_ = std::exchange(*self_, this);
    if (next_) next_->self_ = &next_;
  }
  void unlink() {
    if (!self_) return;
    *self_ = next_;
    if (next_) next_->self_ = self_;
    self_ = nullptr;
  }

 private:
  BackLink** self_ = nullptr;
  BackLink* next_ = nullptr;
};

// A pointer that holds no reference and reads as empty once its object has begun to die. Anybody
// may keep an owned object alive, so this is how it points at its owner.
template <class T>
class BackPtr {
 public:
  BackPtr() = default;
  BackPtr(T* object) { *this = object; }
  BackPtr(BackPtr const& other) : BackPtr(other.get()) {}
  BackPtr& operator=(BackPtr const& other) { return *this = other.get(); }
  BackPtr& operator=(T* object) {
    object_ = object;
    link_.link(object);
    return *this;
  }

  T* get() const { return link_.linked() ? object_ : nullptr; }
  Ptr<T> lock() const { return get(); }

 private:
  T* object_ = nullptr;
  BackLink link_;
};

// The answer to vekInService of an object that serves through its owner. Without an owner it serves
// nobody: neither one that a client built without its owner, nor one whose owner is being destroyed
// and has not yet let go of it.
template <class Owner>
bool inServiceUnder(PtrInterface const& object, BackPtr<Owner> const& owner) {
  auto const* const current = owner.get();
  return object.PtrInterface::vekInService() && current && current->vekInService();
}

}  // namespace Vek
