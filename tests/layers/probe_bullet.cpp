// Game code must not see the physics library.
#include <btBulletDynamicsCommon.h>
