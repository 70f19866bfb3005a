// The platform's side of the software fuses: the power-off requests of the ejector handles and of
// the operator meet in the one fuse that the agent obeys.
#pragma once

#include <set>

#include "sim/Database.h"
#include "sim/Timer.h"

namespace Sim {

class Fuses : public Power::SoftwareFuse::NotifieeConst {
 public:
  explicit Fuses(Database const& database);

  // The empty reason withdraws the request.
  void operatorRequestIs(Vek::String8 const& card, Vek::String8 const& reason);

 private:
  using NotifieeConst::onPowerOffRequested;
  void onPowerOffRequested(Vek::String8 const& card) override;
  void merge(Vek::String8 const& card);

  Vek::Ptr<Power::SoftwareFuse> all_;
  std::map<Vek::String8, Vek::String8> operatorRequests_;
  std::set<Vek::String8> movedHandles_;
  Vek::Ptr<Timer> timer_;
};

}  // namespace Sim
