/*
 * Runs JsonFileStore against real files in a temporary directory and checks that saves survive a
 * restart, that a bad file is kept aside and never overwritten, and that a failed save loses
 * nothing. Loading happens in the constructor, so each test prepares the files first, opens a
 * store, then looks at its values, the captured log and the directory. A store holds a lock on its
 * directory for as long as it lives; a second one opened meanwhile can read but not write. Tests
 * that need a true restart therefore end the first store in an inner scope. Deferred stores also
 * need EndFrame, Flush or destruction before a save is on disk.
 */
#include "engine/files/JsonFileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/files/DataFile.h"
#include "engine/services/LogCapture.h"
#include "support/TestTempDir.h"

namespace th {
namespace {
namespace fs = std::filesystem;

// Matches by name prefix, since the suffix depends on the time of the load. The order is whatever
// the directory gives, so callers rely on the count or on a single entry.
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
  // Captures what the stores log. Stores are local to the test bodies, so they are gone before the
  // capture and the directory are.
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
    // The scope ends this store and with it the lock, so the one opened below is a real restart
    // and not a read-only second copy.
    JsonFileStore store(dir_.path());
    store.SetInt("Level", 3);
    store.SetInt("Min", INT_MIN);
    store.SetInt("Max", INT_MAX);
    store.SetFloat("Gold", 51.0f);
    store.SetFloat("Tenth", 0.1f);
    // The smallest and largest floats, like 0.1f, show whether the text form keeps enough digits
    // to give back the same bits.
    store.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("Big", std::numeric_limits<float>::max());
    // JSON has no number for NaN or the infinities, so these three need a form of their own in the
    // file.
    store.SetFloat("Nan", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("Inf", std::numeric_limits<float>::infinity());
    store.SetFloat("NegInf", -std::numeric_limits<float>::infinity());
    // Keys with quotes, backslashes and non-ASCII letters must be escaped on writing and restored
    // on reading.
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
  // NaN is not equal to itself, so a plain comparison would fail even for a correct value.
  EXPECT_TRUE(std::isnan(store.GetFloat("Nan")));
  EXPECT_EQ(store.GetFloat("Inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetFloat("NegInf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetInt("quote\"and\\slash"), 1);
  EXPECT_EQ(store.GetInt("Grüße"), 2);
  // Types come back as written.
  EXPECT_EQ(store.GetFloat("Level", -1), -1);
  // A key read as the other type gives the caller's default, not a converted value.
  EXPECT_EQ(store.GetInt("Gold", -1), -1);
}

TEST_F(JsonFileStoreTest, FileIsReadableJsonSplitByType) {
  JsonFileStore store(dir_.path());
  store.SetInt("Level", 3);
  store.SetFloat("Gold", 51);
  ASSERT_TRUE(store.Save());
  auto doc = nlohmann::json::parse(test::ReadWholeFile(prefs()));
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"ints": {"Level": 3}, "floats": {"Gold": 51.0}})"));
  // The JSON library treats 51 and 51.0 as equal, so the comparison above cannot show that the
  // value was written as a float.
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
  // Opened while the first store still holds the lock, so this one is a read-only copy; that is
  // enough to see what is on disk.
  EXPECT_FALSE(JsonFileStore(dir_.path()).HasKey("Level"));
}

TEST_F(JsonFileStoreTest, TempFilesOfADeadWriterAreSweptAndSavesLeaveNone) {
  // What a writer killed mid-save leaves, and the fixed name older builds used.
  test::WriteWholeFile(dir_ / "prefs.json.tmp-4242-0", "left by a crash");
  test::WriteWholeFile(dir_ / "prefs.json.tmp", "left by an older build");
  JsonFileStore store(dir_.path());
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // The lock file stays while the store is open. There is no backup, because this first save
  // replaced nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.json", "prefs.json.lock"}));
}

TEST_F(JsonFileStoreTest, EachSaveKeepsThePreviousFileAsTheBackup) {
  JsonFileStore store(dir_.path());
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(fs::exists(store.backupPath()));  // nothing came before
  const std::string first = test::ReadWholeFile(prefs());
  store.SetInt("Level", 3);
  ASSERT_TRUE(store.Save());
  // Compared byte for byte: the backup is the earlier file itself, not a new rendering of its
  // values.
  EXPECT_EQ(test::ReadWholeFile(store.backupPath()), first);
  EXPECT_EQ(JsonFileStore(dir_.path()).GetInt("Level"), 3);
}

TEST_F(JsonFileStoreTest, FailedSaveKeepsTheOldFileAndTheValuesInMemory) {
  JsonFileStore store(dir_.path());
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  const std::string before = test::ReadWholeFile(prefs());

  // Nothing can be renamed over a directory that is not empty, even by root.
  fs::rename(prefs(), dir_ / "kept");
  // Done after the store was opened; a directory found in place of the file at load would be moved
  // aside instead of blocking the save.
  fs::create_directories(prefs() / "blocker");
  store.SetInt("Level", 3);
  EXPECT_FALSE(store.Save());
  // Flush goes on reporting the failure for as long as the values are not on disk.
  EXPECT_FALSE(store.Flush());
  EXPECT_NE(store.saveProblem().find("renaming"), std::string::npos) << store.saveProblem();
  EXPECT_TRUE(fs::is_directory(prefs() / "blocker"));
  EXPECT_EQ(test::ReadWholeFile(dir_ / "kept"), before);
  EXPECT_EQ(store.GetInt("Level"), 3);
  // Save and Flush both failed, yet the same problem is logged only once.
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_TRUE(log_.ContainsError("cannot save " + prefs().string()));
  EXPECT_TRUE(log_.ContainsError("file on disk is unchanged"));
  // No temp file is left behind by the failed attempt.
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("prefs.json.tmp")) << e.path();

