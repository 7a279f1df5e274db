/*
 * Checks the texts that show numbers: the reward that counts up, the gold and level labels, and
 * the short money amounts. The label tests put a component in a small world, feed it through the
 * store, Data or the static GameManager events, run frames and read the label back. The converter
 * and rounding tests call their functions directly and need no world.
 */
#include <gtest/gtest.h>

#include <limits>

#include "gameflow/Data.h"
#include "gameflow/GameManager.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "support/UiFixture.h"
#include "ui/FixedFormat.h"
#include "ui/GoldAdder.h"
#include "ui/GoldCounter.h"
#include "ui/LevelCounter.h"
#include "ui/MoneyConverter.h"

namespace TavloGames {
namespace {

class CountersTest : public th::test::UiFixture {
 protected:
  void SetUp() override {
    world.CreateObject("GameManager").AddComponent<GameManager>();
    GameManager::OnGoldChanged->Add([this] { ++goldChanged; });
  }
  th::Text& Label(const char* name) { return *world.CreateObject(name).AddComponent<th::Text>(); }
  int goldChanged = 0;
};

TEST_F(CountersTest, RewardCountsUpInHundredths) {
  struct Case {
    float reward;
    int steps;
    const char* last;
  };
  // 51 falls short after a hundred single-precision steps and takes one more.
  const Case cases[] = {{0, 0, "+0"}, {50, 100, "+50.0"}, {51, 101, "+51.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward);
    th::GameObject& display = world.CreateObject("Reward");
    auto* group = display.AddComponent<th::CanvasGroup>();
    th::Text& text = Label("RewardText");
    auto* adder = world.CreateObject("GoldAdder").AddComponent<GoldAdder>();
    adder->goldObject = group;
    adder->goldText = &text;
    Frames(1);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    // Setting up may already have raised the event, and the loop below takes the first raise as
    // the end of this count.
    goldChanged = 0;
    GameManager::OnGoldAdded->Raise(c.reward);
    // The first step shows inside Raise, before a frame has run: 50 * 0.01 is 0.5, so "+0.5". A
    // reward of 0 is finished there too and skips the loop.
    EXPECT_EQ(text.text, c.steps == 0 ? "+0" : "+" + FormatFixed(c.reward * 0.01f, 1));
    int frames = 0;
    while (goldChanged == 0 && frames < 500) {
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(goldChanged, 1);
    EXPECT_EQ(text.text, c.last);
    // One text per wait of at least a frame.
    EXPECT_EQ(frames, c.steps);
    Frames(31);  // the display's half-second fade
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // The event is shared, so this adder must not answer the next case's reward.
    th::Scene::Destroy(adder->gameObject());
  }
}

TEST_F(CountersTest, GoldLabelShowsWholeGoldAndFollowsChanges) {
  store.SetFloat("Gold", 12.5f);
  th::Text& label = Label("Gold");
  label.gameObject().AddComponent<GoldCounter>();
  Frames(1);
  EXPECT_EQ(label.text, "13");  // F0 rounds halves away from zero
  EXPECT_EQ(goldChanged, 1);    // the new counter refreshed everyone
  // Changing the saved gold does not refresh labels; whoever changes it has to raise OnGoldChanged
  // as well.
  Data::SetGold(700);
  EXPECT_EQ(label.text, "13");  // only on the next event
  GameManager::OnGoldChanged->Raise();
  EXPECT_EQ(label.text, "700");
}

TEST_F(CountersTest, LevelLabelPadsSingleDigits) {
  const std::pair<int, const char*> cases[] = {{7, "Level 07"}, {9, "Level 09"}, {10, "Level 10"}, {12, "Level 12"}};
  for (const auto& [shown, text] : cases) {
    store.SetInt("LevelShow", shown);
    th::Text& label = Label("Level");
    label.gameObject().AddComponent<LevelCounter>();
    Frames(1);
    EXPECT_EQ(label.text, text);
    Data::SetLevelShow(shown + 1);
    Frames(1);
    EXPECT_EQ(label.text, text);  // read once per scene
  }
}

// The suffix follows the power of 1000, and from the fifth on it is two letters: 1e90 is power 30,
// 25 past "aa", so "az", and 1e93 carries to "ba". It is chosen before rounding, which is why
// 999999 gives "1,000.00K" and not "1.00M". Negative amounts are not shortened.
TEST(MoneyConverterTest, ShortTexts) {
  const std::pair<double, const char*> cases[] = {
      {999, "999.00"},
      {1500, "1.50K"},
      {999999, "1,000.00K"},
      {2e6, "2.00M"},
      {3.5e9, "3.50B"},
      {1e12, "1.00T"},
      {1e15, "1.00aa"},
      {1e18, "1.00ab"},
      {1e90, "1.00az"},
      {1e93, "1.00ba"},
      {-1234567, "-1,234,567.00"},
      {0, "0.00"},
      {1.5e306, "1.50dt"},  // p = 102, the largest a double reaches
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  MoneyConverter converter;
  for (const auto& [amount, text] : cases) EXPECT_EQ(converter.GetMoneyString(amount), text) << amount;
  // A new converter must agree with the used one: earlier amounts leave nothing behind that
  // changes a text.
  MoneyConverter fresh;
  EXPECT_EQ(fresh.GetMoneyString(1500), converter.GetMoneyString(1500));
  EXPECT_EQ(MoneyConverter::_ExtendedDigitLetters.size(), 26u);
}

// 2.5 and 0.25 are exact in binary, so these are true halves. A negative that rounds to zero loses
// its sign.
TEST(FixedFormatTest, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(FormatFixed(2.5, 0), "3");
  EXPECT_EQ(FormatFixed(-2.5, 0), "-3");
  EXPECT_EQ(FormatFixed(0.25, 1), "0.3");
  EXPECT_EQ(FormatFixed(-0.01, 1), "0.0");
  EXPECT_EQ(FormatFixed(1.0, 0), "1");
}

}  // namespace
}  // namespace TavloGames
