#pragma once
// The analytics service: level progression events.
#include <string>

namespace th {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);  // "start", "complete", "fail"

class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;
  virtual void Initialize() = 0;
  virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
};

namespace Analytics {
// Calls go to the installed backend; without one they do nothing.
void Initialize();
void ProgressionEvent(ProgressionStatus status, const std::string& progression);
// Process-wide; null uninstalls. Returns the backend it replaces.
AnalyticsBackend* SetBackend(AnalyticsBackend* backend);
AnalyticsBackend* Backend();
}  // namespace Analytics

}  // namespace th
