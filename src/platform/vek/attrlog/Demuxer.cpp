#include "platform/vek/attrlog/Demuxer.h"

#include "platform/vek/Activity.h"
#include "platform/vek/introspection/VekType.h"

namespace Vek {
namespace NboAttrLog {
namespace {

// Mirroring can wait for an agent's own work.
constexpr unsigned flowOutPriority = 100;

// Never destroyed, since a log may go at any point of the process's exit.
std::vector<Demuxer*>& demuxers() {
  static auto* const all = std::make_unique<std::vector<Demuxer*>>().release();
  return *all;
}

template <class Value>
Value valueOrEmpty(std::map<EntityId, Value> const& map, EntityId id) {
  auto const found = map.find(id);
  return found == map.end() ? nullptr : found->second;
}

void requireSection(In& in, PayloadSection section) {
  if (static_cast<PayloadSection>(in.nextU8()) == section) return;
  throwRangeException(format("attribute log: orphan lacks section %d", static_cast<int>(section)));
}

}  // namespace

Demuxer::Demuxer(Ptr<Out> const& out, Ptr<Dir> const& replicas, Vek_BitSet replicaOptions)
    : out_(validOutput(out)), replicas_(validPtr(replicas)), replicaOptions_(replicaOptions) {
  if (demuxFor(validPtr(out->in()))) throwNameInUseException("attribute log: the input is in use");
  NotifieeConst::notifierIs(out);
  isRegisteredNotifieeIs(true);
  vekFwkActivityIs(activityManager()->activityIs("attrLog", flowOutPriority));
  demuxers().push_back(this);
}

Demuxer::~Demuxer() {
  std::erase(demuxers(), this);
  while (!reactors_.empty()) reactorDel(reactors_.begin()->first);
}

void Demuxer::receive(std::string_view bytes) {
  Ptr const alive(this);
  out_->in()->receive(bytes, std::bind_front(&Demuxer::dispatch, this));
}

void Demuxer::receiveEnd() const {
  out_->in()->requireRecordBoundary();
  if (!flowIns_.empty()) throwRangeException("attribute log: truncated value");
}

// Records for an adapter that has just been removed may still be on their way.
void Demuxer::dispatch(MsgHeader const& header, std::uint32_t length) {
  if (header.entityId == logEntityId && header.attributeId == orphanId) return rebuildOrphan();
  if (auto const adapter = reactor(header.entityId)) adapter->handleRecord(header, length);
}

void Demuxer::rebuildOrphan() {
  auto const& in = out_->in();
  requireSection(*in, PayloadSection::type);
  auto const typeName = in->nextString();
  auto const type = VekType::typeNode(typeName);
  if (!type) throwRangeException(format("attribute log: unknown type '%s'", typeName));

  requireSection(*in, PayloadSection::constructorArguments);
  auto const entity = type->newEntity(in, replicaOptions_, 0, this);

  requireSection(*in, PayloadSection::entityId);
  EntityId const id{in->nextU64()};
  requireUnused(id);
  reactorIs(id, entity->vekNboAttrLogSaIs(replicaOptions_, 0, out_, this));
  replicas_->entityIs(entity);
}

Ptr<Demuxer::Adapter> Demuxer::reactor(EntityId id) const { return valueOrEmpty(reactors_, id); }

void Demuxer::reactorIs(EntityId id, Ptr<Adapter> const& adapter) {
  if (reactor(id) == adapter) return;
  requireUnused(id);
  if (reactor(adapter->entityId()) == adapter) reactors_.erase(adapter->entityId());
  adapter->entityId_ = id;
  reactors_[id] = adapter;
}

void Demuxer::requireUnused(EntityId id) const {
  if (id != logEntityId && !reactors_.contains(id)) return;
  throwNameInUseException(format("attribute log: entity id %lu is in use", id.value));
}

void Demuxer::reactorDel(EntityId id) {
  flowInDel(id);
  if (auto const node = reactors_.extract(id)) node.mapped()->leaveLog();
}

Ptr<FlowIn> Demuxer::flowIn(EntityId id) const { return valueOrEmpty(flowIns_, id); }

Ptr<FlowIn> Demuxer::flowInIs(EntityId id) {
  auto& flowIn = flowIns_[id];
  if (!flowIn) flowIn = make<FlowIn>();
  return flowIn;
}

void Demuxer::createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& connectDesc,
                            bool announce, AttributeId startAttr) {
  if (adapter->streamDemuxer().get() != this) return;
  if (!adapter->flowOut()) waiting_.emplace_back(adapter.get());
  adapter->openFlowOut(connectDesc, announce, startAttr);
  scheduleFlowOuts();
}

void Demuxer::scheduleFlowOuts() {
  if (!waiting_.empty()) vekOnAttribute(Out::roomId);
}

// One that does not finish goes to the back, so that a long text holds nobody up for good.
void Demuxer::handleNotification(ActivityConfig* activity) {
  NotifieeConst::handleNotification(activity);
  while (!waiting_.empty() && out_->acceptsAnyRecord()) {
    auto const adapter = waiting_.front().lock();
    waiting_.pop_front();
    if (!adapter || !adapter->flowOut()) continue;
    adapter->serveFlowOut();
    if (adapter->flowOut()) waiting_.emplace_back(adapter.get());
  }
}

}  // namespace NboAttrLog

std::vector<Ptr<NboAttrLog::Demuxer>> globalNboAttrLogDemuxerManager() {
  return {NboAttrLog::demuxers().begin(), NboAttrLog::demuxers().end()};
}

Ptr<NboAttrLog::Demuxer> demuxFor(Ptr<NboAttrLog::In const> const& in) {
  for (auto* const demuxer : NboAttrLog::demuxers()) {
    if (demuxer->out()->in() == in) return demuxer;
  }
  return nullptr;
}

}  // namespace Vek
