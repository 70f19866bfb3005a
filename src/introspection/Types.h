// The descriptor and the generic interface of each class and enumeration of the model. What an
// interface does with each attribute follows from the class's description.
#pragma once

#include "agent/ConfigReactor.h"
#include "agent/HardResetCount.h"
#include "agent/Root.h"
#include "agent/ZorlanCardSsoSm.h"
#include "driver/CardPipePowerCycleLogSm.h"
#include "driver/PcieCardDriver.h"
#include "driver/SupePciePortResetter.h"
#include "fpga/UpgradableFpgaSm.h"
#include "introspection/NotifyingIf.h"
#include "model/Model.h"
#include "platform/vek/introspection/ValueIf.h"

namespace Bayward {

template <class T>
class ClassType : public Vek::ObjectType {
 public:
  ClassType(Vek::Name name, VekType* base) : ObjectType(std::move(name), base) {
    auto const description = descriptionOf<T>();
    for (auto const& row : description.rows()) {
      if (row.attribute) attributeIs(*row.attribute);
    }
  }

  Vek::Ptr<Vek::GenericIf> genericIf_(PtrInterface* object, bool isConst) const override {
    return Vek::make<typename T::GenericIf_>(*this, object, isConst);
  }
};

class SupePciePortResetter::_Type final : public ClassType<SupePciePortResetter> {
 public:
  _Type() : ClassType("SupePciePortResetter", Statra::Mounter::_fwkType()) {}
};
class SupePciePortResetter::GenericIf_ final : public NotifyingIf<SupePciePortResetter> {
 public:
  GenericIf_(Vek::ObjectType const& type, PtrInterface* object, bool isConst)
      : NotifyingIf(type, object, isConst, {}) {}
};

class CardPipePowerCycleLogSm::_Type final : public ClassType<CardPipePowerCycleLogSm> {
 public:
  _Type() : ClassType("CardPipePowerCycleLogSm", nullptr) {}
};
class CardPipePowerCycleLogSm::GenericIf_ final : public Vek::GenericIfPtrInterface {
  using GenericIfPtrInterface::GenericIfPtrInterface;
};

class PcieCardDriver::_Type final : public ClassType<PcieCardDriver> {
 public:
  _Type() : ClassType("PcieCardDriver", nullptr) {}
};
class PcieCardDriver::GenericIf_ final : public Vek::GenericIfPtrInterface {
  using GenericIfPtrInterface::GenericIfPtrInterface;
};

class HardResetCount::_Type final : public ClassType<HardResetCount> {
 public:
  _Type() : ClassType("HardResetCount", Entity::_fwkType()) {}

  using ClassType::newEntity;
  Vek::Ptr<Entity> newEntity(Vek::Ptr<Vek::NboAttrLog::In> const& input,
                             NotifieeConst::Vek_BitSet options, std::uint32_t number,
                             PtrInterface* owner) const override;
};
class HardResetCount::GenericIf_ final : public NotifyingIf<HardResetCount> {
 public:
  GenericIf_(Vek::ObjectType const& type, PtrInterface* object, bool isConst)
      : NotifyingIf(type, object, isConst, hookedAttributes) {}

 private:
  static constexpr Vek::AttributeId hookedAttributes[] = {serialNumId, countId};
};

class ConfigReactor::_Type final : public ClassType<ConfigReactor> {
 public:
  _Type() : ClassType("ConfigReactor", nullptr) {}
};
class ConfigReactor::GenericIf_ final : public Vek::GenericIfPtrInterface {
  using GenericIfPtrInterface::GenericIfPtrInterface;
};

class ZorlanCardSsoSm::_Type final : public ClassType<ZorlanCardSsoSm> {
 public:
  _Type() : ClassType("ZorlanCardSsoSm", SsoStageSm::_fwkType()) {}
};
class ZorlanCardSsoSm::GenericIf_ final : public Vek::GenericIfPtrInterface {
  using GenericIfPtrInterface::GenericIfPtrInterface;
};

class Root::_Type final : public ClassType<Root> {
 public:
  _Type() : ClassType("Root", CAgent::_fwkType()) {}

  using ClassType::genericIf;
  // The new root is the caller's own, so its interface is never const.
  Vek::Ptr<Vek::GenericIf> genericIf(Vek::GenericIf const* args, bool) const override;
  Vek::Ptr<Entity> newEntity(Vek::Name const& name, Vek::Dir*) const override;
};
class Root::GenericIf_ final : public NotifyingIf<Root> {
 public:
  GenericIf_(Vek::ObjectType const& type, PtrInterface* object, bool isConst)
      : NotifyingIf(type, object, isConst, hookedAttributes) {}

  static Vek::Ptr<GenericIf> genericIfListConstructor(Vek::Ptr<GenericIf const> const& args);
};

class UpgradableFpgaSm::_Type final : public ClassType<UpgradableFpgaSm> {
 public:
  _Type() : ClassType("UpgradableFpgaSm", nullptr) {}
};
class UpgradableFpgaSm::GenericIf_ final : public Vek::GenericIfPtrInterface {
  using GenericIfPtrInterface::GenericIfPtrInterface;
};

using PcieCardDriver_DriverState__Type = Vek::EnumType<PcieCardDriver::DriverState>;
using PcieCardDriver_EjectorHandleState__Type = Vek::EnumType<PcieCardDriver::EjectorHandleState>;
using UpgradableFpgaSm_SmState__Type = Vek::EnumType<UpgradableFpgaSm::SmState>;

}  // namespace Bayward
