#include "model/Registration.h"

#include <optional>

#include "agent/ConfigReactor.h"
#include "agent/HardResetCount.h"
#include "agent/Root.h"
#include "agent/ZorlanCardSsoSm.h"
#include "driver/CardPipePowerCycleLogSm.h"
#include "driver/PcieCardDriver.h"
#include "driver/SupePciePortResetter.h"
#include "fpga/UpgradableFpgaSm.h"
#include "model/Model.h"
#include "platform/vek/introspection/IntrospectionReactor.h"
#include "platform/vek/introspection/ValueIf.h"

namespace Bayward {
namespace {

class Registration {
 public:
  // Empty unless it falls to this call to register. Descriptors that the registration asks for
  // call it again, and must find the flag set before they reach the reactor.
  static std::optional<Registration> begin(bool& entered) {
    if (entered) return std::nullopt;
    Registration registration;
    if (!registration.reactor_->active()) return std::nullopt;
    entered = true;
    return registration;
  }

  template <class... Classes>
  void defineNameSpace() {
    reactor_->handleNameSpace("Bayward");
    (defineClass(*Classes::_fwkType(), sizeof(Classes), descriptionOf<Classes>()), ...);
    reactor_->handleScopeExit();
  }

 private:
  void defineClass(Vek::VekType& type, std::size_t size, Description const& description) {
    reactor_->handleType(&type, type.base());
    type.sizeIs(size);
    if (type.isA(Vek::Entity::_fwkType())) type.isEntityIs(true);
    type.hasGenericIfSupportIs(true);
    for (auto const& argument : description.constructorArguments()) {
      type.constructorArgNameQEnq(argument.name);
      type.constructorArgTypeQEnq(argument.typeName);
    }
    if (type.base()) {
      for (auto const& attr : type.base()->attributeQ()) announce(type, attr->copyFor(type));
    }
    for (auto const& row : description.rows()) defineRow(type, row);
    reactor_->handleScopeExit();
  }

  void defineRow(Vek::VekType& owner, Row const& row) {
    if (!row.enumerators.empty()) return defineEnumeration(*row.type(), row);
    if (isCollection(row) || !row.parameters.empty()) return announce(owner, build(owner, row));
    definePlain(owner, row.id, row.name, row);
  }

  void defineEnumeration(Vek::VekType& type, Row const& row) {
    reactor_->handleType(&type, nullptr);
    type.sizeIs(sizeof(Vek::Enumerator::value));
    type.isValueIs(true);
    type.isEnumTypeIs(true);
    type.hasGenericIfSupportIs(true);
    for (auto const& enumerator : row.enumerators) {
      definePlain(type, static_cast<Vek::AttributeId>(enumerator.value), enumerator.name, row);
    }
    type.valAttrIs(type.attrNode().attr(Vek::valueAttributeName));
    reactor_->handleScopeExit();
  }

  void definePlain(Vek::VekType& owner, Vek::AttributeId id, char const* name, Row const& row) {
    reactor_->defNoninstantiatingAttr(&owner, name, row.type(), nullptr, row.flags.words,
                                      row.flags.introspection, id);
  }

  // An override takes the place of the entry that it has inherited.
  static Vek::Ptr<Vek::VekAttr> build(Vek::VekType& owner, Row const& row) {
    auto& node = owner.attrNode();
    node.attrDel(row.name);
    auto const* const key = isCollection(row) ? node.attr(Vek::keyParameter) : nullptr;
    auto attr = node.attrIs(row.name, row.type(), key, nullptr, row.flags.words, row.id);

    if (isCollection(row)) attr->keyTypeIs(Vek::Name::_fwkType());
    for (auto const& parameter : row.parameters) {
      attr->parameterNameQEnq(parameter.name);
      attr->parameterTypeQEnq(parameter.typeName);
    }
    if (isCollection(row)) attr->keyNameIs(Vek::keyParameter);
    if (!row.collectionOption) attr->collectionOptionIs(false);
    attr->introspectionIs(row.flags.introspection);
    return attr;
  }

  void announce(Vek::VekType& owner, Vek::Ptr<Vek::VekAttr> const& attr) {
    owner.attributeQEnq(attr);
    reactor_->handleAttr(attr);
    reactor_->handleAttrContextExit();
  }

  static bool isCollection(Row const& row) { return row.flags.introspection == Flags::collection; }

  Vek::Ptr<Vek::IntrospectionReactor> reactor_ = Vek::IntrospectionReactor::global();
};

template <class... Types>
void requestDescriptors() {
  (Vek::typeOf<Types>(), ...);
}

}  // namespace

// The driver's collection of upgrade machines asks for their descriptor, so the FPGA model is
// registered in the middle of the driver's scope.
void vekInitBayward() {
  static bool entered = false;
  auto registration = Registration::begin(entered);
  if (!registration) return;

  requestDescriptors<AgentBase::CAgent, CardPipePowerCycleLogSm, ConfigReactor, HardResetCount,
                     ZorlanCardSsoSm, PcieCardDriver, PcieCardDriver::DriverState,
                     PcieCardDriver::EjectorHandleState, Root, SupePciePortResetter,
                     Redundancy::StageSmMgr::SsoStageSm, Statra::Mounter, Vek::Entity>();
  registration->defineNameSpace<SupePciePortResetter, CardPipePowerCycleLogSm, PcieCardDriver,
                                HardResetCount, ConfigReactor, ZorlanCardSsoSm, Root>();
}

void vekInitUpgradableFpgaSm() {
  static bool entered = false;
  auto registration = Registration::begin(entered);
  if (!registration) return;

  requestDescriptors<UpgradableFpgaSm, UpgradableFpgaSm::SmState>();
  registration->defineNameSpace<UpgradableFpgaSm>();
}

}  // namespace Bayward
