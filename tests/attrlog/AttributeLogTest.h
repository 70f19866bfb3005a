// Two ends of an attribute log in one process, and a reader that spells out what one has written.
#pragma once

#include "introspection/attrlog/HardResetCountAdapter.h"
#include "support/PlatformTest.h"

namespace Testing {

using Adapter = Bayward::HardResetCount::VekNboAttrLogSa;
using Counter = Bayward::HardResetCount;
using Options = Adapter::Vek_BitSet;
using Records = std::vector<std::string>;
using Vek::NboAttrLog::Demuxer;
using Vek::NboAttrLog::Out;

// No two stretches of it are alike, so a piece that is lost, repeated or misplaced shows.
inline Vek::String8 longText(std::size_t size, char const* tag = "a") {
  std::string text;
  while (text.size() < size) text += tag + std::to_string(text.size());
  return text.substr(0, size);
}

struct LogEnd {
  explicit LogEnd(Vek::Ptr<Out> output, Options replicaOptions = 0)
      : out(std::move(output)), demuxer(Vek::make<Demuxer>(out, replicas, replicaOptions)) {}
  explicit LogEnd(char const* peerName, Options replicaOptions = 0)
      : LogEnd(Vek::make<Out>(peerName), replicaOptions) {}

  Vek::Ptr<Adapter> attach(Vek::Ptr<Counter> const& counter, Options options = 0,
                           std::uint32_t number = 0) const {
    return Vek::dynamicCast<Adapter>(counter->vekNboAttrLogSaIs(options, number, out, nullptr));
  }
  Vek::Ptr<Counter> replica(Vek::Name const& name = "Fabric1") const {
    return Vek::dynamicCast<Counter>(replicas->entity(name));
  }

  Vek::Ptr<Out> out;
  Vek::Ptr<Vek::Dir> replicas = Vek::make<Vek::Dir>("replicas");
  Vek::Ptr<Demuxer> demuxer;
};

class AttributeLogTest : public PlatformTest {
 protected:
  // Carries bytes both ways until nothing moves.
  void settle(LogEnd const& a, LogEnd const& b) {
    for (bool moved = true; moved;) {
      loop.step(0);
      auto const there = a.out->take();
      auto const back = b.out->take();
      b.demuxer->receive(there);
      a.demuxer->receive(back);
      loop.step(0);
      moved = !there.empty() || !back.empty() || a.out->freeSpace() < Out::capacity ||
              b.out->freeSpace() < Out::capacity;
    }
  }
  void settle() { settle(near, far); }

  // Announces the counter, and returns once the far end has rebuilt it.
  Vek::Ptr<Adapter> publish(Options options = 0) {
    auto adapter = near.attach(counter, options);
    adapter->vekInstantiateSerialize();
    settle();
    return adapter;
  }

  static Records spell(std::string const& bytes) {
    Records records;
    auto const in = Vek::make<Vek::NboAttrLog::In>();
    in->receive(bytes, [&](auto const& header, std::uint32_t) {
      records.push_back(spellRecord(header, *in).str());
    });
    in->requireRecordBoundary();
    return records;
  }
  // What is in the buffer now; no flow-out runs.
  static Records written(LogEnd const& end) { return spell(end.out->take()); }
  // That, and all that the flow-outs add.
  Records drained(LogEnd const& end) {
    std::string bytes;
    for (loop.step(0); end.out->freeSpace() < Out::capacity; loop.step(0)) bytes += end.out->take();
    return spell(bytes);
  }

  LogEnd near{"far"};
  LogEnd far{"near"};
  Vek::Ptr<Counter> counter = Vek::make<Counter>("Fabric1");

 private:
  static Vek::String8 spellRecord(Vek::NboAttrLog::MsgHeader const& header,
                                  Vek::NboAttrLog::In& in) {
    if (header.marker != header.noMarker) {
      return Vek::format("marker %d for %d", header.marker - header.firstMarker,
                         header.attributeId);
    }
    switch (header.attributeId) {
      case 135: return Vek::format("sync %u", in.nextU32());
      case 136: return "orphan";
      case 259: return Vek::format("count %u", in.nextU32());
    }
    auto const length = in.nextU32();
    auto const offset = in.nextU32();
    if (in.remaining() == length) return "serial " + std::string(in.nextBytes(length));
    return Vek::format("serial %u..%zu of %u", offset, offset + in.remaining(), length);
  }
};

}  // namespace Testing
