/*
 * Checks how markup becomes plain text and styled runs, and which labels apply it. Strip removes
 * the tags it recognises and keeps everything else as literal text. Parse carries a base colour
 * and size through nested tags and starts a new run where the style changes.
 */
#include "platform/Markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "platform/RichText.h"
#include "platform/Text.h"

namespace th {
namespace {

TEST(MarkupTest, StripKeepsTextAndLiteralBrackets) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A rejected opening tag opens nothing, so its closing tag stays as text too: a five-digit
  // colour or a size of 0 leaves the whole input unchanged.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"<b>FPS</b> 60", "FPS 60"},
      {"<color=#ff8800>+</color><size=40><i>12.5</i></size>", "+12.5"},
      {"<b><i>nested</i></b>", "nested"},
      {"<b>left open", "left open"},
      {"3 < 4 and 5 > 2", "3 < 4 and 5 > 2"},
      {"<u>unknown</u>", "<u>unknown</u>"},
      {"</b>stray close", "</b>stray close"},
      {"<color=red>x</color>", "<color=red>x</color>"},  // names are not colours here
      {"<color=#12345>x</color>", "<color=#12345>x</color>"},
      {"<size=0>x</size>", "<size=0>x</size>"},
      {"a <<b>b</b>", "a <b"},
      {"trailing <", "trailing <"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Markup::Strip(c.in), c.out) << "input: " << c.in;
}

TEST(MarkupTest, ParseGivesStyledRuns) {
  const Color white{1, 1, 1, 1};
  // Hex 88 is 136 of 255. Six digits give alpha 1, while the eight-digit colour below ends in 80,
  // which is 128 of 255.
  const Color orange{1, 136.0f / 255, 0, 1};
  const Color halfRed{1, 0, 0, 128.0f / 255};
  // Closing a tag returns to the enclosing style, so "e" has the base colour again; the last
  // colour is never closed and holds to the end.
  const auto runs =
      Markup::Parse("a<b>b<color=#ff8800>c<i>d</i></color></b><size=20>e</size><color=#ff000080>f", white, 36);
  const std::vector<TextRun> expected = {
      {"a", false, false, white, 36}, {"b", true, false, white, 36},  {"c", true, false, orange, 36},
      {"d", true, true, orange, 36},  {"e", false, false, white, 20}, {"f", false, false, halfRed, 36},
  };
  EXPECT_EQ(runs, expected);
}

TEST(MarkupTest, InnermostTagOfAKindClosesFirstAndEqualStylesMerge) {
  const Color base{0, 0, 0, 1};
  // The first closing size tag drops 20 and returns to 10, the second returns to 30. The empty
  // bold pair yields no run.
  const auto runs = Markup::Parse("<size=10>x<size=20>y</size>z</size><b></b>w", base, 30);
  const std::vector<TextRun> expected = {{"x", false, false, base, 10},
                                         {"y", false, false, base, 20},
                                         {"z", false, false, base, 10},
                                         {"w", false, false, base, 30}};
  EXPECT_EQ(runs, expected);
  // Closing a kind that is not innermost leaves the inner one open.
  const std::vector<TextRun> crossed = {
      {"a", true, false, base, 30}, {"b", true, true, base, 30}, {"c", false, true, base, 30}};
  EXPECT_EQ(Markup::Parse("<b>a<i>b</b>c</i>", base, 30), crossed);
}

TEST(TextTest, PlainTextStripsOnlyRichLabels) {
  World world;
  GameObject& obj = world.CreateObject("labels");
  auto* plain = obj.AddComponent<Text>();
  auto* rich = obj.AddComponent<RichText>();
  // Both labels get the same string, so the results differ by type alone.
  plain->text = rich->text = "<b>FPS</b> 60";
  EXPECT_EQ(plain->PlainText(), "<b>FPS</b> 60");
  EXPECT_EQ(rich->PlainText(), "FPS 60");
  // Rich labels are asked for by their own type.
  EXPECT_EQ(obj.GetComponent<RichText>(), rich);
}

}  // namespace
}  // namespace th
