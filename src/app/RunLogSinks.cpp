/*
 * Registers log sinks and keeps their ids, so the destructor removes exactly what this object
 * added.
 */
#include "app/RunLogSinks.h"

#include "engine/services/LogSinks.h"
#include "platform/Log.h"

namespace th {

RunLogSinks::RunLogSinks() {
  Log::Sink stderrSink = Log::StderrSink();
  ids_.push_back(Log::AddSink([stderrSink](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) stderrSink(level, text);
  }));
}

RunLogSinks::~RunLogSinks() {
  for (int id : ids_) Log::RemoveSink(id);
}

bool RunLogSinks::AddFile(const std::filesystem::path& path) {
  Log::Sink sink = Log::FileSink(path);
  // An empty sink means the file did not open, so nothing is registered and no id is kept.
  if (!sink) return false;
  ids_.push_back(Log::AddSink(std::move(sink)));
  return true;
}

}  // namespace th
