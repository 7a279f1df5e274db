/*
 * Owns the objects and components of a running game and drives them through a fixed sequence of
 * steps per frame. Creation, activation, reparenting and destruction all end in a few hook
 * routines, which use flags on the component to keep created, enabled, disabled and destroyed
 * calls paired. Handles resolve through slot tables, while the per-step lists hold raw pointers.
 * Retired components and objects therefore move to a graveyard, and Compact clears the lists
 * before it frees the memory. Destruction requests and scene loads are queued and carried out at
 * the end of the frame.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TweenEngine.h"
#include "platform/ConfigurableEvent.h"
#include "platform/Log.h"

namespace th {

namespace {
// Object and component references carry only a handle, so they resolve against whichever world
// this points to.
World* g_currentWorld = nullptr;
// New slots of every world start from this counter, so a handle kept from one
// world (a static Instance, say) never answers in a later one.
uint32_t g_nextSlotGeneration = 1;

// T has to be the exact storage type of the field, or the element type for an array, because the
// address arrives untyped and the cast is unchecked.
template <class T>
void CopyFieldAs(const FieldInfo& f, Component& src, Component& dst) {
  if (f.isArray)
    *static_cast<std::vector<T>*>(f.address(dst)) = *static_cast<std::vector<T>*>(f.address(src));
  else
    *static_cast<T*>(f.address(dst)) = *static_cast<T*>(f.address(src));
}
}  // namespace

namespace detail {
GameObject* ResolveObject(Handle h) {
  return g_currentWorld ? g_currentWorld->Resolve(h) : nullptr;
}
Component* ResolveComponent(Handle h) {
  return g_currentWorld ? g_currentWorld->ResolveComponent(h) : nullptr;
}
Handle HandleOf(const GameObject* obj) {
  return obj ? obj->handle() : Handle{};
}
Handle HandleOf(const Component* c) {
  return c ? c->handle() : Handle{};
}
}  // namespace detail

// The new world becomes current at once and remembers the one before it, so that its destructor
// can hand control back.
World::World()
    : objectSlots_(g_nextSlotGeneration),
      componentSlots_(g_nextSlotGeneration),
      scheduler_(std::make_unique<Scheduler>(*this)),
      tweens_(std::make_unique<TweenEngine>(*this)) {
  RegisterEngineTypes();
  previousCurrent_ = g_currentWorld;
  g_currentWorld = this;
}

// Teardown ends tweens silently, runs the queued destruction, then destroys what is left from the
// top of each tree. The slots are scanned instead of the root list because templates are not in
// that list.
World::~World() {
  World* outer = g_currentWorld;
  g_currentWorld = this;  // hooks that run during teardown act on this world
  // Tween callbacks are game steps (a kill callback places a handhold and
  // raises events); none may run into a world half torn down.
  tweens_->DiscardAll();
  FlushDestroyed();
  for (size_t i = 0; i < objects_.size(); ++i)
    if (GameObject* o = objects_[i].get(); o && !o->transform().parent()) DestroyImmediate(*o);
  // Destroy hooks may have started tweens of their own.
  tweens_->DiscardAll();
  Compact();
  // If this world was current, the world before it takes over again; if another one was current,
  // that one stays current.
  g_currentWorld = outer == this ? previousCurrent_ : outer;
}

World* World::Current() {
  return g_currentWorld;
}
void World::MakeCurrent() {
  g_currentWorld = this;
}

// ---- objects and components ----

GameObject& World::CreateObject(std::string name, Transform* parent) {
  const Handle handle = objectSlots_.Acquire();
  // An index equal to the size means the slot is new; a smaller one reuses a slot whose former
  // object has moved to the graveyard.
  if (handle.index == objects_.size()) objects_.emplace_back();
  objects_[handle.index].reset(new GameObject(std::move(name)));
  GameObject& obj = *objects_[handle.index];
  obj.handle_ = handle;
  if (parent) {
    obj.transform_.parent_ = parent;
    parent->children_.push_back(&obj.transform_);
    // A child made under a template is a template too, so components added to it stay out of the
    // frame lists.
    obj.asset_ = parent->gameObject().asset_;
  } else {
    roots_.push_back(&obj);
  }
  return obj;
}

// Outside a batch the creation hooks run before this returns, so a caller that must fill in fields
// first has to open a batch, as Instantiate does.
Component* World::AddComponent(GameObject& obj, const TypeInfo& type) {
  std::unique_ptr<Component> owned = type.factory();
  Component* c = owned.get();
  c->owner_ = &obj;
  c->type_ = &type;
  const Handle handle = componentSlots_.Acquire();
  if (handle.index == componentsBySlot_.size()) componentsBySlot_.emplace_back();
  componentsBySlot_[handle.index] = std::move(owned);
  c->handle_ = handle;
  obj.components_.push_back(c);
  if (obj.asset_) return c;  // templates never run

  components_.push_back(c);
  if (type.hasFrame) frameList_.push_back(c);
  if (type.hasLateFrame) lateList_.push_back(c);
  if (type.hasIKPass) ikList_.push_back(c);
  if (type.hasPausedFrame) pausedList_.push_back(c);
  // The number only grows, so comparing two of them tells which component was added first;
  // QueueFirstFrame sorts by it.
  c->order_ = nextComponentOrder_++;
  if (batchDepth_ > 0) {
    c->pendingCreation_ = true;
    batchQueue_.push_back(c);
  } else {
    RunCreationHooks(*c);
  }
  return c;
}

// Brings a component up to date with its active state, and may be called repeatedly because each
// hook is guarded by its own flag. A component on an inactive object gets no OnCreated until the
// object is first activated.
void World::RunCreationHooks(Component& c) {
  if (c.dead_ || !c.owner_->activeInHierarchy()) return;
  if (!c.created_) {
    c.created_ = true;
    c.OnCreated();
  }
  // Checked again because OnCreated may have destroyed or disabled the component, or already
  // enabled it through a nested call.
  if (!c.dead_ && c.isActiveAndEnabled() && !c.enabledHooked_) {
    c.enabledHooked_ = true;
    QueueFirstFrame(c);
    c.OnEnabled();
  }
}

void World::QueueFirstFrame(Component& c) {
  if (c.started_ || c.queuedFirstFrame_) return;
  c.queuedFirstFrame_ = true;
  // A component newer than the last one queued goes at the end without a search. Otherwise it is
  // inserted by order: with 5 and 9 waiting, 7 lands before 9.
  if (pendingFirstFrame_.empty() || pendingFirstFrame_.back()->order_ < c.order_) {
    pendingFirstFrame_.push_back(&c);
    return;
  }
  auto at = std::upper_bound(pendingFirstFrame_.begin(), pendingFirstFrame_.end(), c.order_,
                             [](uint64_t order, const Component* other) { return order < other->order_; });
  pendingFirstFrame_.insert(at, &c);
}

void World::BeginCreationBatch() {
  ++batchDepth_;
}

void World::EndCreationBatch() {
  // Batches nest, and only the outermost end runs the hooks; an end without a matching begin does
  // nothing.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  std::vector<Component*> queue;
  queue.swap(batchQueue_);
  // All flags are cleared before the first hook runs, because SetHooksActive and OnEnabledChanged
  // ignore pending components and one hook may activate another component of the batch. If that
  // runs a later component's hooks early, the guards in RunCreationHooks prevent a second run.
  for (Component* c : queue) c->pendingCreation_ = false;
  for (Component* c : queue) RunCreationHooks(*c);
}

void World::SetHooksActive(GameObject& root, bool active) {
  // Collect first: hooks may add or remove components and children.
  std::vector<ComponentRefBase> targets;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // On activation, a child that is switched off itself stays inactive, so its whole subtree is
    // skipped. On deactivation everything is visited, and enabledHooked_ picks out the components
    // that need OnDisabled.
    if (active && !o->activeSelf_) continue;
    for (Component* c : o->components_) targets.emplace_back(c);
    // Pushed in reverse so that the stack pops the children in their sibling order.
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  for (const ComponentRefBase& ref : targets) {
    // The reference gives null for a component that an earlier hook in this loop destroyed.
    Component* c = ref.getBase();
    if (!c || c->dead_ || c->pendingCreation_ || c->owner_->asset_) continue;
    if (active) {
      RunCreationHooks(*c);
      continue;
    }
    if (c->enabledHooked_) {
      // Cleared before the hook, so a nested deactivation from inside OnDisabled does not call it
      // a second time.
      c->enabledHooked_ = false;
      c->OnDisabled();
    }
    // Deactivating an object ends its routines, disabled components' too.
    scheduler_->OnObjectDeactivated(*c);
  }
}

// The caller passes the hierarchy state from before its change. Switching on a child under an
// inactive parent leaves the state false both times, so no hook runs.
void World::OnActiveChanged(GameObject& obj, bool wasActive) {
  const bool now = obj.activeInHierarchy();
  if (now != wasActive) SetHooksActive(obj, now);
}

void World::OnEnabledChanged(Component& c, bool wasActive) {
  // Pending components are left to EndCreationBatch, which looks at their enabled state when the
  // batch closes.
  if (c.pendingCreation_ || c.dead_ || c.owner_->asset_) return;
  const bool now = c.isActiveAndEnabled();
  if (now == wasActive) return;
  if (now) {
    RunCreationHooks(c);
  } else if (c.enabledHooked_) {
    c.enabledHooked_ = false;
    c.OnDisabled();
  }
}

// Keeps the root list in step with the parent link, then runs the hooks if the new parent changed
// whether the object is active.
void World::OnReparented(GameObject& obj, bool wasActive) {
  if (!obj.asset_) {
    auto it = std::find(roots_.begin(), roots_.end(), &obj);
    const bool isRoot = obj.transform_.parent_ == nullptr;
    if (isRoot && it == roots_.end()) roots_.push_back(&obj);
    if (!isRoot && it != roots_.end()) roots_.erase(it);
  }
  OnActiveChanged(obj, wasActive);
}

// Copies in three passes: the object tree, the components, then their fields. The last pass needs
// the complete lists of pairs, since a field may refer to an object or component copied after its
// own.
GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  struct Pair {
    const GameObject* from;
    GameObject* to;
  };
  std::vector<Pair> objects;
  std::vector<std::pair<Component*, Component*>> comps;
  BeginCreationBatch();
  // Objects first, parent before children, so the tree exists before any hook.
  auto copyTree = [&](auto& self, const GameObject& from, Transform* into) -> GameObject& {
    GameObject& to = CreateObject(from.name_, into);
    to.asset_ = into ? into->gameObject().asset_ : false;
    if (!into) {
      // A root copy of a template joins the scene.
      if (std::find(roots_.begin(), roots_.end(), &to) == roots_.end()) roots_.push_back(&to);
    }
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    to.activeSelf_ = from.activeSelf_;
    to.transform_.localPosition_ = from.transform_.localPosition_;
    to.transform_.localRotation_ = from.transform_.localRotation_;
    to.transform_.localScale_ = from.transform_.localScale_;
    objects.push_back({&from, &to});
    for (Transform* child : from.transform_.children_) self(self, child->gameObject(), &to.transform_);
    return to;
  };
  GameObject& root = copyTree(copyTree, original, parent);
  for (const Pair& p : objects)
    for (Component* c : p.from->components_) {
      // The open batch holds back the hooks, so the enabled flag and the fields can still be set
      // before OnCreated sees them.
      Component* copy = AddComponent(*p.to, *c->type_);
      copy->enabled_ = c->enabled_;
      comps.emplace_back(c, copy);
    }
  // References into the copied tree point into the copy; others stay.
  auto mapObject = [&](const ObjectRef& ref) -> ObjectRef {
    for (const Pair& p : objects)
      if (ref.get() == p.from) return ObjectRef(p.to);
    // A reference that is empty or points outside the copied tree is returned unchanged, so the
    // copy shares that target with the original.
    return ref;
  };
  auto mapComponent = [&](const ComponentRefBase& ref) -> ComponentRefBase {
    Component* target = ref.getBase();
    for (auto& [from, to] : comps)
      if (target == from) return ComponentRefBase(to);
    return ref;
  };
  for (auto& [from, to] : comps) {
    for (const FieldInfo& f : from->type_->fields) {
      switch (f.kind) {
        case FieldKind::Bool:
          CopyFieldAs<bool>(f, *from, *to);
          break;
        case FieldKind::Int:
        case FieldKind::Enum:
          // Enum fields are copied as int, so a field registered as an enum has to be stored with
          // the size of an int.
          CopyFieldAs<int>(f, *from, *to);
          break;
        case FieldKind::Float:
          CopyFieldAs<float>(f, *from, *to);
          break;
        case FieldKind::Text:
          CopyFieldAs<std::string>(f, *from, *to);
          break;
        case FieldKind::Vec2:
          CopyFieldAs<Vec2>(f, *from, *to);
          break;
        case FieldKind::Vec3:
          CopyFieldAs<Vec3>(f, *from, *to);
          break;
        case FieldKind::Vec4:
          CopyFieldAs<Vec4>(f, *from, *to);
          break;
        case FieldKind::Quat:
          CopyFieldAs<Quat>(f, *from, *to);
          break;
        case FieldKind::Color:
          CopyFieldAs<Color>(f, *from, *to);
          break;
        case FieldKind::Object:
          if (f.isArray) {
            auto& src = *static_cast<std::vector<ObjectRef>*>(f.address(*from));
            auto& dst = *static_cast<std::vector<ObjectRef>*>(f.address(*to));
            // The new component may have filled the array in its constructor; those entries go
            // before the mapped ones are added.
            dst.clear();
            for (const ObjectRef& r : src) dst.push_back(mapObject(r));
          } else {
            *static_cast<ObjectRef*>(f.address(*to)) = mapObject(*static_cast<ObjectRef*>(f.address(*from)));
          }
          break;
        case FieldKind::Component:
          if (f.isArray) {
            // Typed vectors of Ref<T> share the layout of vectors of the base.
            auto& src = *static_cast<std::vector<ComponentRefBase>*>(f.address(*from));
            auto& dst = *static_cast<std::vector<ComponentRefBase>*>(f.address(*to));
            dst.clear();
            for (const ComponentRefBase& r : src) dst.push_back(mapComponent(r));
          } else {
            *static_cast<ComponentRefBase*>(f.address(*to)) =
                mapComponent(*static_cast<ComponentRefBase*>(f.address(*from)));
          }
          break;
        case FieldKind::Event: {
          // Level bindings come along; code listeners belong to the original.
          auto& dst = static_cast<ConfigurableEvent*>(f.address(*to))->bindings();
          dst = static_cast<ConfigurableEvent*>(f.address(*from))->bindings();
          for (EventBinding& b : dst) {
            b.target = mapObject(b.target);
            // A binding can also carry an object as its argument, which is mapped in the same way
            // as the target.
            if (auto* arg = std::get_if<ObjectRef>(&b.arg)) *arg = mapObject(*arg);
          }
          break;
        }
      }
    }
  }
  // Unless an outer batch is open, the hooks of the copies run here, with fields and references in
  // their final state.
  EndCreationBatch();
  return root;
}

// Marks the whole subtree now, so the frame loops skip its components for the rest of the frame,
// and queues only the top object. The OnDisabled and OnDestroyed hooks wait for FlushDestroyed.
void World::Destroy(GameObject& obj) {
  if (obj.destroying_) return;
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroying_ = true;
    for (Component* c : o->components_) c->destroying_ = true;
    for (Transform* t : o->transform_.children_) stack.push_back(&t->gameObject());
  }
  destroyQueue_.emplace_back(&obj);
}

void World::Destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  destroyComponentQueue_.emplace_back(&component);
}

void World::DestroyImmediate(GameObject& obj) {
  // Children first, then the object's own components in reverse order.
  while (!obj.transform_.children_.empty()) DestroyImmediate(obj.transform_.children_.back()->gameObject());
  obj.destroying_ = true;
  while (!obj.components_.empty()) {
    Component* c = obj.components_.back();
    c->destroying_ = true;
    // This removes the component from the object's list, which is what lets the loop end;
    // components added by its hooks are picked up by the same loop.
    RetireComponent(*c);
  }
  // A hook may have parented something new under it.
  while (!obj.transform_.children_.empty()) DestroyImmediate(obj.transform_.children_.back()->gameObject());
  if (Transform* p = obj.transform_.parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &obj.transform_), siblings.end());
    obj.transform_.parent_ = nullptr;
  } else {
    auto it = std::find(roots_.begin(), roots_.end(), &obj);
    // A template has no parent but is not in the root list either, so not finding it here is
    // normal.
    if (it != roots_.end()) roots_.erase(it);
  }
  FreeObject(obj);
}

// OnDisabled comes before OnDestroyed, and each runs only if its counterpart has run; a component
// that was never active is removed without hooks.
void World::RetireComponent(Component& c) {
  GameObject& owner = *c.owner_;
  if (c.enabledHooked_) {
    c.enabledHooked_ = false;
    c.OnDisabled();
  }
  if (c.created_) c.OnDestroyed();
  // A hook may have added a component; remove the one being retired.
  auto it = std::find(owner.components_.begin(), owner.components_.end(), &c);
  if (it != owner.components_.end()) owner.components_.erase(it);
  scheduler_->OnComponentDestroyed(c);
  c.dead_ = true;
  c.enabled_ = false;
  // The frame lists may still hold this pointer, and a loop may be walking them, so the memory
  // stays alive until Compact has dropped it from the lists.
  graveyard_.push_back(std::move(componentsBySlot_[c.handle_.index]));
  // From here on, handles to this component resolve to null, even if the slot is used again.
  componentSlots_.Release(c.handle_);
  needsCompact_ = true;
}

void World::FreeObject(GameObject& obj) {
  objectGraveyard_.push_back(std::move(objects_[obj.handle_.index]));
  objectSlots_.Release(obj.handle_);
}

void World::FlushDestroyed() {
  // Destruction hooks may destroy more; loop until nothing is queued.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    std::vector<ComponentRefBase> comps;
    // Swapped out first, so that requests made by the hooks go into a fresh queue and are handled
    // by the next round.
    comps.swap(destroyComponentQueue_);
    for (const ComponentRefBase& ref : comps) {
      Component* c = ref.getBase();
      if (!c || c->dead_) continue;
      RetireComponent(*c);
    }
    std::vector<ObjectRef> objs;
    objs.swap(destroyQueue_);
    // An object queued along with its parent may already be gone by its turn; its reference then
    // gives null and it is skipped.
    for (const ObjectRef& ref : objs)
      if (GameObject* o = ref.get()) DestroyImmediate(*o);
  }
}

// Must not run while a frame list is being walked, since it shifts the entries and frees the
// components. It is called at the end of a frame, after a scene is unloaded and during teardown.
void World::Compact() {
  if (!needsCompact_) return;
  auto drop = [](std::vector<Component*>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](Component* c) { return c->dead_; }), v.end());
  };
  drop(components_);
  drop(frameList_);
  drop(lateList_);
  drop(ikList_);
  drop(pausedList_);
  drop(pendingFirstFrame_);
  drop(batchQueue_);
  // Freed only after the lists are filtered, because the filter reads dead_ from the components
  // themselves.
  graveyard_.clear();
  objectGraveyard_.clear();
  needsCompact_ = false;
}

void World::DontDestroyOnLoad(GameObject& obj) {
  if (obj.transform_.parent_) {
    Log::Error("object '{}': only root objects survive scene loads; detaching it", obj.name_);
    obj.transform_.SetParent(nullptr, true);
  }
  // UnloadScene reads this flag on roots only, which is why a child has to be detached first.
  obj.persistent_ = true;
}

// Turns an existing tree into a template: its components leave the run lists and the creation
// queue, but keep their slots, so handles to them still resolve.
void World::MarkAsset(GameObject& obj) {
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->asset_ = true;
    for (Transform* t : o->transform_.children_) stack.push_back(&t->gameObject());
  }
  auto it = std::find(roots_.begin(), roots_.end(), &obj);
  if (it != roots_.end()) roots_.erase(it);
  auto drop = [](std::vector<Component*>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](Component* c) { return c->owner_->asset_; }), v.end());
  };
  drop(components_);
  drop(frameList_);
  drop(lateList_);
  drop(ikList_);
  drop(pausedList_);
  drop(pendingFirstFrame_);
  drop(batchQueue_);
}

GameObject* World::Resolve(Handle h) const {
  return objectSlots_.Live(h) ? objects_[h.index].get() : nullptr;
}

Component* World::ResolveComponent(Handle h) const {
  return componentSlots_.Live(h) ? componentsBySlot_[h.index].get() : nullptr;
}

std::vector<GameObject*> World::Roots() const {
  return roots_;
}

size_t World::ObjectCount() const {
  return objectSlots_.liveCount();
}

// ---- scenes ----

int World::SceneCount() const {
  return sceneSource_ ? sceneSource_->SceneCount() : 0;
}

void World::LoadScene(int buildIndex) {
  // Only noted here; EndFrame does the loading. A second request in the same frame replaces the
  // first.
  pendingScene_ = buildIndex;
}

// Replaces the scene at once and returns false if it cannot. With three scenes, indices 0 to 2 are
// accepted.
bool World::LoadSceneNow(int buildIndex) {
  if (!sceneSource_) {
    Log::Error("cannot load scene {}: no build list is loaded", buildIndex);
    return false;
  }
  if (buildIndex < 0 || buildIndex >= sceneSource_->SceneCount()) {
    Log::Error("cannot load scene {}: the build has scenes 0 to {}", buildIndex, sceneSource_->SceneCount() - 1);
    return false;
  }
  // Prepared before anything is unloaded, so a scene that fails to prepare leaves the present one
  // running.
  std::function<void(World&)> build = sceneSource_->Prepare(buildIndex);
  if (!build) return false;
  UnloadScene();
  activeScene_ = buildIndex;
  // The batch delays the hooks until the whole scene is built, so they can find objects that are
  // created later in the build.
  BeginCreationBatch();
  build(*this);
  EndCreationBatch();
  return true;
}

void World::UnloadScene() {
  FlushDestroyed();
  // Works on a copy because destroying a root edits the list. A root that a hook has already
  // destroyed is still readable in the graveyard, and its stale handle makes the loop skip it.
  const std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots)
    if (!root->persistent_ && Resolve(root->handle_)) DestroyImmediate(*root);
  FlushDestroyed();
  Compact();
}

// ---- the frame ----

int World::AddStageHook(FrameStage stage, std::function<void(float)> hook) {
  // Hooks of one stage run in the order they were added; the id returned is the one
  // RemoveStageHook expects.
  stageHooks_.push_back({nextHookId_, stage, std::move(hook)});
  return nextHookId_++;
}

void World::RemoveStageHook(int id) {
  stageHooks_.erase(
      std::remove_if(stageHooks_.begin(), stageHooks_.end(), [id](const StageHook& h) { return h.id == id; }),
      stageHooks_.end());
}

void World::RunStageHooks(FrameStage stage, float delta) {
  for (size_t i = 0; i < stageHooks_.size(); ++i)
    if (stageHooks_[i].stage == stage) stageHooks_[i].hook(delta);
}

void World::Frame(float deltaSeconds) {
  MakeCurrent();
  if (time_.paused) {
    PausedFrame(deltaSeconds);
    return;
  }
  time_.unscaledDelta = deltaSeconds;
  // At a scale of 0.5, a real step of 0.02 seconds gives a delta of 0.01; the unscaled clock still
  // moves by 0.02.
  time_.delta = deltaSeconds * time_.scale;
  time_.sinceStart += time_.delta;
  time_.unscaledSinceStart += deltaSeconds;
  ++time_.frameCount;

  // 1. physics
  RunStageHooks(FrameStage::Physics, time_.delta);

  // 2. input snapshot
  SnapshotInput();
  RunStageHooks(FrameStage::Input, time_.delta);

  // 3. first-frame steps of components enabled since the last frame. Those
  // created or enabled during this step queue again for the next one; those
  // disabled before their turn queue again when enabled.
  // (enabledHooked_ is isActiveAndEnabled() for a created component, without the walk up its parents.)
  std::vector<Component*>& starting = startingScratch_;
  starting.clear();
  // Swapping with a kept scratch vector reuses both buffers, and leaves the pending list empty for
  // components queued during this step.
  starting.swap(pendingFirstFrame_);
  // Cleared for all before any hook runs; otherwise QueueFirstFrame would refuse a component that
  // is disabled before its turn and enabled again later.
  for (Component* c : starting) c->queuedFirstFrame_ = false;
  for (Component* c : starting) {
    if (c->dead_ || c->destroying_ || c->started_ || c->pendingCreation_ || !c->enabledHooked_) continue;
    // Set before the call, so a component that disables and enables itself inside OnFirstFrame is
    // not queued again.
    c->started_ = true;
    c->OnFirstFrame();
  }
  starting.clear();

  // 4. per-frame steps, in creation order
  for (size_t i = 0, n = frameList_.size(); i < n; ++i) {
    Component* c = frameList_[i];
    // started_ guarantees that OnFirstFrame came first. The list size is read once before the
    // loop, so components added by these calls are not visited in this frame.
    if (c->started_ && !c->destroying_ && c->enabledHooked_) c->OnFrame();
  }

  // 5. routines and delayed calls
  scheduler_->Advance();

  // 6. tweens
  tweens_->Advance(time_.delta);

  // 7. animation, then the IK pass
  RunStageHooks(FrameStage::Animation, time_.delta);
  // Runs after the animation hooks and before the IK solve hooks, so changes made in OnIKPass are
  // in place when solving begins.
  for (size_t i = 0, n = ikList_.size(); i < n; ++i) {
    Component* c = ikList_[i];
    if (c->started_ && !c->destroying_ && c->enabledHooked_) c->OnIKPass();
  }
  RunStageHooks(FrameStage::IKSolve, time_.delta);

  // 8. late steps
  for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
    Component* c = lateList_[i];
    if (c->started_ && !c->destroying_ && c->enabledHooked_) c->OnLateFrame();
  }

  // 9. rendering, then end-of-frame routines
  RunStageHooks(FrameStage::Render, time_.delta);
  scheduler_->RunEndOfFrame();

  EndFrame();
}

// Only real time moves; the frame counter too, so a routine waiting a frame
// resumes on the first frame after the pause, as it would have without it.
void World::PausedFrame(float deltaSeconds) {
  time_.unscaledDelta = deltaSeconds;
  // The scaled delta is zero and sinceStart does not move. First-frame steps, routines and tweens
  // are not advanced here, so they wait for the pause to end.
  time_.delta = 0;
  time_.unscaledSinceStart += deltaSeconds;
  ++time_.frameCount;

  SnapshotInput();
  RunStageHooks(FrameStage::Input, 0);

  for (size_t i = 0, n = pausedList_.size(); i < n; ++i) {
    Component* c = pausedList_[i];
    // A component that has not had its first frame is skipped, even if it was enabled during the
    // pause.
    if (c->started_ && !c->destroying_ && c->isActiveAndEnabled()) c->OnPausedFrame();
  }

  RunStageHooks(FrameStage::Render, 0);
  EndFrame();
}

void World::SnapshotInput() {
  // These values last for one frame, so they are reset before polling; other input state carries
  // over. Polling uses unscaled time, which also moves during a pause.
  input_.pointerDown = false;
  input_.keysDown.reset();
  input_.focusLost = false;
  if (inputSource_) inputSource_->Poll(time_.unscaledSinceStart, input_);
}

void World::EndFrame() {
  // 10. deferred destruction and scene loads
  FlushDestroyed();
  if (pendingScene_ >= 0) {
    const int scene = pendingScene_;
    // Cleared before loading, so a LoadScene call made by a hook of the new scene is kept for the
    // end of the next frame.
    pendingScene_ = -1;
    LoadSceneNow(scene);
  }
  // Comes last, when the step loops are finished and no longer need the retired components.
  Compact();
}

}  // namespace th
