#pragma once
// Debug log with information and error levels; where lines go is decided by
// the sinks the app or a test installs.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace th {

enum class LogLevel { Info, Error };

namespace Log {

using Sink = std::function<void(LogLevel, std::string_view)>;

void Write(LogLevel level, std::string_view message);
inline void Info(std::string_view message) {
  Write(LogLevel::Info, message);
}
inline void Error(std::string_view message) {
  Write(LogLevel::Error, message);
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}

// Returns an id for RemoveSink. With no sinks installed, lines go to stderr.
int AddSink(Sink sink);
void RemoveSink(int id);
void ClearSinks();

}  // namespace Log
}  // namespace th
