/*
 * Prepares a run in steps that stop at the first failure, then builds the input chain: the
 * caller's source, replaced by the bot under autoplay, then wrapped by the recorder when
 * recording. Input has to run before WriteRecording, which reports success with nothing written
 * while no recorder exists.
 */
#include "app/RunSetup.h"

#include <string>

#include "app/AutoPlayer.h"
#include "app/GameSession.h"
#include "app/InputRecorder.h"
#include "app/RunStoreScope.h"
#include "engine/files/DataDirectory.h"
#include "engine/files/JsonFileStore.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace th {

RunSetup::RunSetup(const RunOptions& options) : options_(options), scenes_(options.assetsDir) {}

// Defined here because unique_ptr needs the complete types that the header only declares.
RunSetup::~RunSetup() = default;

bool RunSetup::Open(std::uint64_t seed) {
  if (!options_.logFile.empty() && !logs_.AddFile(options_.logFile)) return false;
  Random::Seed(seed);
  Assets::SetRoot(options_.assetsDir.string());

  const std::optional<std::filesystem::path> dataDir = DataDirectory::Resolve(options_.dataDir.string());
  if (!dataDir) return false;
  dataDir_ = *dataDir;
  store_ = std::make_unique<JsonFileStore>(dataDir_, GameSession::StoreOptions());
  // Its member is declared after store_, so it is destroyed first and game code lets go of the
  // store before the store is freed.
  storeScope_ = std::make_unique<RunStoreScope>(*store_);

  if (hasScript()) {
    std::string error;
    if (!script_.LoadFile(options_.script, error)) {
      Log::Error(error);
      return false;
    }
  }
  return scenes_.LoadBuildList(options_.buildList);
}

InputSource& RunSetup::Input(InputSource& own) {
  InputSource* source = &own;
  if (!options_.autoplay.empty()) {
    // The command line checked both names.
    bot_ = std::make_unique<AutoPlayer>(*BotSkill::Named(options_.skill), *BotPlanNamed(options_.autoplay),
                                        options_.seed, options_.keepPlaying);
    source = bot_.get();
  }
  if (!options_.record.empty()) {
    recorder_ = std::make_unique<InputRecorder>(*source);
    source = recorder_.get();
  }
  // Refers to `own` or to an object held by this class, so both must outlive the reader.
  return *source;
}

bool RunSetup::WriteRecording(float now) {
  if (!recorder_) return true;
  std::string error;
  if (recorder_->Write(options_.record, now, error)) return true;
  Log::Error(error);
  return false;
}

}  // namespace th
