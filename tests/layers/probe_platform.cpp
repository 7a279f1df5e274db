// Game code builds against platform headers and other game folders; the probes
// that must fail are only worth something while this one builds.
#include "climber/Climber.h"
#include "platform/GameObject.h"
#include "ui/ShopItemLister.h"

int main() {
  return 0;
}
