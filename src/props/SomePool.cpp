/*
 * Fills a queue with inactive copies of PooledObject at the moment CreateType selects, then hands
 * objects out from the front and takes them in at the back. Every trigger leads to CreatePool, and
 * PoolIsCreated lets only one fill succeed.
 */
#include "props/SomePool.h"

#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace TavloGames {

void SomePool::OnCreated() {
  if (CreateType == PoolType::Awake) CreatePool();
}

void SomePool::OnFirstFrame() {
  switch (CreateType) {
    case PoolType::Awake:
      break;
    case PoolType::Start:
      CreatePool();
      break;
    case PoolType::GameStarted:
      // Subscribing waits until the first frame, and CreatePool takes the subscription off again
      // once the pool is filled.
      if (GameManager::OnGameStarted)
        GameManager::OnGameStarted->Add(this, &SomePool::CreatePool);
      else
        th::Log::Error("SomePool '{}': fills when the game starts, but the scene has no GameManager",
                       gameObject().name());
      break;
    case PoolType::CustomEvent:
      // The event is part of the component, so it is always there to listen to.
      Create.AddListener(this, &SomePool::CreatePool);
      break;
  }
}

void SomePool::CreatePool() {
  if (PoolIsCreated) return;
  // Returns before PoolIsCreated is set, so a later trigger can still fill the pool. A Count of
  // zero or less, by contrast, leaves an empty pool that counts as created.
  if (!PooledObject) {
    th::Log::Error("Tavlo Error : Pooled Object is Null");
    return;
  }
  PooledObjects.clear();
  for (int i = 0; i < Count; ++i) AppendNewCopy();
  PoolIsCreated = true;
  if (GameManager::OnGameStarted) GameManager::OnGameStarted->Remove(this, &SomePool::CreatePool);
}

void SomePool::AppendNewCopy() {
  th::GameObject& copy = th::Scene::Instantiate(*PooledObject);
  copy.SetActive(false);
  PooledObjects.emplace_back(&copy);
}

th::GameObject* SomePool::GetPoolObject(bool setActive) {
  // Objects destroyed while they waited are no longer there to hand out.
  while (!PooledObjects.empty() && !PooledObjects.front()) PooledObjects.pop_front();
  if (PooledObjects.empty()) {
    if (!CreateNewIfNull) return nullptr;
    if (!PooledObject) {
      th::Log::Error("Tavlo Error : Pooled Object is Null");
      return nullptr;
    }
    // The new copy goes through the queue, so the lines below treat it like a stored one.
    AppendNewCopy();
  }
  th::GameObject* obj = PooledObjects.front().get();
  PooledObjects.pop_front();
  if (setActive) obj->SetActive(true);
  return obj;
}

void SomePool::AddPoolObject(th::GameObject* obj, bool setActive) {
  if (!obj) {
    th::Log::Error("SomePool '{}': AddPoolObject was given no object", gameObject().name());
    return;
  }
  // Here setActive true switches the object off; false leaves its state as it was.
  if (setActive) obj->SetActive(false);
  PooledObjects.emplace_back(obj);
}

}  // namespace TavloGames
