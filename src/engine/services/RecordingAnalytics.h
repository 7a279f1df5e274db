/*
 * Counts initialisations and appends each progression event, status and text together, to a public
 * list whose entries can be compared whole through the defaulted equality.
 */
#pragma once
// Test backend: records every call, in order.
#include <string>
#include <vector>

#include "platform/Analytics.h"

namespace th {

class RecordingAnalytics : public AnalyticsBackend {
 public:
  struct Progression {
    ProgressionStatus status;
    std::string progression;
    bool operator==(const Progression&) const = default;
  };

  void Initialize() override { ++initializeCount; }
  void ProgressionEvent(ProgressionStatus status, const std::string& progression) override {
    events.push_back({status, progression});
  }

  int initializeCount = 0;
  std::vector<Progression> events;
};

}  // namespace th
