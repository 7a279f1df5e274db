#pragma once
// What both front ends set up before their world, in this order: the log
// sinks, the random seed, the assets root, the store in the data directory,
// the input script (when given) and the build list. Declare it before the
// world so all of it outlives the world.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/CommandLine.h"
#include "app/RunLogSinks.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/ScriptedInput.h"

namespace th {

class AutoPlayer;
class InputRecorder;
class InputSource;
class JsonFileStore;
class RunStoreScope;

class RunSetup {
 public:
  // Input scripts are written for a portrait phone screen of this size.
  static constexpr int kScriptWidth = 1080, kScriptHeight = 1920;

  explicit RunSetup(const RunOptions& options);
  ~RunSetup();
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;

  // False when something cannot be set up; the reason is logged.
  bool Open(std::uint64_t seed);

  // Valid after Open succeeded.
  const std::filesystem::path& dataDir() const { return dataDir_; }
  JsonFileStore& store() { return *store_; }
  ScriptedInput& script() { return script_; }
  bool hasScript() const { return !options_.script.empty(); }
  JsonSceneSource& scenes() { return scenes_; }

  // The input the world reads: the bot with --autoplay, else `own` (the
  // script headless; the window's devices or the scaled script on the
  // desktop), behind the recorder with --record.
  InputSource& Input(InputSource& own);
  AutoPlayer* bot() { return bot_.get(); }
  InputRecorder* recorder() { return recorder_.get(); }
  // Writes the recording, if any; false with the reason logged.
  bool WriteRecording(float now);

 private:
  const RunOptions& options_;
  RunLogSinks logs_;
  std::filesystem::path dataDir_;
  std::unique_ptr<JsonFileStore> store_;
  std::unique_ptr<RunStoreScope> storeScope_;
  ScriptedInput script_{kScriptWidth, kScriptHeight};
  JsonSceneSource scenes_;
  std::unique_ptr<AutoPlayer> bot_;
  std::unique_ptr<InputRecorder> recorder_;
};

}  // namespace th
