// Game code must not see the runtime behind platform/.
#include "engine/core/World.h"
