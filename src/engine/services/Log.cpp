#include "platform/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/services/LogSinks.h"

namespace th {
namespace {

struct LogSinkEntry {
  int id;
  std::shared_ptr<const Log::Sink> sink;
};

struct LogSinkRegistry {
  std::mutex mutex;
  std::vector<LogSinkEntry> entries;
  int nextId = 1;
};

LogSinkRegistry& LogRegistry() {
  static LogSinkRegistry registry;
  return registry;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view message) {
  // Sinks run outside the lock so one may log or remove itself; the shared
  // pointers keep a sink alive while it runs even if it is removed meanwhile.
  std::vector<std::shared_ptr<const Sink>> sinks;
  {
    LogSinkRegistry& r = LogRegistry();
    std::lock_guard lock(r.mutex);
    sinks.reserve(r.entries.size());
    for (const LogSinkEntry& e : r.entries) sinks.push_back(e.sink);
  }
  if (sinks.empty()) {
    WriteStderrLine(level, message);
    return;
  }
  for (const auto& sink : sinks) (*sink)(level, message);
}

int AddSink(Sink sink) {
  if (!sink) return 0;
  LogSinkRegistry& r = LogRegistry();
  std::lock_guard lock(r.mutex);
  int id = r.nextId++;
  r.entries.push_back({id, std::make_shared<const Sink>(std::move(sink))});
  return id;
}

void RemoveSink(int id) {
  LogSinkRegistry& r = LogRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.entries, [id](const LogSinkEntry& e) { return e.id == id; });
}

void ClearSinks() {
  LogSinkRegistry& r = LogRegistry();
  std::lock_guard lock(r.mutex);
  r.entries.clear();
}

}  // namespace Log
}  // namespace th
