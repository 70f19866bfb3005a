// One end of an attribute log. It owns the log's stream adapters, hands each received record to
// the one that it is addressed to, rebuilds the entities that the peer announces, and gives the
// waiting flow-outs their turns whenever the output has room.
#pragma once

#include <deque>
#include <map>

#include "platform/vek/Dir.h"
#include "platform/vek/attrlog/StreamAdapter.h"

namespace Vek {
namespace NboAttrLog {

class Demuxer : public PtrInterface::NotifieeConst {
 public:
  using Adapter = Entity::VekNboAttrLogSa;

  // `out` must be two-way and have no demultiplexer yet. Rebuilt entities go into
  // `replicas`, and their adapters get `replicaOptions`.
  Demuxer(Ptr<Out> const& out, Ptr<Dir> const& replicas, Vek_BitSet replicaOptions = 0);

  Ptr<Out> const& out() const { return out_; }

  // Takes the peer's next bytes, cut anywhere. Errors are as for In::receive.
  void receive(std::string_view bytes);
  // The peer has sent its last byte. Raises the range exception if that was in mid-value.
  void receiveEnd() const;

  Ptr<Adapter> reactor(EntityId id) const;
  // Moves the adapter here if it had another id. An id that is taken is the name-in-use error.
  void reactorIs(EntityId id, Ptr<Adapter> const& adapter);
  void reactorDel(EntityId id);

  Ptr<FlowIn> flowIn(EntityId id) const;
  Ptr<FlowIn> flowInIs(EntityId id);
  void flowInDel(EntityId id) { flowIns_.erase(id); }

  // Flow-outs run from the event loop, never inside a change or a received record. An adapter that
  // is not on this log gets none.
  void createFlowOut(Ptr<StreamAdapter> const& adapter, ConnectDesc const& connectDesc,
                     bool announce, AttributeId startAttr);

 private:
  ~Demuxer() override;

  void onChange(AttributeId) override { scheduleFlowOuts(); }
  void handleNotification(ActivityConfig* activity) override;
  void scheduleFlowOuts();

  void dispatch(MsgHeader const& header, std::uint32_t length);
  void rebuildOrphan();
  void requireUnused(EntityId id) const;

  Ptr<Out> out_;
  Ptr<Dir> replicas_;
  Vek_BitSet replicaOptions_;
  std::map<EntityId, Ptr<Adapter>> reactors_;
  std::map<EntityId, Ptr<FlowIn>> flowIns_;
  std::deque<BackPtr<StreamAdapter>> waiting_;
};

}  // namespace NboAttrLog

// Every demultiplexer of the process.
std::vector<Ptr<NboAttrLog::Demuxer>> globalNboAttrLogDemuxerManager();

// Empty when the input has none, or there is no input.
Ptr<NboAttrLog::Demuxer> demuxFor(Ptr<NboAttrLog::In const> const& in);

}  // namespace Vek
