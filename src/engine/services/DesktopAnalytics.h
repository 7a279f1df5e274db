#pragma once
// Analytics on a desktop: each progression event is logged and appended as
// one JSON line to a file (normally analytics.jsonl in the data directory):
//   {"time":"2026-01-02T03:04:05.678Z","status":"start","progression":"5"}
// Lines are flushed one by one. A file that cannot be opened or written is
// logged as an error and the game plays on; the event is lost. Events before
// Initialize are dropped with an error, as the service would drop them.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/Analytics.h"

namespace th {

class DesktopAnalytics : public AnalyticsBackend {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // A null clock reads the system clock.
  explicit DesktopAnalytics(std::filesystem::path file, Clock clock = {});

  // Opens the file for appending; again is harmless.
  void Initialize() override;
  void ProgressionEvent(ProgressionStatus status, const std::string& progression) override;

  bool initialized() const { return initialized_; }
  const std::filesystem::path& file() const { return file_; }

  // "YYYY-MM-DDTHH:MM:SS.mmmZ"
  static std::string FormatTime(std::chrono::system_clock::time_point t);

 private:
  std::filesystem::path file_;
  Clock clock_;
  std::ofstream out_;
  bool initialized_ = false;
};

}  // namespace th
