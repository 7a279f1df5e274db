#pragma once
// Ready-made log sinks. Every sink writes one line per message:
// "[info] text" or "[error] text".
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace th::Log {

const char* LevelName(LogLevel level);                             // "info" or "error"
std::string FormatLine(LogLevel level, std::string_view message);  // with '\n'
void WriteStderrLine(LogLevel level, std::string_view message);

Sink StderrSink();

// Appends to `path` and flushes after every line, so a crash loses nothing
// already logged. Returns an empty Sink when the file cannot be opened and
// says why on stderr (the log itself may not have anywhere else to go).
Sink FileSink(const std::filesystem::path& path);

}  // namespace th::Log
