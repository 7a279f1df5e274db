// Entry point. There is no desktop front end yet, so every run is headless.
#include <iostream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"

int main(int argc, char** argv) {
  th::RunOptions options;
  if (std::optional<int> code = th::CommandLine::Parse(argc, argv, options, std::cout, std::cerr)) return *code;
  if (!options.headless) std::cerr << "toehold: no desktop front end yet; running headless\n";
  th::HeadlessRunner runner(std::move(options));
  return runner.Run(std::cout);
}
