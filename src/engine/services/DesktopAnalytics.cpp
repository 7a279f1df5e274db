/*
 * Initialize opens the file once, and each ProgressionEvent then logs the event and appends it as
 * a JSON line stamped by the clock. The log line is written even when the file is not open, so the
 * event still shows there.
 */
#include "engine/services/DesktopAnalytics.h"

#include <fmt/format.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace th {

namespace {
// Callers set errno to 0 before the stream operation, so a stale code from earlier work is not
// reported as the cause.
std::string AnalyticsErrnoText() {
  return errno ? std::strerror(errno) : "unknown error";
}
}  // namespace

DesktopAnalytics::DesktopAnalytics(std::filesystem::path file, Clock clock)
    : file_(std::move(file)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

std::string DesktopAnalytics::FormatTime(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Floor division, so times before 1970 keep a positive millisecond part.
  const long long secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  const int millis = static_cast<int>(ms - secs * 1000);
  const time_t tt = static_cast<time_t>(secs);
  tm utc{};
  gmtime_r(&tt, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

void DesktopAnalytics::Initialize() {
  if (initialized_) return;
  // Set before opening, so a failed open is reported once and not tried again by a later call.
  initialized_ = true;
  errno = 0;
  out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
  if (!out_.is_open())
    Log::Error("analytics: cannot open '{}' for appending ({}); events will not be saved", file_.string(),
               AnalyticsErrnoText());
  else
    Log::Info("analytics: recording to '{}'", file_.string());
}

void DesktopAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
  const char* statusName = ProgressionStatusName(status);
  if (!initialized_) {
    Log::Error("analytics: progression event '{} {}' before Initialize; dropped", statusName, progression);
    return;
  }
  Log::Info("analytics: progression {} {}", statusName, progression);
  if (!out_.is_open()) return;  // already reported at Initialize
  // The ordered type keeps the keys in the order they are added.
  nlohmann::ordered_json line;
  line["time"] = FormatTime(clock_());
  line["status"] = statusName;
  line["progression"] = progression;
  errno = 0;
  out_ << line.dump() << '\n';
  // Flushing now makes a write failure show in the stream state tested next, while the event it
  // belongs to is still known.
  out_.flush();
  if (!out_) {
    Log::Error("analytics: cannot write to '{}' ({}); event '{} {}' lost", file_.string(), AnalyticsErrnoText(),
               statusName, progression);
    out_.clear();  // try again with the next event
  }
}

}  // namespace th
