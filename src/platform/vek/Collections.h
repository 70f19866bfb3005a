// Collections of counted objects, keyed by name. Handlers change a collection while others walk
// it, so an iterator holds its member and finds its place again whenever the version has moved.
#pragma once

#include <iterator>
#include <map>

#include "platform/vek/Ptr.h"
#include "platform/vek/String.h"

namespace Vek {

template <class Element, class Order>
class NameMap {
  using Tree = std::map<Name, Ptr<Element>, Order>;

 public:
  // Must not outlive its collection.
  class IteratorConst {
   public:
    IteratorConst() = default;

    explicit operator bool() const { return element_ != nullptr; }
    bool operator==(std::default_sentinel_t) const { return !element_; }
    Ptr<Element> const& operator*() const { return element_; }
    Name const& key() const { return key_; }
    // It stands for its key, so whatever removes a member by name removes one by iterator too.
    operator Name const&() const { return key_; }

    IteratorConst& operator++() {
      // Let go first: the destructor of a removed member may remove the next one too.
      if (!std::exchange(element_, nullptr)) return *this;
      moveTo(version_ == map_->version_ ? std::next(position_) : map_->tree_.upper_bound(key_));
      return *this;
    }

   private:
    friend NameMap;

    IteratorConst(NameMap const& map, typename Tree::const_iterator position) : map_(&map) {
      moveTo(position);
    }

    void moveTo(typename Tree::const_iterator position) {
      bool const atEnd = position == map_->tree_.end();
      position_ = position;
      version_ = map_->version_;
      key_ = atEnd ? Name() : position->first;
      element_ = atEnd ? nullptr : position->second;
    }

    NameMap const* map_ = nullptr;
    typename Tree::const_iterator position_;
    std::uint32_t version_ = 0;
    Name key_;
    Ptr<Element> element_;
  };

  NameMap() = default;
  NameMap(NameMap const&) = delete;
  NameMap& operator=(NameMap const&) = delete;

  std::uint32_t size() const { return static_cast<std::uint32_t>(tree_.size()); }
  bool empty() const { return tree_.empty(); }
  std::uint32_t version() const { return version_; }

  // The member under `key`, or empty.
  Ptr<Element> operator()(Name const& key) const {
    auto const found = tree_.find(key);
    return found == tree_.end() ? nullptr : found->second;
  }

  IteratorConst begin() const { return {*this, tree_.begin()}; }
  std::default_sentinel_t end() const { return {}; }
  IteratorConst find(Name const& key) const { return {*this, tree_.find(key)}; }

  // Adds or replaces a member, which must not be empty. False when it was there already.
  bool insert(Name const& key, Ptr<Element> const& element) {
    auto& slot = tree_[key];
    if (slot == element) return false;
    ++version_;
    slot = element;
    return true;
  }
  bool insert(Ptr<Element> const& element) { return insert(element->name(), element); }

  // Returns the member that was removed, if any.
  Ptr<Element> erase(Name const& key) {
    auto node = tree_.extract(key);
    if (!node) return nullptr;
    ++version_;
    return std::move(node.mapped());
  }

  void clear() {
    for (auto member = begin(); member; ++member) erase(member.key());
  }

 private:
  Tree tree_;
  std::uint32_t version_ = 0;
};

// An order without meaning, which is cheap to compare and does not change as the map grows.
struct ByHash {
  bool operator()(Name const& a, Name const& b) const {
    return a.hash() != b.hash() ? a.hash() < b.hash() : a < b;
  }
};

template <class Element>
using HashMap = NameMap<Element, ByHash>;

template <class Element>
using RbTreeMap = NameMap<Element, std::less<Name>>;

}  // namespace Vek
