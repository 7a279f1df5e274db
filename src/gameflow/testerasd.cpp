/*
 * Writes one fixed line to the log and keeps no state.
 */
#include "gameflow/testerasd.h"

#include "platform/Log.h"

void testerasd::Test() {
  th::Log::Info("asd");
}
