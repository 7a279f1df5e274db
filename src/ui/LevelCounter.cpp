/*
 * Builds the label with at least two digits: level 7 gives "Level 07", level 12 gives "Level 12".
 */
#include "ui/LevelCounter.h"

#include <string>

#include "gameflow/Data.h"
#include "platform/GameObject.h"
#include "platform/Text.h"

void LevelCounter::OnFirstFrame() {
  const int level = TavloGames::Data::LevelShow();
  if (auto* label = gameObject().GetComponent<th::Text>())
    label->text = std::string("Level ") + (level <= 9 ? "0" : "") + std::to_string(level);
}
