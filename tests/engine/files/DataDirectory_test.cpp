/*
 * Checks how the directory for saved data is picked and created. Choose is given the override and
 * the environment values as arguments, so its cases run as a table without touching the real
 * environment. Ensure makes a directory with its parents, and Resolve is tried with an override to
 * cover both steps together, with failures logged and an empty optional returned.
 */
#include "engine/files/DataDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/services/LogCapture.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

struct DataDirCase {
  const char* name;
  const char* overrideDir;
  // Null stands for a variable that is not set and "" for one set to nothing; both must be passed
  // over.
  const char* xdg;
  const char* home;
  const char* expected;  // empty: no choice possible
};
// Test names and failure messages show the case by its name.
void PrintTo(const DataDirCase& c, std::ostream* os) {
  *os << c.name;
}

class DataDirectoryChooseTest : public testing::TestWithParam<DataDirCase> {};

TEST_P(DataDirectoryChooseTest, PicksByPrecedence) {
  const DataDirCase& c = GetParam();
  std::string error;
  auto dir = DataDirectory::Choose(c.overrideDir, c.xdg, c.home, error);
  EXPECT_EQ(dir, std::filesystem::path(c.expected));
  // An error text must be present exactly when no directory could be chosen.
  EXPECT_EQ(error.empty(), *c.expected != '\0') << error;
}

// The override is used as given, while the other two sources get "toehold" appended. A relative
// xdg value such as "data" is skipped and the choice falls to home.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryChooseTest,
    testing::Values(DataDirCase{"override_wins", "/tmp/mine", "/x/data", "/home/p", "/tmp/mine"},
                    DataDirCase{"xdg", "", "/x/data", "/home/p", "/x/data/toehold"},
                    DataDirCase{"home", "", nullptr, "/home/p", "/home/p/.local/share/toehold"},
                    DataDirCase{"empty_xdg_ignored", "", "", "/home/p", "/home/p/.local/share/toehold"},
                    DataDirCase{"relative_xdg_ignored", "", "data", "/home/p", "/home/p/.local/share/toehold"},
                    DataDirCase{"nothing_set", "", nullptr, nullptr, ""},
                    DataDirCase{"empty_home", "", nullptr, "", ""}),
    [](const testing::TestParamInfo<DataDirCase>& info) { return std::string(info.param.name); });

TEST(DataDirectoryTest, EnsureCreatesMissingParents) {
  test::TestTempDir tmp;
  const auto dir = tmp / "a" / "b" / "toehold";
  std::string error;
  ASSERT_TRUE(DataDirectory::Ensure(dir, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(DataDirectory::Ensure(dir, error));  // already there is fine
}

TEST(DataDirectoryTest, ResolveReportsADirectoryThatCannotBeMade) {
  test::TestTempDir tmp;
  test::WriteWholeFile(tmp / "file", "x");
  // A path below a regular file cannot be created by any user, so the failure does not depend on
  // permissions.
  const auto dir = tmp / "file" / "toehold";
  LogCapture log;
  EXPECT_FALSE(DataDirectory::Resolve(dir.string()).has_value());
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_TRUE(log.ContainsError("cannot create data directory " + dir.string()));

  std::string error;
  // Here the path itself exists but is a file, so existing alone must not count as success.
  EXPECT_FALSE(DataDirectory::Ensure(tmp / "file", error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;
}

TEST(DataDirectoryTest, ResolveCreatesTheOverride) {
  test::TestTempDir tmp;
  const auto dir = tmp / "data";
  auto got = DataDirectory::Resolve(dir.string());
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, dir);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

}  // namespace
}  // namespace th
