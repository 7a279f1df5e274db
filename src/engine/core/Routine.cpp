/*
 * Free functions that pass routine requests to the current world's scheduler. Without a world,
 * starting logs an error and returns an empty handle, stopping does nothing, and the running query
 * answers false.
 */
#include "platform/Routine.h"

#include <exception>

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "platform/Log.h"

namespace th {

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine let an exception escape; stopping");
  std::terminate();
}

RoutineHandle StartRoutine(Component& owner, Routine routine) {
  World* world = World::Current();
  if (!world) {
    Log::Error("StartRoutine: there is no world to run the routine in");
    return {};
  }
  // The scheduler takes over the routine and runs it up to its first wait before this returns.
  return world->scheduler().StartRoutine(owner, std::move(routine));
}

void StopRoutine(RoutineHandle handle) {
  if (World* world = World::Current()) world->scheduler().StopRoutine(handle);
}

void StopAllRoutines(Component& owner) {
  if (World* world = World::Current()) world->scheduler().StopAllRoutines(owner);
}

bool IsRoutineRunning(RoutineHandle handle) {
  World* world = World::Current();
  return world && world->scheduler().IsRunning(handle);
}

}  // namespace th
