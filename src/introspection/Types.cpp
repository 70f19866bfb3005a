#include "introspection/Types.h"

#include "model/Registration.h"

namespace Bayward {
namespace {

// The registration asks for every descriptor that it registers, this one included.
template <class Type>
Vek::VekType* descriptor(void (*registration)() = vekInitBayward) {
  static Vek::VekType* type = nullptr;
  if (!type) registration();
  if (!type) type = Vek::newType<Type>();
  return type;
}

}  // namespace

Vek::VekType* SupePciePortResetter::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* CardPipePowerCycleLogSm::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* PcieCardDriver::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* HardResetCount::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* ConfigReactor::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* ZorlanCardSsoSm::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* Root::_fwkType() { return descriptor<_Type>(); }
Vek::VekType* UpgradableFpgaSm::_fwkType() { return descriptor<_Type>(vekInitUpgradableFpgaSm); }

Vek::VekType* PcieCardDriver::_fwkType_DriverState() {
  return descriptor<PcieCardDriver_DriverState__Type>();
}

Vek::VekType* PcieCardDriver::_fwkType_EjectorHandleState() {
  return descriptor<PcieCardDriver_EjectorHandleState__Type>();
}

Vek::VekType* UpgradableFpgaSm::_fwkType_SmState() {
  return descriptor<UpgradableFpgaSm_SmState__Type>(vekInitUpgradableFpgaSm);
}

Vek::Ptr<Vek::GenericIf> Root::_Type::genericIf(Vek::GenericIf const* args, bool) const {
  return GenericIf_::genericIfListConstructor(args);
}

Vek::Ptr<Vek::Entity> Root::_Type::newEntity(Vek::Name const& name, Vek::Dir*) const {
  return rootFactory(name);
}

Vek::Ptr<Vek::GenericIf> Root::GenericIf_::genericIfListConstructor(
    Vek::Ptr<GenericIf const> const& args) {
  Vek::ArgumentReader reader(args.get());
  auto const name = reader.next<Vek::Name>(Parameters::name);
  reader.requireEnd(Root::_fwkType()->name());
  return Vek::wrap(rootFactory(name));
}

}  // namespace Bayward
