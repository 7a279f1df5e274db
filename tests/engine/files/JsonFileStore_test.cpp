#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestTempDir.h"
#include "engine/files/JsonFileStore.h"
#include "engine/services/LogCapture.h"

namespace th {
namespace {
namespace fs = std::filesystem;

std::vector<fs::path> KeptCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("prefs.json.corrupt-")) out.push_back(e.path());
  return out;
}

class JsonFileStoreTest : public testing::Test {
 protected:
  fs::path prefs() const { return dir_ / "prefs.json"; }
  test::TestTempDir dir_;
  LogCapture log_;
};

TEST_F(JsonFileStoreTest, MissingFileReadsAsEmptyWithoutComplaint) {
  JsonFileStore store(dir_.path());
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_EQ(store.GetInt("Level", 1), 1);
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(fs::exists(prefs()));  // reading alone writes nothing
}

TEST_F(JsonFileStoreTest, ValuesSurviveARestartExactly) {
  {
    JsonFileStore store(dir_.path());
    store.SetInt("Level", 3);
    store.SetInt("Min", INT_MIN);
    store.SetInt("Max", INT_MAX);
    store.SetFloat("Gold", 51.0f);
    store.SetFloat("Tenth", 0.1f);
    store.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("Big", std::numeric_limits<float>::max());
    store.SetFloat("Nan", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("Inf", std::numeric_limits<float>::infinity());
    store.SetFloat("NegInf", -std::numeric_limits<float>::infinity());
    store.SetInt("quote\"and\\slash", 1);
    store.SetInt("Grüße", 2);
    ASSERT_TRUE(store.Save());
  }
  JsonFileStore store(dir_.path());
  EXPECT_TRUE(log_.errors().empty()) << log_.errors().front();
  EXPECT_EQ(store.GetInt("Level"), 3);
  EXPECT_EQ(store.GetInt("Min"), INT_MIN);
  EXPECT_EQ(store.GetInt("Max"), INT_MAX);
  EXPECT_EQ(store.GetFloat("Gold"), 51.0f);
  EXPECT_EQ(store.GetFloat("Tenth"), 0.1f);
  EXPECT_EQ(store.GetFloat("Tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store.GetFloat("Big"), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isnan(store.GetFloat("Nan")));
  EXPECT_EQ(store.GetFloat("Inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetFloat("NegInf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetInt("quote\"and\\slash"), 1);
  EXPECT_EQ(store.GetInt("Grüße"), 2);
  // Types come back as written.
  EXPECT_EQ(store.GetFloat("Level", -1), -1);
  EXPECT_EQ(store.GetInt("Gold", -1), -1);
}

TEST_F(JsonFileStoreTest, FileIsReadableJsonSplitByType) {
  JsonFileStore store(dir_.path());
  store.SetInt("Level", 3);
  store.SetFloat("Gold", 51);
  ASSERT_TRUE(store.Save());
  auto doc = nlohmann::json::parse(test::ReadWholeFile(prefs()));
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"ints": {"Level": 3}, "floats": {"Gold": 51.0}})"));
  EXPECT_TRUE(doc["floats"]["Gold"].is_number_float());
}

TEST_F(JsonFileStoreTest, DeletionsReachTheDiskOnSave) {
  {
    JsonFileStore store(dir_.path());
    store.SetInt("Level", 3);
    store.SetInt("Sound", 0);
    store.Save();
    store.DeleteKey("Sound");
    store.Save();
  }
  JsonFileStore store(dir_.path());
  EXPECT_TRUE(store.HasKey("Level"));
  EXPECT_FALSE(store.HasKey("Sound"));
  store.DeleteAll();
  store.Save();
  EXPECT_FALSE(JsonFileStore(dir_.path()).HasKey("Level"));
}

TEST_F(JsonFileStoreTest, SaveLeavesNoTemporaryFileAndReplacesAStaleOne) {
  JsonFileStore store(dir_.path());
  test::WriteWholeFile(store.tempPath(), "left by a crash");
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(fs::exists(store.tempPath()));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
}

TEST_F(JsonFileStoreTest, FailedSaveKeepsTheOldFileAndTheValuesInMemory) {
  JsonFileStore store(dir_.path());
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  const std::string before = test::ReadWholeFile(prefs());

  // A directory where the temp file must go makes every write attempt fail,
  // even for root.
  fs::create_directories(store.tempPath() / "blocker");
  store.SetInt("Level", 3);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(test::ReadWholeFile(prefs()), before);
  EXPECT_EQ(store.GetInt("Level"), 3);
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_TRUE(log_.ContainsError("cannot save " + prefs().string()));
  EXPECT_TRUE(log_.ContainsError("file on disk is unchanged"));
}

TEST_F(JsonFileStoreTest, SaveIntoADirectoryThatCannotExistFails) {
  test::WriteWholeFile(dir_ / "file", "x");
  JsonFileStore store(dir_ / "file" / "toehold");
  EXPECT_TRUE(log_.errors().empty());  // not being able to read it is a fresh start
  store.SetInt("Level", 2);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log_.ContainsError((dir_ / "file" / "toehold" / "prefs.json").string()));
  EXPECT_EQ(test::ReadWholeFile(dir_ / "file"), "x");
}

struct BrokenPrefsCase {
  const char* name;
  const char* text;
  const char* reason;  // part of the logged message
};

class JsonFileStoreCorruptTest : public testing::TestWithParam<BrokenPrefsCase> {
 protected:
  test::TestTempDir dir_;
};

TEST_P(JsonFileStoreCorruptTest, LogsKeepsTheFileAsideAndStartsEmpty) {
  const BrokenPrefsCase& c = GetParam();
  const fs::path prefs = dir_ / "prefs.json";
  test::WriteWholeFile(prefs, c.text);

  LogCapture log;
  JsonFileStore store(dir_.path());

  ASSERT_EQ(log.errors().size(), 1u);
  const std::string error = log.errors()[0];
  EXPECT_NE(error.find(prefs.string()), std::string::npos) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;

  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_FALSE(store.HasKey("Gold"));
  EXPECT_EQ(store.GetInt("Level", 1), 1);

  const auto kept = KeptCopies(dir_.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], store.keptCorruptCopy());
  EXPECT_NE(error.find(kept[0].string()), std::string::npos) << error;
  EXPECT_EQ(test::ReadWholeFile(kept[0]), c.text);
  EXPECT_FALSE(fs::exists(prefs));

  // The next save writes a fresh file and leaves the kept copy alone.
  store.SetInt("Level", 1);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(test::ReadWholeFile(kept[0]), c.text);
  EXPECT_EQ(JsonFileStore(dir_.path()).GetInt("Level"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JsonFileStoreCorruptTest,
    testing::Values(
        BrokenPrefsCase{"garbage", "\x01\x02 not json at all", "parse error at line 1"},
        BrokenPrefsCase{"truncated", "{\"ints\": {\"Level\": 3}, \"flo", "parse error at line 1, column 28"},
        BrokenPrefsCase{"empty", "", "parse error"},
        BrokenPrefsCase{"top_level_array", "[1, 2]", "expected an object"},
        BrokenPrefsCase{"ints_not_object", R"({"ints": [3]})", "\"ints\" should be an object, found array"},
        BrokenPrefsCase{"int_is_fraction", R"({"ints": {"Level": 3.5}})", "\"ints\".\"Level\": expected a whole number"},
        BrokenPrefsCase{"int_is_text", R"({"ints": {"Level": "3"}})", "\"ints\".\"Level\": expected a whole number"},
        BrokenPrefsCase{"int_too_big", R"({"ints": {"Level": 2147483648}})", "in 32-bit range, found 2147483648"},
        BrokenPrefsCase{"int_too_small", R"({"ints": {"Level": -2147483649}})", "in 32-bit range"},
        BrokenPrefsCase{"float_is_text", R"({"floats": {"Gold": "lots"}})", "\"floats\".\"Gold\": expected a number"},
        BrokenPrefsCase{"float_is_bool", R"({"floats": {"Gold": true}})", "found true"},
        BrokenPrefsCase{"float_is_null", R"({"floats": {"Gold": null}})", "found null"},
        BrokenPrefsCase{"float_out_of_range", R"({"floats": {"Gold": 1e300}})", "in float range"},
        BrokenPrefsCase{"unknown_section", R"({"ints": {}, "strings": {"Name": "x"}})", "unknown entry \"strings\""},
        BrokenPrefsCase{"both_types", R"({"ints": {"Gold": 1}, "floats": {"Gold": 1.0}})", "both as an int and as a float"}),
    [](const testing::TestParamInfo<BrokenPrefsCase>& info) { return std::string(info.param.name); });

TEST_F(JsonFileStoreTest, AcceptsWholeNumbersAsFloatsAndMissingSections) {
  test::WriteWholeFile(prefs(), R"({"floats": {"Gold": 51}})");
  JsonFileStore store(dir_.path());
  EXPECT_TRUE(log_.errors().empty());
  EXPECT_EQ(store.GetFloat("Gold"), 51.0f);
}

TEST_F(JsonFileStoreTest, NeverOverwritesAnEarlierKeptCopy) {
  // Copies kept a moment ago under every name this second could pick.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::vector<fs::path> earlier;
  for (auto t = now - 1; t <= now + 2; ++t) {
    earlier.push_back(dir_ / ("prefs.json.corrupt-" + std::to_string(t)));
    test::WriteWholeFile(earlier.back(), "earlier " + std::to_string(t));
  }
  test::WriteWholeFile(prefs(), "new bad");
  JsonFileStore store(dir_.path());

  EXPECT_EQ(KeptCopies(dir_.path()).size(), earlier.size() + 1);
  EXPECT_EQ(test::ReadWholeFile(store.keptCorruptCopy()), "new bad");
  for (auto t = now - 1; t <= now + 2; ++t)
    EXPECT_EQ(test::ReadWholeFile(earlier[static_cast<size_t>(t - now + 1)]), "earlier " + std::to_string(t));
}

TEST_F(JsonFileStoreTest, ADirectoryInPlaceOfTheFileIsMovedAside) {
  fs::create_directories(prefs() / "inside");
  JsonFileStore store(dir_.path());
  EXPECT_TRUE(log_.ContainsError("is a directory"));
  ASSERT_FALSE(store.keptCorruptCopy().empty());
  EXPECT_TRUE(fs::is_directory(store.keptCorruptCopy() / "inside"));
  store.SetInt("Level", 4);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(JsonFileStore(dir_.path()).GetInt("Level"), 4);
}

}  // namespace
}  // namespace th
