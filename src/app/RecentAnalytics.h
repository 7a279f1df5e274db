#pragma once
// Passes analytics calls on to another backend and keeps the last few
// progression events for the debug overlay.
#include <deque>
#include <string>
#include <vector>

#include "platform/Analytics.h"

namespace th {

class RecentAnalytics : public AnalyticsBackend {
 public:
  static constexpr size_t kRecentCount = 8;

  explicit RecentAnalytics(AnalyticsBackend& inner) : inner_(inner) {}

  void Initialize() override { inner_.Initialize(); }
  void ProgressionEvent(ProgressionStatus status, const std::string& progression) override;

  // "start 3", oldest first, at most kRecentCount.
  std::vector<std::string> recent() const { return {recent_.begin(), recent_.end()}; }

 private:
  AnalyticsBackend& inner_;
  std::deque<std::string> recent_;
};

}  // namespace th
