#include "app/RunSetup.h"

#include <string>

#include "app/RunStoreScope.h"
#include "engine/files/DataDirectory.h"
#include "engine/files/JsonFileStore.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace th {

RunSetup::RunSetup(const RunOptions& options) : options_(options), scenes_(options.assetsDir) {}

RunSetup::~RunSetup() = default;

bool RunSetup::Open(std::uint64_t seed) {
  if (!options_.logFile.empty() && !logs_.AddFile(options_.logFile)) return false;
  Random::Seed(seed);
  Assets::SetRoot(options_.assetsDir.string());

  const std::optional<std::filesystem::path> dataDir = DataDirectory::Resolve(options_.dataDir.string());
  if (!dataDir) return false;
  dataDir_ = *dataDir;
  store_ = std::make_unique<JsonFileStore>(dataDir_);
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

}  // namespace th
