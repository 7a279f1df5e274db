// Every reader of outside data, fed the same broken files: each refuses with
// an error naming the file, and none blocks, aborts or overflows the stack.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/files/DataFile.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/files/ScriptedInput.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/services/LogCapture.h"
#include "platform/Assets.h"
#include "platform/HumanoidRig.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;
using test::TestTempDir;
using test::WriteWholeFile;

// One entry point that takes in outside data. The load function turns each reader's own result
// into a plain accepted or refused, so one test body serves them all.
struct BrokenReader {
  const char* name;
  const char* file;  // where the broken file goes, inside the assets directory
  // Has to match the limit the reader itself applies, because the Oversize case builds its file
  // one byte beyond this figure. With too low a value here the file would fit, and the expected
  // size error would not appear.
  std::size_t maxBytes;
  std::function<bool(const fs::path& root)> load;  // true when the file was accepted
};

// One way for a file to be bad. The make function puts it at the reader's path; maxBytes matters
// just to the Oversize case.
struct BrokenKind {
  const char* name;
  std::function<void(const fs::path& file, std::size_t maxBytes)> make;
  const char* expected;  // in the error that names the file
};

// Depth 2 gives {"objects": [[]]}. The brackets balance, so depth is the sole reason for a parser
// to refuse the text.
std::string BrokenDeep(int depth) {
  return "{\"objects\": " + std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']') + "}";
}

const BrokenReader kBrokenReaders[] = {
    {"InputScript", "scripts/s.json", DataFile::kScriptMaxBytes,
     [](const fs::path& root) {
       ScriptedInput input;
       std::string error;
       const bool ok = input.LoadFile(root / "scripts/s.json", error);
       // LoadFile hands its error back as text, while the test searches the log, so it is logged
       // here.
       if (!ok) Log::Error(error);
       return ok;
     }},
    {"Scene", "scenes/s.json", DataFile::kLevelFileMaxBytes,
     [](const fs::path& root) { return JsonSceneSource(root).PrepareFile("scenes/s.json") != nullptr; }},
    {"Prefab", "prefabs/p.json", DataFile::kLevelFileMaxBytes,
     [](const fs::path& root) {
       // The scene itself is valid and merely refers to the prefab. The error must therefore name
       // prefabs/p.json, the broken file, and not the scene that led to it.
       WriteWholeFile(root / "scenes/uses.json", R"({"objects": [{"id": "p", "prefab": "prefabs/p.json"}]})");
       return JsonSceneSource(root).PrepareFile("scenes/uses.json") != nullptr;
     }},
    {"BuildList", "build.json", DataFile::kLevelFileMaxBytes,
     [](const fs::path& root) { return JsonSceneSource(root).LoadBuildList("build.json"); }},
    {"Animator", "animators/a.json", DataFile::kLevelFileMaxBytes,
     [](const fs::path&) { return AnimatorController::Load("animators/a.json") != nullptr; }},
    {"Material", "materials/m.json", DataFile::kLevelFileMaxBytes,
     [](const fs::path&) {
       // Cleared first, so the lookup has to go to this case's file and not to a material kept
       // from an earlier one.
       MaterialLibrary::Clear();
       return Material::FindOrNull("m") != nullptr;
     }},
    {"Rig", "rigs/r.json", DataFile::kLevelFileMaxBytes,
     [](const fs::path&) { return HumanoidRig::LoadDescription("rigs/r.json").has_value(); }},
};

// The positions follow from the texts. In {"objects": 1e400} the number fills columns 13 to 17 and
// the error points at its last character. In the deep file the outer object is level 1 and the
// brackets start at column 13 as level 2, so level 129 is the 128th bracket, at column 12 + 128 =
// 140. The truncated text ends in a newline, which puts its end at 2:1. Oversize is {} plus
// maxBytes - 1 spaces, valid JSON of maxBytes + 1 bytes, so size alone can refuse it.
const BrokenKind kBrokenKinds[] = {
    {"NumberOutOfDoubleRange", [](const fs::path& f, std::size_t) { WriteWholeFile(f, R"({"objects": 1e400})"); },
     ":1:17: not valid JSON: number overflow"},
    {"HundredThousandDeep", [](const fs::path& f, std::size_t) { WriteWholeFile(f, BrokenDeep(100000)); },
     ":1:140: nested deeper than 128"},
    {"Truncated", [](const fs::path& f, std::size_t) { WriteWholeFile(f, "{\"objects\": [1,\n"); },
     ":2:1: not valid JSON"},
    {"Fifo", [](const fs::path& f, std::size_t) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
     ": is a FIFO, not a regular file"},
    {"DevZero", [](const fs::path& f, std::size_t) { fs::create_symlink("/dev/zero", f); },
     ": is a character device, not a regular file"},
    {"Directory", [](const fs::path& f, std::size_t) { fs::create_directory(f); },
     ": is a directory, not a regular file"},
    {"Oversize",
     [](const fs::path& f, std::size_t maxBytes) { WriteWholeFile(f, "{}" + std::string(maxBytes - 1, ' ')); },
     "bytes is more than the"},
};

class BrokenInputTest : public ::testing::TestWithParam<std::tuple<BrokenReader, BrokenKind>> {
 protected:
  void SetUp() override {
    // The asset root is shared by the whole process, and the animator, material and rig readers
    // take no root argument, so it is switched here and put back in TearDown.
    oldRoot_ = Assets::Root();
    Assets::SetRoot(dir_.path().string());
    for (const char* sub : {"scripts", "scenes", "prefabs", "animators", "materials", "rigs"})
      fs::create_directory(dir_ / sub);
  }
  void TearDown() override {
    MaterialLibrary::Clear();
    // Runs before dir_ is destroyed, so the global root does not outlast the directory it names.
    Assets::SetRoot(oldRoot_);
  }

  TestTempDir dir_;
  std::string oldRoot_;
};

TEST_P(BrokenInputTest, IsRefusedWithTheFileNamed) {
  const auto& [reader, kind] = GetParam();
  kind.make(dir_ / reader.file, reader.maxBytes);
  // Starts after the bad file is made, so what it captures comes from the load.
  LogCapture log;
  EXPECT_FALSE(reader.load(dir_.path()));
  // One single message must hold both the file name and the reason; two messages with half each do
  // not count.
  bool named = false;
  for (const std::string& e : log.errors())
    named = named || (e.find(reader.file) != std::string::npos && e.find(kind.expected) != std::string::npos);
  EXPECT_TRUE(named) << "no error naming " << reader.file << " with \"" << kind.expected
                     << "\"; errors: " << ::testing::PrintToString(log.errors());
}

INSTANTIATE_TEST_SUITE_P(Readers, BrokenInputTest,
                         ::testing::Combine(::testing::ValuesIn(kBrokenReaders), ::testing::ValuesIn(kBrokenKinds)),
                         [](const auto& info) {
                           // Gives names such as Scene_Fifo. The test framework accepts just
                           // letters, digits and underscores here, and each name must be unique.
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace th
