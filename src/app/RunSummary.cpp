/*
 * Collects named callbacks and runs them against the world when printing.
 */
#include "app/RunSummary.h"

#include <ostream>

namespace th {

void RunSummary::Add(std::string name, Provider value) {
  lines_.push_back({std::move(name), std::move(value)});
}

// An empty provider is accepted by Add and throws std::bad_function_call only here.
void RunSummary::Print(World& world, std::ostream& out) const {
  for (const Line& line : lines_) out << line.name << ": " << line.value(world) << '\n';
}

}  // namespace th
