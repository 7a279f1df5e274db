/*
 * Formats log lines and provides the sinks that write them to stderr or append them to a file.
 */
#include "engine/services/LogSinks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace th::Log {
namespace {

// Shared by all copies of one file sink; the file closes when the last copy goes.
struct LogFileHandle {
  std::FILE* file = nullptr;
  std::mutex mutex;
  ~LogFileHandle() {
    if (file) std::fclose(file);
  }
};

}  // namespace

const char* LevelName(LogLevel level) {
  return level == LogLevel::Error ? "error" : "info";
}

std::string FormatLine(LogLevel level, std::string_view message) {
  std::string line;
  // The extra 10 bytes cover the longest prefix, "[error] ", and the newline.
  line.reserve(message.size() + 10);
  line += '[';
  line += LevelName(level);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

void WriteStderrLine(LogLevel level, std::string_view message) {
  // One fwrite per line keeps lines from different threads whole.
  std::string line = FormatLine(level, message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

Sink StderrSink() {
  return WriteStderrLine;
}

Sink FileSink(const std::filesystem::path& path) {
  auto handle = std::make_shared<LogFileHandle>();
  handle->file = std::fopen(path.c_str(), "a");
  if (!handle->file) {
    // Saved at once, because building the message may change errno.
    int err = errno;
    std::string line = FormatLine(LogLevel::Error, "cannot open log file " + path.string() + ": " + std::strerror(err));
    std::fwrite(line.data(), 1, line.size(), stderr);
    // An empty sink signals the failure; AddSink ignores it and returns 0.
    return {};
  }
  return [handle](LogLevel level, std::string_view message) {
    std::string line = FormatLine(level, message);
    // Keeps each write and its flush together when several threads log.
    std::lock_guard lock(handle->mutex);
    std::fwrite(line.data(), 1, line.size(), handle->file);
    std::fflush(handle->file);
  };
}

}  // namespace th::Log