  fs::remove_all(prefs());
  // With the obstacle gone the store recovers by itself: the values kept in memory are written and
  // the problem text is cleared.
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(store.saveProblem().empty());
}

TEST_F(JsonFileStoreTest, SaveIntoADirectoryThatCannotExistFails) {
  test::WriteWholeFile(dir_ / "file", "x");
  // The parent is a regular file, so the directory cannot be made. That matters only at the first
  // save, not at loading.
  JsonFileStore store(dir_ / "file" / "toehold");
  EXPECT_TRUE(log_.errors().empty());  // not being able to read it is a fresh start
  store.SetInt("Level", 2);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log_.ContainsError((dir_ / "file" / "toehold" / "prefs.json").string()));
  EXPECT_EQ(test::ReadWholeFile(dir_ / "file"), "x");
}

struct BrokenPrefsCase {
  const char* name;
  // An owned string, because some cases build texts of many thousands of characters at run time.
  std::string text;
  const char* reason;  // part of the logged message
};
// Test names and failure messages show the case by its name.
void PrintTo(const BrokenPrefsCase& c, std::ostream* os) {
  *os << c.name;
}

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

  // Stops the test when the count is wrong, since the next line takes the first entry.
  ASSERT_EQ(log.errors().size(), 1u);
  const std::string error = log.errors()[0];
  EXPECT_NE(error.find(prefs.string()), std::string::npos) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error.substr(0, 500);
  // Some cases hold 100000 characters or more, and quoting them whole would flood the log.
  EXPECT_LT(error.size(), 1000u) << "the message quotes only a little of the file";

  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_FALSE(store.HasKey("Gold"));
  EXPECT_EQ(store.GetInt("Level", 1), 1);

  const auto kept = KeptCopies(dir_.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], store.keptCorruptCopy());
  EXPECT_NE(error.find(kept[0].string()), std::string::npos) << error;
  // The copy must hold the original bytes, so that a player's damaged save can still be examined
  // or repaired.
  EXPECT_EQ(test::ReadWholeFile(kept[0]), c.text);
  EXPECT_FALSE(fs::exists(prefs));

  // The next save writes a fresh file and leaves the kept copy alone.
  store.SetInt("Level", 1);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(test::ReadWholeFile(kept[0]), c.text);
  // Reads through a second store while the first is open, which works because a locked directory
  // can still be read.
  EXPECT_EQ(JsonFileStore(dir_.path()).GetInt("Level"), 1);
}

