/*
 * Passes analytics calls to the installed backend and ignores them while there is none. The
 * backend is not owned here, so it must be replaced before it is destroyed.
 */
#include "platform/Analytics.h"

namespace th {

namespace {
AnalyticsBackend* g_analyticsBackend = nullptr;
}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "?";
}

namespace Analytics {

void Initialize() {
  if (g_analyticsBackend) g_analyticsBackend->Initialize();
}

void ProgressionEvent(ProgressionStatus status, const std::string& progression) {
  if (g_analyticsBackend) g_analyticsBackend->ProgressionEvent(status, progression);
}

// Returns the former backend so the caller can put it back; null switches analytics off.
AnalyticsBackend* SetBackend(AnalyticsBackend* backend) {
  AnalyticsBackend* previous = g_analyticsBackend;
  g_analyticsBackend = backend;
  return previous;
}

AnalyticsBackend* Backend() {
  return g_analyticsBackend;
}

}  // namespace Analytics
}  // namespace th
