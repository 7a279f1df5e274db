/*
 * Checks how data files become text and then JSON. DataFile::Read takes a path, a display name and
 * a byte limit and answers with a status; DataFile::ParseJson works on text already in memory;
 * DataFile::ReadJson does both in one call. Errors open with the display name, not the path on
 * disk. The table-driven cases put marker values in the outputs beforehand, to show that a refusal
 * leaves them as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/files/DataFile.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::TestTempDir;
using test::WriteWholeFile;

// Depth 2 gives [[]]. With nothing in front, the bracket at column n opens level n, which makes
// the expected error columns easy to work out.
std::string DataFileNested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// ---- reading files ----

TEST(DataFileReadTest, ReadsARegularFileWhole) {
  TestTempDir dir;
  // 9 bytes plus 100000 spaces, 100009 in all: large, yet well under the limit of 1048576.
  const std::string body = "{\"a\": 1}\n" + std::string(100000, ' ');
  WriteWholeFile(dir / "a.json", body);
  std::string text, error;
  EXPECT_EQ(DataFile::Read(dir / "a.json", "a.json", 1u << 20, text, error), DataFile::Status::Ok) << error;
  EXPECT_EQ(text, body);
}

TEST(DataFileReadTest, MissingFileIsNotFound) {
  TestTempDir dir;
  std::string text, error;
  EXPECT_EQ(DataFile::Read(dir / "none.json", "none.json", 100, text, error), DataFile::Status::NotFound);
  EXPECT_EQ(error, "none.json: file not found");
  // Here the parent directory is absent too, and the answer is the same as for a missing file.
  EXPECT_EQ(DataFile::Read(dir / "none" / "x.json", "x.json", 100, text, error), DataFile::Status::NotFound);
}

// A path that exists but must not be read. The maker is a plain function pointer, so the lambdas
// below cannot capture and get the directory as an argument.
struct DataFileSpecialCase {
  const char* name;
  std::string (*make)(const TestTempDir&);  // returns the path to read
  const char* expected;
};
// Test names and failure messages show the case by its name.
void PrintTo(const DataFileSpecialCase& c, std::ostream* os) {
  *os << c.name;
}

class DataFileSpecialTest : public ::testing::TestWithParam<DataFileSpecialCase> {};

// A FIFO with no writer would block a plain read for ever; a device never ends.
TEST_P(DataFileSpecialTest, IsRefusedWithoutReading) {
  TestTempDir dir;
  const std::string path = GetParam().make(dir);
  // A marker: if any part of the file were stored before the refusal, the last check would see it.
  std::string text = "untouched", error;
  EXPECT_EQ(DataFile::Read(path, "the file", 1u << 20, text, error), DataFile::Status::Unreadable);
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  // rfind with start 0 can match only at the beginning, so this is a prefix test on the display
  // name.
  EXPECT_EQ(error.rfind("the file: ", 0), 0u) << error;
  EXPECT_EQ(text, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DataFileSpecialTest,
    ::testing::Values(DataFileSpecialCase{"Directory",
                                          [](const TestTempDir& d) {
                                            std::filesystem::create_directory(d / "sub.json");
                                            return (d / "sub.json").string();
                                          },
                                          "is a directory, not a regular file"},
                      DataFileSpecialCase{"Fifo",
                                          [](const TestTempDir& d) {
                                            // EXPECT and not ASSERT, because ASSERT returns
                                            // without a value and this lambda must return a path.
                                            EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
                                            return (d / "pipe").string();
                                          },
                                          "is a FIFO, not a regular file"},
                      DataFileSpecialCase{"DevZero", [](const TestTempDir&) { return std::string("/dev/zero"); },
                                          "is a character device"},
                      DataFileSpecialCase{"Oversize",
                                          [](const TestTempDir& d) {
                                            // One byte over the limit, the smallest size that has
                                            // to be refused.
                                            WriteWholeFile(d / "big.json", std::string((1u << 20) + 1, ' '));
                                            return (d / "big.json").string();
                                          },
                                          "1048577 bytes is more than the 1048576 bytes"},
                      DataFileSpecialCase{"SymlinkToFifo",
                                          [](const TestTempDir& d) {
                                            EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
                                            // The link has a harmless name, so the check must look
                                            // at what it points to.
                                            std::filesystem::create_symlink(d / "pipe", d / "link.json");
                                            return (d / "link.json").string();
                                          },
                                          "is a FIFO"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive: 4096 bytes pass a limit of 4096. The content is not JSON, which is fine
// since Read does not parse.
TEST(DataFileReadTest, FileOfExactlyTheLimitIsRead) {
  TestTempDir dir;
  WriteWholeFile(dir / "a", std::string(4096, 'x'));
  std::string text, error;
  EXPECT_EQ(DataFile::Read(dir / "a", "a", 4096, text, error), DataFile::Status::Ok) << error;
  EXPECT_EQ(text.size(), 4096u);
}

// ---- parsing ----

struct DataFileParseCase {
  const char* name;
  std::string text;
  const char* expected;  // substring of the error; empty when the text is accepted
};
// Test names and failure messages show the case by its name.
void PrintTo(const DataFileParseCase& c, std::ostream* os) {
  *os << c.name;
}

class DataFileTextTest : public ::testing::TestWithParam<DataFileParseCase> {};

TEST_P(DataFileTextTest, ReportsFileAndPosition) {
  const DataFileParseCase& c = GetParam();
  // Runs every text through both JSON types, as each is a separate instantiation of the parser and
  // both must give the same verdict and position.
  for (const bool ordered : {false, true}) {
    SCOPED_TRACE(ordered ? "ordered" : "plain");
    std::string error;
    bool ok = false;
    if (ordered) {
      // Another marker: a failed parse must leave the caller's value alone instead of a half-built
      // document.
      nlohmann::ordered_json out = "before";
      ok = DataFile::ParseJson(c.text, "f.json", out, error);
      if (!ok) {
        EXPECT_EQ(out, "before");
      }
    } else {
      nlohmann::json out = "before";
      ok = DataFile::ParseJson(c.text, "f.json", out, error);
      if (!ok) {
        EXPECT_EQ(out, "before");
      }
    }
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(ok) << error;
      // An accepted text has no error to inspect, so go on to the other JSON type.
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // Whatever the input, the message stays a line a person can read.
    EXPECT_LT(error.size(), 400u) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DataFileTextTest,
    ::testing::Values(DataFileParseCase{"Valid", R"({"a": [1, 2.5, "x", null, true, {"b": {}}]})", ""},
                      DataFileParseCase{"Syntax", "{\n  \"a\": 1,,\n}", "f.json:2:10: not valid JSON: syntax error"},
                      DataFileParseCase{"Empty", "", "f.json:1:1: not valid JSON"},
                      DataFileParseCase{"TrailingText", "{} x", "f.json:1:4: not valid JSON"},
                      DataFileParseCase{"NumberOutOfDoubleRange", R"({"Gold": 1e400})",
                                        "f.json:1:14: not valid JSON: number overflow"},
                      DataFileParseCase{"NegativeOverflow", "[-1e400]", "f.json:1:7: not valid JSON: number overflow"},
                      DataFileParseCase{"HugeNumberIsClipped", "[1" + std::string(100000, '0') + "e400]",
                                        "number overflow parsing"},
                      DataFileParseCase{"InvalidUtf8", "[\"\xff\"]", "f.json:1:3: not valid JSON"},
                      DataFileParseCase{"DepthAtTheLimit", DataFileNested(DataFile::kMaxJsonDepth), ""},
                      DataFileParseCase{"OneTooDeep", DataFileNested(DataFile::kMaxJsonDepth + 1),
                                        "f.json:1:129: nested deeper than 128 arrays and objects"},
                      DataFileParseCase{"HundredThousandDeep", DataFileNested(100000), "nested deeper than 128"},
                      DataFileParseCase{"DeepObjects",
                                        [] {
                                          std::string s;
                                          // Each opening piece is 5 characters, so level 129
                                          // starts after 128 * 5 = 640 of them, at column 641.
                                          for (int i = 0; i < 100000; ++i) s += "{\"a\":";
                                          return s + "1" + std::string(100000, '}');
                                        }(),
                                        "f.json:1:641: nested deeper"},
                      DataFileParseCase{"BracketsInStringsDoNotCount", "[\"" + std::string(1000, '[') + "\"]", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileParseTest, DuplicateKeysAreRefusedOnlyWhenAsked) {
  // The two b entries are not neighbours, so comparing each key with just the one before it would
  // miss the repeat.
  const std::string text = R"({"b": 1, "a": 2, "b": 3})";
  DataFile::JsonOptions strict;
  strict.refuseDuplicateKeys = true;
  std::string error;
  nlohmann::ordered_json ordered;
  EXPECT_FALSE(DataFile::ParseJson(text, "f.json", ordered, error, strict));
  EXPECT_EQ(error, "f.json: key \"b\" appears twice in one JSON object");
  nlohmann::json plain;
  EXPECT_FALSE(DataFile::ParseJson(text, "f.json", plain, error, strict));

  // Otherwise the later value wins, and an ordered object keeps the first place.
  ASSERT_TRUE(DataFile::ParseJson(text, "f.json", ordered, error)) << error;
  // b got its place from the first entry and its value from the last, hence 3 ahead of a.
  EXPECT_EQ(ordered.dump(), R"({"b":3,"a":2})");
  ASSERT_TRUE(DataFile::ParseJson(text, "f.json", plain, error)) << error;
  EXPECT_EQ(plain["b"], 3);
}

// An empty key is a key like any other, so its repeat must be noticed and reported with empty
// quotes.
TEST(DataFileParseTest, EmptyKeyTwiceIsADuplicate) {
  DataFile::JsonOptions strict;
  strict.refuseDuplicateKeys = true;
  std::string error;
  nlohmann::ordered_json out;
  EXPECT_FALSE(DataFile::ParseJson(R"({"": 1, "": 2})", "f.json", out, error, strict));
  EXPECT_EQ(error, "f.json: key \"\" appears twice in one JSON object");
}

TEST(DataFileParseTest, OrderedObjectsKeepFileOrder) {
  std::string text = "{";
  // Keys run down while values run up, from k1999 = 0 to k0 = 1999. A type that sorts its keys
  // would start with k0, so the order check below cannot pass by chance.
  for (int i = 0; i < 2000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(1999 - i) + "\":" + std::to_string(i);
  text += "}";
  nlohmann::ordered_json out;
  std::string error;
  ASSERT_TRUE(DataFile::ParseJson(text, "f.json", out, error)) << error;
  ASSERT_EQ(out.size(), 2000u);
  EXPECT_EQ(out.begin().key(), "k1999");
  EXPECT_EQ(out["k0"], 1999);
}

TEST(DataFileReadJsonTest, SyntaxErrorsNameTheGivenName) {
  TestTempDir dir;
  // The text stops after three characters, so the error is at column 4, the end of input.
  WriteWholeFile(dir / "s.json", "[1,");
  nlohmann::json out;
  std::string error;
  EXPECT_EQ(DataFile::ReadJson(dir / "s.json", "scenes/s.json", 100, out, error), DataFile::Status::Syntax);
  EXPECT_EQ(error.rfind("scenes/s.json:1:4: not valid JSON", 0), 0u) << error;
  // t.json was never written. A missing file keeps its own status and is not reported as a syntax
  // error.
  EXPECT_EQ(DataFile::ReadJson(dir / "t.json", "scenes/t.json", 100, out, error), DataFile::Status::NotFound);
}

}  // namespace
}  // namespace th
