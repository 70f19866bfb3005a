// Where a library announces its model. A process that wants to look into its agents switches this
// on before it loads them; they register once, while they are loaded, or never.
#pragma once

#include "platform/vek/introspection/VekType.h"

namespace Vek {

class IntrospectionReactor : public PtrInterface {
 public:
  struct Announcement {
    enum class Kind { nameSpace, type, definedAttr, builtAttr };

    Kind kind;
    Name name;
    // The scopes that were open, outermost first.
    std::vector<Name> scopes;
    // Empty for a namespace and for a type.
    Ptr<VekAttr const> attr = nullptr;
  };

  static Ptr<IntrospectionReactor> global();

  bool active() const { return active_; }
  void activeIs(bool on) { active_ = on; }

  // Everything that has been registered, in order.
  std::vector<Announcement> const& announcements() const { return announcements_; }

  // Each opens a scope.
  void handleNameSpace(char const* name);
  void handleType(VekType const* type, VekType const* base);
  void handleScopeExit();

  // Makes an entry, which replaces one of the same name, and appends it to its owner.
  Ptr<VekAttr> defNoninstantiatingAttr(VekType* owner, Name const& name, VekType* type,
                                       VekType* keyType, VekAttr::AttrFlags const& flags,
                                       VekAttr::VekAttrIntrospectionFlags introspection,
                                       AttributeId id);

  // Announces an entry that the caller has built, and opens its context.
  void handleAttr(Ptr<VekAttr> const& attr);
  void handleAttrContextExit() { handleScopeExit(); }

 private:
  void open(Announcement announcement);

  bool active_ = false;
  std::vector<Name> scopes_;
  std::vector<Announcement> announcements_;
};

}  // namespace Vek