// The limits are tried just past their edge: 2147483648 and -2147483649 lie one outside the 32-bit
// range, and the 17th bracket is the first beyond a depth of 16. The truncated text has 27
// characters, so the error is at column 28. 1e300 fits a double but not a float, whereas 1e400
// fits neither. The too_large text is valid JSON followed by spaces, so its size alone is the
// reason for refusing it.
INSTANTIATE_TEST_SUITE_P(
    Files, JsonFileStoreCorruptTest,
    testing::Values(
        BrokenPrefsCase{"garbage", "\x01\x02 not json at all", "prefs.json:1:1: not valid JSON"},
        BrokenPrefsCase{"truncated", "{\"ints\": {\"Level\": 3}, \"flo", "prefs.json:1:28: not valid JSON"},
        BrokenPrefsCase{"empty", "", "not valid JSON"},
        BrokenPrefsCase{"top_level_array", "[1, 2]", "expected an object"},
        BrokenPrefsCase{"ints_not_object", R"({"ints": [3]})", "\"ints\" should be an object, found array"},
        BrokenPrefsCase{"int_is_fraction", R"({"ints": {"Level": 3.5}})",
                        "\"ints\".\"Level\": expected a whole number"},
        BrokenPrefsCase{"int_is_text", R"({"ints": {"Level": "3"}})", "\"ints\".\"Level\": expected a whole number"},
        BrokenPrefsCase{"int_too_big", R"({"ints": {"Level": 2147483648}})", "in 32-bit range, found 2147483648"},
        BrokenPrefsCase{"int_too_small", R"({"ints": {"Level": -2147483649}})", "in 32-bit range"},
        BrokenPrefsCase{"float_is_text", R"({"floats": {"Gold": "lots"}})", "\"floats\".\"Gold\": expected a number"},
        BrokenPrefsCase{"float_is_bool", R"({"floats": {"Gold": true}})", "found true"},
        BrokenPrefsCase{"float_is_null", R"({"floats": {"Gold": null}})", "found null"},
        BrokenPrefsCase{"float_out_of_range", R"({"floats": {"Gold": 1e300}})", "in float range"},
        BrokenPrefsCase{"unknown_section", R"({"ints": {}, "strings": {"Name": "x"}})", "unknown entry \"strings\""},
        BrokenPrefsCase{"both_types", R"({"ints": {"Gold": 1}, "floats": {"Gold": 1.0}})",
                        "both as an int and as a float"},
        // Past the double range: the parser itself refuses the number.
        BrokenPrefsCase{"number_past_double", R"({"ints":{},"floats":{"Gold":1e400}})", "number overflow"},
        BrokenPrefsCase{"deep_nesting", std::string(100000, '['), "prefs.json:1:17: nested deeper than 16"},
        BrokenPrefsCase{"deep_value", R"({"ints": {"Level": )" + std::string(5000, '[') + std::string(5000, ']') + "}}",
                        "nested deeper than"},
        BrokenPrefsCase{"array_value", R"({"ints": {"Level": [[1], {"a": 2}]}})",
                        "expected a whole number in 32-bit range, found array"},
        BrokenPrefsCase{"long_text_value", R"({"floats": {"Gold": ")" + std::string(100000, 'x') + "\"}}",
                        "found \"xxxxxxxx"},
        BrokenPrefsCase{"too_large", R"({"ints": {"Level": 3}})" + std::string(DataFile::kSaveMaxBytes, ' '),
                        "is more than the 1048576 bytes"}),
    [](const testing::TestParamInfo<BrokenPrefsCase>& info) { return std::string(info.param.name); });

TEST_F(JsonFileStoreTest, AcceptsWholeNumbersAsFloatsAndMissingSections) {
  // 51 without a fraction is an integer in JSON, but the section decides the type, so it loads as
  // a float. The absent "ints" section counts as empty.
  test::WriteWholeFile(prefs(), R"({"floats": {"Gold": 51}})");
  JsonFileStore store(dir_.path());
  EXPECT_TRUE(log_.errors().empty());
  EXPECT_EQ(store.GetFloat("Gold"), 51.0f);
}

