#pragma once
// A first-in, first-out store of inactive copies of one template, so that
// often-used objects are made once instead of on every use. When the store
// is filled is chosen per pool in the level data.
#include <deque>

#include "platform/Component.h"
#include "platform/ConfigurableEvent.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace th {
class TypeRegistry;
}

namespace TavloGames {

enum class PoolType { Awake, Start, GameStarted, CustomEvent };

class SomePool : public th::Component {
 public:
  static constexpr const char* kTypeName = "SomePool";

  th::ObjectRef PooledObject;
  int Count = 0;
  PoolType CreateType = PoolType::Awake;
  th::ConfigurableEvent Create;  // fills a CustomEvent pool when raised
  bool CreateNewIfNull = true;

  // The oldest object of the store, activated if asked; a new copy when the
  // store is empty and CreateNewIfNull is set; else none.
  th::GameObject* GetPoolObject(bool setActive);
  // Puts obj at the back of the store, deactivated if asked.
  void AddPoolObject(th::GameObject* obj, bool setActive);

  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  friend void RegisterPropTypes(th::TypeRegistry& r);
  friend class SomePoolTestAccess;

  void CreatePool();
  void AppendNewCopy();
  // For level bindings, which cannot take a result.
  void TakePoolObject(bool setActive) { GetPoolObject(setActive); }

  bool PoolIsCreated = false;
  std::deque<th::ObjectRef> PooledObjects;
};

}  // namespace TavloGames
