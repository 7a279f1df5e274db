/*
 * Lays out text runs in a box with TextLayout::Place and compares the resulting pieces with
 * positions worked out by hand. LayoutTestMeasure replaces real font metrics, so widths follow
 * from byte counts alone. Most tests build runs with LayoutTestRun, place them through
 * LayoutTestPlace and compare with LayoutTestExpect. The markup test calls Place directly because
 * it also needs each piece's size and run index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/TextLayout.h"
#include "platform/Markup.h"

namespace th {
namespace {

// Every byte is half its pixel size wide, so widths are easy to reckon.
float LayoutTestMeasure(std::string_view text, const TextRun&, float size) {
  return static_cast<float>(text.size()) * size * 0.5f;
}

// Fields not set here keep the defaults of TextRun.
TextRun LayoutTestRun(const char* text, float size = 10, bool bold = false) {
  TextRun r;
  r.text = text;
  r.size = size;
  r.bold = bold;
  return r;
}

// Holds its own copy of the text, so a result can outlive the runs it came from, as in the UTF-8
// test where they are temporaries.
struct LayoutTestPiece {
  std::string text;
  float x, y;
};

// The 0.8 passed on is the share of the size that lies above the baseline: a run of size 20 has
// its baseline 16 px below its top.
std::vector<LayoutTestPiece> LayoutTestPlace(const std::vector<TextRun>& runs, Vec2 box,
                                             TextAlignment alignment = TextAlignment::TopLeft, float scale = 1) {
  std::vector<LayoutTestPiece> out;
  for (const TextPiece& p : TextLayout::Place(runs, box, alignment, scale, 0.8f, LayoutTestMeasure))
    out.push_back({std::string(p.text), p.position.x, p.position.y});
  return out;
}

void LayoutTestExpect(const std::vector<LayoutTestPiece>& got, const std::vector<LayoutTestPiece>& want) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test goes
  // on to its next case.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << "piece " << i;
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "piece " << i << " '" << want[i].text << "'";
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "piece " << i << " '" << want[i].text << "'";
  }
}

// A 40 px box holds eight characters: "aaa bbb" takes 35 px and fits, but adding " ccc" makes 55,
// so "ccc" starts the next line at y = 10. Leading spaces give no piece of their own but still
// shift the text, which puts "aa" at x = 10.
TEST(TextLayoutTest, BreaksLinesWithinTheBox) {
  struct Case {
    const char* name;
    const char* text;
    float width;
    std::vector<LayoutTestPiece> want;
  };
  // 5 px a character at size 10.
  const std::vector<Case> cases = {
      {"fits on one line", "aaa bbb", 40, {{"aaa bbb", 0, 0}}},
      {"wraps at the last space that fits", "aaa bbb ccc", 40, {{"aaa bbb", 0, 0}, {"ccc", 0, 10}}},
      {"spaces where a line wraps are dropped", "aaa    bbb", 20, {{"aaa", 0, 0}, {"bbb", 0, 10}}},
      {"leading spaces of the text stay", "  aa", 40, {{"aa", 10, 0}}},
      {"newlines break, empty lines keep their height", "aa\n\nbb", 40, {{"aa", 0, 0}, {"bb", 0, 20}}},
      {"a word wider than the box breaks between characters",
       "abcdefghij",
       20,
       {{"abcd", 0, 0}, {"efgh", 0, 10}, {"ij", 0, 20}}},
      {"a long word after a short one starts its own line",
       "ab cdefgh",
       20,
       {{"ab", 0, 0}, {"cdef", 0, 10}, {"gh", 0, 20}}},
      {"a box narrower than a character still shows every one", "abc", 2, {{"a", 0, 0}, {"b", 0, 10}, {"c", 0, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The height of 100 is more than any case needs, so only the width decides the result.
    LayoutTestExpect(LayoutTestPlace({LayoutTestRun(c.text)}, Vec2(c.width, 100)), c.want);
  }
}

// Each line is aligned by its own width, but the block moves vertically as a whole. Centred,
// "abcd" starts at (40 - 20) / 2 = 10 and "ef" at (40 - 10) / 2 = 15, and the block begins at (50
// - 20) / 2 = 15. At the bottom it begins at 50 - 20 = 30.
TEST(TextLayoutTest, AlignmentPlacesEachLineAndTheBlock) {
  // Lines of 20 and 10 px in a 40 x 50 box; the block is 20 px high.
  struct Case {
    TextAlignment alignment;
    std::vector<LayoutTestPiece> want;
  };
  const std::vector<Case> cases = {
      {TextAlignment::TopLeft, {{"abcd", 0, 0}, {"ef", 0, 10}}},
      {TextAlignment::Top, {{"abcd", 10, 0}, {"ef", 15, 10}}},
      {TextAlignment::Center, {{"abcd", 10, 15}, {"ef", 15, 25}}},
      {TextAlignment::Right, {{"abcd", 20, 15}, {"ef", 30, 25}}},
      {TextAlignment::BottomLeft, {{"abcd", 0, 30}, {"ef", 0, 40}}},
      {TextAlignment::BottomRight, {{"abcd", 20, 30}, {"ef", 30, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    LayoutTestExpect(LayoutTestPlace({LayoutTestRun("abcd\nef")}, Vec2(40, 50), c.alignment), c.want);
  }
}

// A line may break at spaces but not merely where one run meets the next. "aa " and "b" take 20 px
// of the 25, and "cc" would make 30, so the break falls back to the space before "b". In the first
// case "Big " is 4 x 10 px wide, which puts "small" at x = 40.
TEST(TextLayoutTest, RunsOfOneLineShareTheBaselineAndStayOneWord) {
  // "Big" at 20 sits at the top; "small" at 10 drops by 0.8 x (20 - 10).
  LayoutTestExpect(LayoutTestPlace({LayoutTestRun("Big ", 20), LayoutTestRun("small", 10)}, Vec2(200, 100)),
                   {{"Big", 0, 0}, {"small", 40, 8}});
  // "b" and "cc" have no space between them: they move to the next line together.
  LayoutTestExpect(
      LayoutTestPlace({LayoutTestRun("aa "), LayoutTestRun("b", 10, true), LayoutTestRun("cc")}, Vec2(25, 100)),
      {{"aa", 0, 0}, {"b", 0, 10}, {"cc", 5, 10}});
}

TEST(TextLayoutTest, ScaleSizesTheRunsAndMarkupFeedsIt) {
  // Kept in a named variable because the pieces refer back to it by run index below.
  const std::vector<TextRun> runs = Markup::Parse("<b>GO</b> <size=20>up</size>", Color{}, 10);
  // A scale of 2 doubles both the default size of 10 and the tagged size of 20, giving 20 and 40.
  // The smaller run then drops by 0.8 x (40 - 20) = 16.
  std::vector<TextPiece> pieces =
      TextLayout::Place(runs, Vec2(1000, 100), TextAlignment::TopLeft, 2.0f, 0.8f, LayoutTestMeasure);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, "GO");
  EXPECT_FLOAT_EQ(pieces[0].size, 20);
  EXPECT_TRUE(runs[pieces[0].run].bold);
  EXPECT_EQ(pieces[1].text, "up");
  EXPECT_FLOAT_EQ(pieces[1].size, 40);
  EXPECT_FLOAT_EQ(pieces[1].position.x, 30);  // "GO" and the space, 3 x 10 px at size 20
  EXPECT_FLOAT_EQ(pieces[0].position.y, 16);  // on the baseline of the size-40 run
}

// The byte widths hold only while this source is saved and compiled as UTF-8.
TEST(TextLayoutTest, NeverCutsInsideAUtf8Character) {
  // Each "é" is two bytes, 10 px here: two fit in a 20 px box.
  const std::vector<LayoutTestPiece> got = LayoutTestPlace({LayoutTestRun("ééé")}, Vec2(20, 100));
  LayoutTestExpect(got, {{"éé", 0, 0}, {"é", 0, 10}});
}

// No runs, a run without text and a run of spaces alone all give an empty list, so callers must
// not count on a first piece.
TEST(TextLayoutTest, NothingToDrawGivesNoPieces) {
  EXPECT_TRUE(LayoutTestPlace({}, Vec2(10, 10)).empty());
  EXPECT_TRUE(LayoutTestPlace({LayoutTestRun("")}, Vec2(10, 10)).empty());
  EXPECT_TRUE(LayoutTestPlace({LayoutTestRun("   ")}, Vec2(10, 10)).empty());
}

}  // namespace
}  // namespace th
