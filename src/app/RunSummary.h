#pragma once
// The lines a headless run prints at its end, one "name: value" per line in
// the order they were added. Anything that wants a line in the report adds a
// provider; values are read only when the summary is printed.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace th {

class World;

class RunSummary {
 public:
  using Provider = std::function<std::string(World&)>;

  void Add(std::string name, Provider value);
  void Print(World& world, std::ostream& out) const;

 private:
  struct Line {
    std::string name;
    Provider value;
  };
  std::vector<Line> lines_;
};

}  // namespace th
