#pragma once
// Test helper: collects every log line written while it lives. While any
// capture is installed nothing goes to stderr (unless another sink does so).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace th {

class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> entries() const;
  std::vector<std::string> lines() const;                // all levels, in order
  std::vector<std::string> errors() const;               // error level only
  bool Contains(std::string_view substring) const;       // any level
  bool ContainsError(std::string_view substring) const;  // error level only
  void Clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
  int sinkId_ = 0;
};

}  // namespace th
