// Registration of the shared test components (compiled into the test binary).
#include "support/Recorder.h"

#include "platform/TypeRegistry.h"

namespace th::test {

std::vector<std::string>& Recorder::Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void Recorder::Register() {
  TypeRegistry::Get()
      .Register<Recorder>()
      .Field("label", &Recorder::label)
      .Field("count", &Recorder::count)
      .Field("weight", &Recorder::weight)
      .Field("other", &Recorder::other)
      .Field("peer", &Recorder::peer)
      .Field("list", &Recorder::list)
      .Op("Ping", &Recorder::Ping)
      .Op("Add", &Recorder::Add);
}

}  // namespace th::test