TEST_F(JsonFileStoreTest, NeverOverwritesAnEarlierKeptCopy) {
  // Copies kept a moment ago under every name this second could pick.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::vector<fs::path> earlier;
  // Four names, from one second before now to two after, so a clock tick between this line and the
  // load still lands on a taken name.
  for (auto t = now - 1; t <= now + 2; ++t) {
    earlier.push_back(dir_ / ("prefs.json.corrupt-" + std::to_string(t)));
    test::WriteWholeFile(earlier.back(), "earlier " + std::to_string(t));
  }
  test::WriteWholeFile(prefs(), "new bad");
  JsonFileStore store(dir_.path());

  // The four earlier copies plus the new one make five; fewer would mean that one was replaced.
  EXPECT_EQ(KeptCopies(dir_.path()).size(), earlier.size() + 1);
  EXPECT_EQ(test::ReadWholeFile(store.keptCorruptCopy()), "new bad");
  // The index undoes the loop above: t = now - 1 is entry 0 and t = now + 2 is entry 3.
  for (auto t = now - 1; t <= now + 2; ++t)
    EXPECT_EQ(test::ReadWholeFile(earlier[static_cast<size_t>(t - now + 1)]), "earlier " + std::to_string(t));
}

TEST_F(JsonFileStoreTest, ADirectoryInPlaceOfTheFileIsMovedAside) {
  fs::create_directories(prefs() / "inside");
  JsonFileStore store(dir_.path());
  EXPECT_TRUE(log_.ContainsError("is a directory"));
  ASSERT_FALSE(store.keptCorruptCopy().empty());
  // The directory is moved with its contents, not deleted, and the name is then free for the next
  // save.
  EXPECT_TRUE(fs::is_directory(store.keptCorruptCopy() / "inside"));
  store.SetInt("Level", 4);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(JsonFileStore(dir_.path()).GetInt("Level"), 4);
}

struct OddFileCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*make)(const fs::path& prefs);
  const char* reason;
};

class JsonFileStoreOddFileTest : public testing::TestWithParam<OddFileCase> {
 protected:
  test::TestTempDir dir_;
};

