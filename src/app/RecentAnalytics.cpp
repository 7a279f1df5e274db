/*
 * Notes each progression event as one line of text, then forwards it unchanged to the wrapped
 * backend.
 */
#include "app/RecentAnalytics.h"

namespace th {

void RecentAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
  recent_.push_back(std::string(ProgressionStatusName(status)) + " " + progression);
  // One push per call, so one pop keeps the limit.
  if (recent_.size() > kRecentCount) recent_.pop_front();
  inner_.ProgressionEvent(status, progression);
}

}  // namespace th
