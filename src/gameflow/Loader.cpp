/*
 * Starts the services on the first frame and then loads the saved level, whose number is used
 * directly as a scene index. Later level changes come back through LoadLevel.
 */
#include "gameflow/Loader.h"

#include "gameflow/Data.h"
#include "gameflow/SdkEvent.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Scene.h"

using TavloGames::Data;

void Loader::OnCreated() {
  if (Loader* earlier = Instance.get(); earlier && earlier != this) th::Scene::Destroy(*earlier);
  Instance = this;
  th::Scene::DontDestroyOnLoad(gameObject());
}

void Loader::OnFirstFrame() {
  LoadSDK();
  LoadLevel();
}

void Loader::LoadSDK() {
  if (TavloGames::SdkEvent* sdk = TavloGames::SdkEvent::Instance.get()) sdk->InitStart();
}

void Loader::LoadLevel() {
  if (Data::Level() <= 0) Data::SetLevel(1);
  int index = Data::Level();
  // With 25 scenes the last index is 24, so a saved level of 25 is replaced by one from 8 to 11.
  const int last = th::Scene::SceneCount() - 1;
  if (index > last) {
    // Half-open ranges: [8, 12), [4, 7), [2, 5).
    if (last >= 20)
      index = th::Random::Range(8, 12);
    else if (last >= 10)
      index = th::Random::Range(4, 7);
    else if (last >= 5)
      index = th::Random::Range(2, 5);
    else
      index = 1;
    // Saved so that the next win counts on from the replayed level; LevelShow is left alone.
    Data::SetLevel(index);
  }
  th::Scene::LoadScene(index);
}

int Loader::GetLevelCount() const {
  return th::Scene::SceneCount() - 1;
}
int Loader::GetLastLevelIndex() const {
  return th::Scene::SceneCount() - 1;
}
