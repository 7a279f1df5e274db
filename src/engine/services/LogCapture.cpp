/*
 * Installs a log sink that stores each line with its level, and answers queries from the stored
 * lines. Writers and readers share one mutex, and the list queries return copies, so a caller can
 * walk a result while other threads keep logging.
 */
#include "engine/services/LogCapture.h"

#include <mutex>

namespace th {

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
  // The sink owns a share of the state, so a line still being written on
  // another thread during destruction lands in live memory.
  sinkId_ = Log::AddSink([state = state_](LogLevel level, std::string_view message) {
    std::lock_guard lock(state->mutex);
    state->lines.push_back({level, std::string(message)});
  });
}

LogCapture::~LogCapture() {
  // Later writes no longer reach this capture; a write already under way finishes into its own
  // share of the state.
  Log::RemoveSink(sinkId_);
}

std::vector<LogCapture::Line> LogCapture::entries() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out;
  out.reserve(state_->lines.size());
  for (const Line& l : state_->lines) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::errors() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out;
  for (const Line& l : state_->lines)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view substring) const {
  std::lock_guard lock(state_->mutex);
  // The substring must lie within a single line. An empty one matches as soon as anything has been
  // captured.
  for (const Line& l : state_->lines)
    if (l.text.find(substring) != std::string::npos) return true;
  return false;
}

bool LogCapture::ContainsError(std::string_view substring) const {
  std::lock_guard lock(state_->mutex);
  for (const Line& l : state_->lines)
    if (l.level == LogLevel::Error && l.text.find(substring) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  // Only the stored lines go; the sink stays installed and keeps collecting.
  state_->lines.clear();
}

}  // namespace th
