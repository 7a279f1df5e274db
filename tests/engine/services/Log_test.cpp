/*
 * Checks where log lines go: to stderr when no sink is installed, otherwise to each sink in the
 * order they were added. Sinks are shared by the whole process, so each test must remove what it
 * adds or later tests would see a changed route. LogCapture does this through its lifetime, adding
 * a sink when built and removing it when destroyed. The file sink is tested through the real file
 * system in a temporary folder.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/LogCapture.h"
#include "engine/services/LogSinks.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

TEST(LogTest, WithoutSinksLinesGoToStderrWithTheirLevel) {
  // GoogleTest allows one stderr capture at a time, so each start must be matched by
  // GetCapturedStderr before the next.
  testing::internal::CaptureStderr();
  Log::Info("climber ready");
  Log::Error("missing {} on {}", "Rigidbody", "Spider");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[info] climber ready\n[error] missing Rigidbody on Spider\n");
}

TEST(LogTest, SinksReplaceStderrAndRunInOrderUntilRemoved) {
  std::vector<std::string> seen;
  // Both sinks hold seen by reference and so must be removed before the test returns.
  int first = Log::AddSink([&](LogLevel, std::string_view m) { seen.push_back("1:" + std::string(m)); });
  int second = Log::AddSink([&](LogLevel l, std::string_view m) {
    seen.push_back(std::string("2:") + Log::LevelName(l) + ":" + std::string(m));
  });
  ASSERT_NE(first, second);

  testing::internal::CaptureStderr();
  // "Die" reaches both sinks, "Kill" only the second, and the last line goes to stderr because no
  // sink remains.
  Log::Error("Die");
  Log::RemoveSink(first);
  Log::Info("Kill");
  Log::RemoveSink(second);
  Log::Info("back to stderr");
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(seen, (std::vector<std::string>{"1:Die", "2:error:Die", "2:info:Kill"}));
  EXPECT_EQ(err, "[info] back to stderr\n");
}

TEST(LogTest, SinkMayLogAndRemoveItselfWhileRunning) {
  // Installed before the other sink, so it records "outer" before that sink logs "inner". Added
  // the other way round, the two lines would swap.
  LogCapture capture;
  int id = 0;
  // id is captured by reference because its value is known only after AddSink returns; a copy
  // would still be 0 when the sink runs.
  id = Log::AddSink([&](LogLevel, std::string_view m) {
    if (m == "outer") {
      Log::RemoveSink(id);
      Log::Info("inner");
    }
  });
  Log::Info("outer");
  Log::Info("after");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(LogTest, FileSinkAppendsAndFlushesEveryLine) {
  test::TestTempDir dir;
  const auto path = dir / "game.log";
  // An existing line shows that opening the sink appends and does not truncate.
  test::WriteWholeFile(path, "[info] earlier run\n");

  Log::Sink sink = Log::FileSink(path);
  ASSERT_TRUE(sink);
  int id = Log::AddSink(sink);
  Log::Info("Hold Completed");
  Log::Error("bad scene");
  // Read while the sink still holds the file open: the lines must be on disk.
  EXPECT_EQ(test::ReadWholeFile(path), "[info] earlier run\n[info] Hold Completed\n[error] bad scene\n");
  Log::RemoveSink(id);
}

TEST(LogTest, FileSinkOnUnopenablePathReportsAndReturnsEmpty) {
  test::TestTempDir dir;
  // The parent folder does not exist and the sink does not create it, so opening fails.
  const auto path = dir / "no-such-dir" / "game.log";
  // With no sink installed, the report of the failure itself goes to stderr, where it can be read.
  testing::internal::CaptureStderr();
  Log::Sink sink = Log::FileSink(path);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(sink);
  EXPECT_NE(err.find("[error] cannot open log file " + path.string()), std::string::npos) << err;
  // The id 0 means that nothing was added, so there is nothing to remove afterwards.
  EXPECT_EQ(Log::AddSink(sink), 0);  // an empty sink is refused, not called
}

TEST(LogCaptureTest, SeparatesErrorsAndFindsSubstrings) {
  LogCapture capture;
  Log::Info("Spider Distance : 1.5");
  Log::Error("scene 3: object 7: unknown field \"Speed\"");
  Log::Info("Kill");

  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"Spider Distance : 1.5", "scene 3: object 7: unknown field \"Speed\"", "Kill"}));
  EXPECT_EQ(capture.errors(), (std::vector<std::string>{"scene 3: object 7: unknown field \"Speed\""}));
  EXPECT_TRUE(capture.Contains("Distance : 1.5"));
  EXPECT_TRUE(capture.ContainsError("unknown field"));
  // "Kill" was logged, but as info: ContainsError searches the error lines alone.
  EXPECT_FALSE(capture.ContainsError("Kill"));
  EXPECT_FALSE(capture.Contains("Die"));

  capture.Clear();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(LogCaptureTest, NestedCapturesBothSeeLinesAndDestructionUninstalls) {
  LogCapture outer;
  {
    // Ends with the inner block, so "outer only" must reach just the outer capture.
    LogCapture inner;
    Log::Info("both");
    EXPECT_TRUE(inner.Contains("both"));
  }
  Log::Info("outer only");
  EXPECT_EQ(outer.lines(), (std::vector<std::string>{"both", "outer only"}));
}

TEST(LogCaptureTest, StderrIsQuietWhileCapturingAndBackAfter) {
  testing::internal::CaptureStderr();
  {
    // A capture counts as a sink and so turns off the stderr fallback. Once it is destroyed, the
    // fallback works again and only "loose" is printed.
    LogCapture capture;
    Log::Error("captured");
  }
  Log::Error("loose");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] loose\n");
}

}  // namespace
}  // namespace th