// None of these may block or fill memory; each is set aside like any bad file.
TEST_P(JsonFileStoreOddFileTest, IsRefusedWithoutReadingIt) {
  const fs::path prefs = dir_ / "prefs.json";
  GetParam().make(prefs);
  LogCapture log;
  JsonFileStore store(dir_.path());
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find(GetParam().reason), std::string::npos) << log.errors()[0];
  EXPECT_FALSE(store.keptCorruptCopy().empty());
  store.SetInt("Level", 2);
  // Saving has to put a regular file in place; writing through the link or into the FIFO would
  // leave nothing to read back.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(JsonFileStore(dir_.path()).GetInt("Level"), 2);
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so the kind of
// file must be checked before any read. The link case also shows that the check looks at the
// target, not at the link.
INSTANTIATE_TEST_SUITE_P(
    Files, JsonFileStoreOddFileTest,
    testing::Values(OddFileCase{"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
                                "is a FIFO"},
                    OddFileCase{"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                                "is a character device, not a regular file"}),
    [](const testing::TestParamInfo<OddFileCase>& info) { return std::string(info.param.name); });

class JsonFileStoreBackupTest : public JsonFileStoreTest {
 protected:
  // Two good saves, so the backup holds Level 2 and the main file Level 3.
  void SaveTwice() {
    // Local to the helper, so the lock is released on return and the test can open a store that
    // may write.
    JsonFileStore store(dir_.path());
    store.SetInt("Level", 2);
    store.SetFloat("Gold", 101);
    ASSERT_TRUE(store.Save());
    store.SetInt("Level", 3);
    store.SetFloat("Gold", 152);
    ASSERT_TRUE(store.Save());
  }
};

TEST_F(JsonFileStoreBackupTest, AnUnreadableMainFileFallsBackToTheBackupAndPutsItBack) {
  SaveTwice();
  test::WriteWholeFile(prefs(), "{\"ints\": {\"Lev");  // torn by something outside the game
  {
    JsonFileStore store(dir_.path());
    EXPECT_TRUE(store.restoredFromBackup());
    // Level 2 and Gold 101 come from the same save, so the backup is taken as a whole and not
    // mixed with the broken file.
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_EQ(store.GetFloat("Gold"), 101.0f);
    // The damage and the recovery are told in a single message.
    ASSERT_EQ(log_.errors().size(), 1u);
    EXPECT_TRUE(log_.ContainsError("restored the previous save from " + store.backupPath().string()));
    EXPECT_EQ(test::ReadWholeFile(store.keptCorruptCopy()), "{\"ints\": {\"Lev");
  }
  // Written back at once: a crash now would not lose it.
  JsonFileStore again(dir_.path());
  // This load finds a good main file, so it no longer needs the backup, and the value is still
  // that of the restored save.
  EXPECT_FALSE(again.restoredFromBackup());
  EXPECT_EQ(again.GetInt("Level"), 2);
}

TEST_F(JsonFileStoreBackupTest, ABadBackupToleratesAndStartsFromDefaults) {
  SaveTwice();
  test::WriteWholeFile(prefs(), "garbage");
  // Valid JSON but not an object, so the backup has to pass the same checks as the main file.
  test::WriteWholeFile(dir_ / "prefs.json.bak", "[]");
  JsonFileStore store(dir_.path());
  EXPECT_FALSE(store.restoredFromBackup());
  EXPECT_FALSE(store.HasKey("Level"));
  // One message covers both files, so the log shows a single event with its outcome.
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_TRUE(log_.ContainsError("the backup is unusable too (" + store.backupPath().string()));
  EXPECT_TRUE(log_.ContainsError("starting from defaults"));
}

TEST_F(JsonFileStoreBackupTest, AMissingMainFileIsAFreshStartEvenWithABackup) {
  // Deleting prefs.json is how a player resets; the backup must not undo it.
  SaveTwice();
  fs::remove(prefs());
  JsonFileStore store(dir_.path());
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(JsonFileStoreBackupTest, ASaveTheCheckRefusesIsSetAsideLikeABrokenOne) {
  SaveTwice();
  // Well formed, with the text form of NaN, so the file itself loads and only the check below can
  // refuse it.
  test::WriteWholeFile(prefs(), R"({"ints": {"Level": 9}, "floats": {"Gold": "NaN"}})");
  JsonFileStore::Options options;
  // Sees the loaded values through the read interface. An empty string accepts them, and any other
  // text is the reason that goes into the log.
  options.check = [](const KeyValueStore& saved) {
    return std::isfinite(saved.GetFloat("Gold")) ? std::string() : std::string("gold is not finite");
  };
  JsonFileStore store(dir_.path(), options);
  EXPECT_TRUE(log_.ContainsError("gold is not finite"));
  EXPECT_FALSE(store.keptCorruptCopy().empty());
  // Level 9 was readable but came from the refused save, so it is dropped together with the bad
  // Gold.
  EXPECT_EQ(store.GetInt("Level"), 2);
  EXPECT_EQ(store.GetFloat("Gold"), 101.0f);
}

class JsonFileStoreTwoCopiesTest : public JsonFileStoreTest {};

TEST_F(JsonFileStoreTwoCopiesTest, TheSecondCopyReadsButNeverWrites) {
  JsonFileStore first(dir_.path());
  first.SetInt("Level", 2);
  ASSERT_TRUE(first.Save());
  const std::string saved = test::ReadWholeFile(prefs());
  EXPECT_FALSE(first.readOnly());
  {
    JsonFileStore second(dir_.path());
    // The lock counts per store, not per process, so two stores inside this test act like two
    // running copies.
    EXPECT_TRUE(second.readOnly());
    EXPECT_TRUE(log_.ContainsError("in use by another running copy"));
    // Both stores live in the test process, so the holder named in the message is the test itself.
    EXPECT_TRUE(log_.ContainsError("held by process " + std::to_string(::getpid())));
    EXPECT_EQ(second.GetInt("Level"), 2);
    // Changes only this store's memory; the comparison with the saved text below shows that
    // nothing reached the disk.
    second.SetInt("Level", 7);
    EXPECT_FALSE(second.Save());
    EXPECT_FALSE(second.Save());
    EXPECT_FALSE(second.Flush());
    EXPECT_NE(second.saveProblem().find("another running copy"), std::string::npos);
    EXPECT_EQ(test::ReadWholeFile(prefs()), saved);
    // One entry comes from opening the locked directory and one from the first refused save; the
    // second Save and the Flush add none.
    EXPECT_EQ(log_.errors().size(), 2u) << "the refusal is logged once, not at every save";
  }
  // The first copy is not disturbed, and after it ends the directory is free.
  first.SetInt("Level", 3);
  EXPECT_TRUE(first.Save());
}

TEST_F(JsonFileStoreTwoCopiesTest, TheLockGoesWithTheStore) {
  { JsonFileStore first(dir_.path()); }
  JsonFileStore next(dir_.path());
  // The lock file may still be there after the first store ends; what counts is whether a living
  // store holds it.
  EXPECT_FALSE(next.readOnly());
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(JsonFileStoreTwoCopiesTest, TheSecondCopyLeavesABadFileWhereItIs) {
  JsonFileStore first(dir_.path());
  // Written after the first store has loaded, so only the second one meets the bad file.
  test::WriteWholeFile(prefs(), "garbage");
  JsonFileStore second(dir_.path());
  // Moving the file aside would be a write too, and the directory belongs to the first copy.
  EXPECT_TRUE(second.keptCorruptCopy().empty());
  EXPECT_EQ(test::ReadWholeFile(prefs()), "garbage");
  EXPECT_TRUE(log_.ContainsError("so it stays where it is"));
}

class JsonFileStoreDeferredTest : public JsonFileStoreTest {
 protected:
  // Deferred stores separate asking for a save from writing it: Save returns at once and EndFrame
  // hands over what the frame collected.
  static JsonFileStore::Options Deferred() {
    JsonFileStore::Options o;
    o.writes = JsonFileStore::Writes::Deferred;
    return o;
  }
};

TEST_F(JsonFileStoreDeferredTest, TheWritesOfAFrameReachTheDiskTogether) {
  JsonFileStore store(dir_.path(), Deferred());
  store.SetInt("Level", 2);
  EXPECT_TRUE(store.Save());
  store.SetInt("LevelShow", 2);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(fs::exists(prefs())) << "nothing is written before the frame ends";
  store.SetFloat("Gold", 51);
  EXPECT_TRUE(store.Save());
  store.EndFrame();
  // Flush waits until the handed-over write is done, so the file can be read right after it.
  ASSERT_TRUE(store.Flush());
  auto doc = nlohmann::json::parse(test::ReadWholeFile(prefs()));
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"ints": {"Level": 2, "LevelShow": 2}, "floats": {"Gold": 51.0}})"));
  // Three saves written one by one would have left a backup of the second, so its absence proves
  // they were joined.
  EXPECT_FALSE(fs::exists(store.backupPath())) << "one write, so nothing was replaced";
}

TEST_F(JsonFileStoreDeferredTest, NothingSavedIsLostAtTheEnd) {
  {
    JsonFileStore store(dir_.path(), Deferred());
    store.SetInt("Level", 5);
    store.Save();
    store.EndFrame();
    // This change comes after the last EndFrame, so just the store's destruction can bring it to
    // the disk.
    store.SetInt("LevelShow", 5);
    store.Save();  // no EndFrame after this one
  }
  // A plain store is enough for reading back, as both kinds use the same file.
  JsonFileStore store(dir_.path());
  EXPECT_EQ(store.GetInt("Level"), 5);
  EXPECT_EQ(store.GetInt("LevelShow"), 5);
}

TEST_F(JsonFileStoreDeferredTest, AFailedWriteIsReportedOnTheFrameThread) {
  JsonFileStore store(dir_.path(), Deferred());
  // Made after the store was opened, so that it blocks the rename instead of being moved aside at
  // load.
  fs::create_directories(prefs() / "blocker");
  store.SetInt("Level", 2);
  EXPECT_TRUE(store.Save());  // not known yet
  // The first moment the failure can be known: Flush carries out the pending write and returns its
  // result.
  EXPECT_FALSE(store.Flush());
  EXPECT_NE(store.saveProblem().find("renaming"), std::string::npos) << store.saveProblem();
  ASSERT_EQ(log_.errors().size(), 1u);
  EXPECT_TRUE(log_.ContainsError("cannot save " + prefs().string()));
  store.SetInt("Level", 3);
  // In this mode Save answers with the result of the last finished write. The new value is still
  // taken and goes out with the next one.
  EXPECT_FALSE(store.Save()) << "the last write failed";

  fs::remove_all(prefs());
  store.EndFrame();
  EXPECT_TRUE(store.Flush());
  EXPECT_TRUE(store.saveProblem().empty());
  // Level 3 was set while saving was failing, so its presence shows that a false result from Save
  // does not discard the request.
  EXPECT_EQ(nlohmann::json::parse(test::ReadWholeFile(prefs()))["ints"]["Level"], 3);
}

}  // namespace
}  // namespace th
