/*
 * Checks that a JSON input script parsed by ScriptedInput reaches game code on the right frames,
 * and that bad scripts are refused with a message that tells what is wrong and where. The timing
 * tests hand the parsed script to a World as its input source, step frames of 1/60 s and turn the
 * input state of each frame into a short text, so a whole run compares as a list of strings. The
 * error tests need no World: they call Parse and search the message for fragments.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/files/ScriptedInput.h"
#include "platform/Input.h"

namespace th {
namespace {

// What game code would read each frame, as a short text; empty when idle.
std::string ScriptedInputFrameText(const InputState& s) {
  // Parts come out in a fixed order: pointer, then keys by rising Key value with down before held,
  // then the axes. The expected strings rely on it, so B pressed together with A is listed after A
  // whatever the script's order.
  std::string out;
  // The space goes in only when something is already there, so an idle frame stays an empty
  // string, which the trace takes as its sign for idle.
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (s.pointerDown) add(fmt::format("down {},{}", s.pointerPosition.x, s.pointerPosition.y));
  if (s.pointerHeld) add("held");
  for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
    if (s.keysDown.test(k)) add(fmt::format("key {}", KeyName(static_cast<Key>(k))));
    if (s.keysHeld.test(k)) add(fmt::format("keyheld {}", KeyName(static_cast<Key>(k))));
  }
  // Floats print in their shortest form, hence "h=1" and "v=0.25" in the expected lists.
  if (s.horizontal != 0) add(fmt::format("h={}", s.horizontal));
  if (s.vertical != 0) add(fmt::format("v={}", s.vertical));
  return out;
}

// Runs the script through a real frame loop at 60 frames a second and
// returns the non-idle frames, with runs of equal frames joined: "121-137: held".
std::vector<std::string> ScriptedInputTrace(const std::string& script, int frames) {
  ScriptedInput input;
  std::string error;
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used in
  // a function that returns one.
  EXPECT_TRUE(input.Parse(script, "trace.json", error)) << error;
  World world;
  // The World gets a pointer to a local object; input is declared before world and so is destroyed
  // after it.
  world.SetInputSource(&input);
  std::vector<std::string> trace;
  std::string runText;
  int runStart = 0;
  // Ends the run that began at runStart. An empty runText is idle time and leaves no entry; a run
  // of one frame prints a single number, as in "30: ...".
  auto close = [&](int lastFrame) {
    if (runText.empty()) return;
    trace.push_back(runStart == lastFrame ? fmt::format("{}: {}", runStart, runText)
                                          : fmt::format("{}-{}: {}", runStart, lastFrame, runText));
  };
  // Counting from 1 makes an event at time 0 show up as "1: ...".
  for (int f = 1; f <= frames; ++f) {
    world.Frame(1.0f / 60);
    const std::string text = ScriptedInputFrameText(world.input());
    // A change of text closes the old run one frame back and opens a new one here. With the hold
    // at 2 s, frame 121 turns "down 540,900 held" into "held" and closes 120; frame 138 turns idle
    // and closes 121-137.
    if (text != runText) {
      close(f - 1);
      runText = text;
      runStart = f;
    }
  }
  // No change of text follows the last run, so without this call a script still active on the
  // final frame would lose its last entry.
  close(frames);
  return trace;
}

// One script and the trace it should give. The frame count has to reach past the last expected
// input, or the final run is cut short: the hold that ends on frame 137 is run for 150 frames.
struct ScriptedInputTimingCase {
  const char* name;
  const char* script;
  int frames;
  std::vector<std::string> expected;
};
// gtest finds this function through the argument's namespace and shows the case by name instead of
// dumping the bytes of the struct.
void PrintTo(const ScriptedInputTimingCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptedInputTiming : public ::testing::TestWithParam<ScriptedInputTimingCase> {};

TEST_P(ScriptedInputTiming, FiresOnTheExpectedFrames) {
  // An event fires on the first frame at or after its time: 0.51 s is 30.6 frames, so frame 31. A
  // duration counts from that frame on: 0.3 s from frame 120 is 18 frames, 120 to 137.
  const ScriptedInputTimingCase& c = GetParam();
  // Presses of one channel queue up, one a frame: taps at 0.5, 0.5 and 0.505 s land on 30, 31 and
  // 32, though the third is due on 31. Channels do not wait for one another, so a tap, A and B
  // share frame 30 and just the second A moves to 31.
  EXPECT_EQ(ScriptedInputTrace(c.script, c.frames), c.expected);
}

// Frame N runs at time N/60: frame 30 is 0.5 s, frame 60 is 1 s.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedInputTiming,
    ::testing::Values(
        ScriptedInputTimingCase{
            "TapIsOneFrame", R"({"events": [{"time": 0.5, "tap": [540, 300]}]})", 40, {"30: down 540,300 held"}},
        ScriptedInputTimingCase{
            "TimeZeroFiresOnFirstFrame", R"({"events": [{"time": 0, "tap": [1, 2]}]})", 5, {"1: down 1,2 held"}},
        ScriptedInputTimingCase{"BetweenFramesFiresOnTheNextOne",
                                R"({"events": [{"time": 0.51, "tap": [1, 2]}]})",
                                40,
                                {"31: down 1,2 held"}},
        ScriptedInputTimingCase{"TwoTapsInOneFrameLandOnConsecutiveFrames",
                                R"({"events": [{"time": 0.5, "tap": [10, 20]}, {"time": 0.5, "tap": [30, 40]},
                                               {"time": 0.505, "tap": [50, 60]}]})",
                                40,
                                {"30: down 10,20 held", "31: down 30,40 held", "32: down 50,60 held"}},
        ScriptedInputTimingCase{
            "KeyIsOneFrame", R"({"events": [{"time": 1.0, "key": "G"}]})", 70, {"60: key G keyheld G"}},
        ScriptedInputTimingCase{"KeyWithDuration",
                                R"({"events": [{"time": 1.0, "key": "Space", "duration": 0.1}]})",
                                70,
                                {"60: key Space keyheld Space", "61-65: keyheld Space"}},
        ScriptedInputTimingCase{"HoldKeepsThePointerDownForItsDuration",
                                R"({"events": [{"time": 2.0, "hold": [540, 900], "duration": 0.3}]})",
                                150,
                                {"120: down 540,900 held", "121-137: held"}},
        ScriptedInputTimingCase{"AxisForADuration",
                                R"({"events": [{"time": 3, "axis": {"Horizontal": 1}, "duration": 1}]})",
                                250,
                                {"180-239: h=1"}},
        ScriptedInputTimingCase{"AxisWithoutDurationStaysUntilTheNextAxisEvent",
                                R"({"events": [{"time": 0.1, "axis": {"Vertical": -0.5}},
                                               {"time": 0.2, "axis": {"Vertical": 0.25, "Horizontal": -1},
                                                "duration": 0.05}]})",
                                30,
                                {"6-11: v=-0.5", "12-14: h=-1 v=0.25"}},
        ScriptedInputTimingCase{"DifferentChannelsShareAFrame",
                                R"({"events": [{"time": 0.5, "tap": [5, 5]}, {"time": 0.5, "key": "A"},
                                               {"time": 0.5, "key": "B"}, {"time": 0.5, "key": "A"}]})",
                                40,
                                {"30: down 5,5 held key A keyheld A key B keyheld B", "31: key A keyheld A"}},
        ScriptedInputTimingCase{
            "TapDuringAHoldPressesAgainAndEndsTheHold",
            R"({"events": [{"time": 0.1, "hold": [1, 1], "duration": 1}, {"time": 0.2, "tap": [2, 2]}]})",
            30,
            {"6: down 1,1 held", "7-11: held", "12: down 2,2 held"}},
        ScriptedInputTimingCase{"ScriptOrderDoesNotMatterOnlyTimes",
                                R"({"events": [{"time": 0.2, "tap": [2, 2]}, {"time": 0.1, "tap": [1, 1]}]})",
                                20,
                                {"6: down 1,1 held", "12: down 2,2 held"}}),
    [](const ::testing::TestParamInfo<ScriptedInputTimingCase>& info) { return std::string(info.param.name); });

TEST(ScriptedInputTest, CountsFiredEvents) {
  ScriptedInput input;
  std::string error;
  ASSERT_TRUE(
      input.Parse(R"({"events": [{"time": 0.1, "tap": [1, 1]}, {"time": 5, "key": "Q"}]})", "count.json", error))
      << error;
  World world;
  world.SetInputSource(&input);
  // Sixty frames reach 1 s, so the tap at 0.1 s has fired and the key at 5 s is still waiting. It
  // counts in eventCount but not in firedCount.
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60);
  EXPECT_EQ(input.eventCount(), 2u);
  EXPECT_EQ(input.firedCount(), 1u);
}

// A script that Parse has to refuse. The case lists fragments instead of the full message, so the
// wording around them may change.
struct ScriptedInputErrorCase {
  const char* name;
  const char* script;
  std::vector<std::string> mentions;  // every one must appear in the message
};
void PrintTo(const ScriptedInputErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ScriptedInputErrors : public ::testing::TestWithParam<ScriptedInputErrorCase> {};

TEST_P(ScriptedInputErrors, NamesTheFileTheEventAndTheReason) {
  const ScriptedInputErrorCase& c = GetParam();
  ScriptedInput input;
  std::string error;
  // One bad event refuses the whole script: in "UnknownKeyName" the first event is fine and Parse
  // still returns false.
  EXPECT_FALSE(input.Parse(c.script, "levels/bad.json", error));
  EXPECT_NE(error.find("'levels/bad.json'"), std::string::npos) << error;
  // Events are numbered from 0, so a fault in the second one must read "events[1]". Asking for
  // position and reason together catches a message that blames the wrong event.
  for (const std::string& m : c.mentions)
    EXPECT_NE(error.find(m), std::string::npos) << "missing '" << m << "' in: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedInputErrors,
    ::testing::Values(
        ScriptedInputErrorCase{"Syntax", "{\"events\": [{\"time\": 1,}]}", {"not valid JSON", "':1:"}},
        ScriptedInputErrorCase{"NotAnObject", "[1, 2]", {"top level"}},
        ScriptedInputErrorCase{"NoEvents", R"({"evnts": []})", {"unknown field 'evnts'"}},
        ScriptedInputErrorCase{"EventsNotAnArray", R"({"events": {}})", {"'events' must be an array"}},
        ScriptedInputErrorCase{"UnknownKeyName",
                               R"({"events": [{"time": 1, "tap": [1, 1]}, {"time": 2, "key": "Gg"}]})",
                               {"events[1]", "unknown key name 'Gg'"}},
        ScriptedInputErrorCase{"NegativeTime",
                               R"({"events": [{"time": -0.5, "tap": [1, 1]}]})",
                               {"events[0]", "'time' must not be negative"}},
        ScriptedInputErrorCase{
            "MissingTime", R"({"events": [{"tap": [1, 1]}]})", {"events[0]", "missing field 'time'"}},
        ScriptedInputErrorCase{"TimeNotANumber",
                               R"({"events": [{"time": "1", "tap": [1, 1]}]})",
                               {"events[0]", "'time' must be a number"}},
        ScriptedInputErrorCase{"NoKind", R"({"events": [{"time": 1}]})", {"events[0]", "exactly one of"}},
        ScriptedInputErrorCase{
            "TwoKinds", R"({"events": [{"time": 1, "tap": [1, 1], "key": "A"}]})", {"events[0]", "exactly one of"}},
        ScriptedInputErrorCase{"HoldWithoutDuration",
                               R"({"events": [{"time": 1, "hold": [1, 1]}]})",
                               {"events[0]", "missing field 'duration'"}},
        ScriptedInputErrorCase{"ZeroDuration",
                               R"({"events": [{"time": 1, "key": "A", "duration": 0}]})",
                               {"events[0]", "'duration' must be greater than 0"}},
        ScriptedInputErrorCase{"TapWithDuration",
                               R"({"events": [{"time": 1, "tap": [1, 1], "duration": 1}]})",
                               {"events[0]", "unknown field 'duration'"}},
        ScriptedInputErrorCase{"MisspeltField",
                               R"({"events": [{"time": 1, "key": "A", "duraton": 1}]})",
                               {"events[0]", "unknown field 'duraton'"}},
        ScriptedInputErrorCase{"TapOffScreen",
                               R"({"events": [{"time": 1, "tap": [1081, 5]}]})",
                               {"events[0]", "outside the 1080x1920 screen"}},
        ScriptedInputErrorCase{"TapNotAPair", R"({"events": [{"time": 1, "tap": [1]}]})", {"events[0]", "[x, y]"}},
        ScriptedInputErrorCase{"UnknownAxis",
                               R"({"events": [{"time": 1, "axis": {"Sideways": 1}}]})",
                               {"events[0]", "unknown axis 'Sideways'"}},
        ScriptedInputErrorCase{"AxisOutOfRange",
                               R"({"events": [{"time": 1, "axis": {"Horizontal": 2}}]})",
                               {"events[0]", "'axis.Horizontal' must lie in -1 .. 1"}},
        ScriptedInputErrorCase{
            "EventNotAnObject", R"({"events": [{"time": 1, "key": "A"}, 7]})", {"events[1]", "must be an object"}}),
    [](const ::testing::TestParamInfo<ScriptedInputErrorCase>& info) { return std::string(info.param.name); });

TEST(ScriptedInputTest, FailedParseKeepsTheOldScript) {
  ScriptedInput input;
  std::string error;
  ASSERT_TRUE(input.Parse(R"({"events": [{"time": 0, "key": "A"}]})", "good.json", error)) << error;
  // The same object is used again, so the refused script meets one already loaded. A Parse that
  // emptied its list before finding the error would leave a count of 0 here.
  EXPECT_FALSE(input.Parse(R"({"events": [{"time": 0, "key": "??"}]})", "bad.json", error));
  EXPECT_EQ(input.eventCount(), 1u);
}

TEST(ScriptedInputTest, MissingFileIsNamed) {
  ScriptedInput input;
  std::string error;
  // A file that cannot be opened is an ordinary failure: false comes back and the message carries
  // the path as it was passed in.
  EXPECT_FALSE(input.LoadFile("/nonexistent/dir/script.json", error));
  EXPECT_NE(error.find("/nonexistent/dir/script.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace th
