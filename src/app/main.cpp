// Entry point: the desktop game, or the headless runner with --headless or
// when no window can be opened.
#include <iostream>

#include "app/CommandLine.h"
#include "app/DesktopModule.h"
#include "app/FrameReport.h"
#include "app/HeadlessRunner.h"

int main(int argc, char** argv) {
  th::FrameReport::MarkProcessStart();
  th::RunOptions options;
  if (std::optional<int> code = th::CommandLine::Parse(argc, argv, options, std::cout, std::cerr)) return *code;
  if (!options.headless) {
    if (std::optional<int> code = th::DesktopModule::Run(options)) return *code;
    std::cerr << "toehold: running headless instead\n";
  }
  th::HeadlessRunner runner(std::move(options));
  return runner.Run(std::cout);
}
