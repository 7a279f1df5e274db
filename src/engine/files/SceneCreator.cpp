/*
 * Builds live objects from a scene plan and from the template plans that have no object yet.
 * Create works in three passes over all units: objects first, then components, then field values,
 * so by the time a reference is written its target already exists. ScResolver turns the plan's
 * indices into pointers for the last pass. The passes sit inside one creation batch of the world
 * and must keep their order.
 */
#include "engine/files/SceneCreator.h"

#include "engine/core/World.h"
#include "platform/ConfigurableEvent.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {

// One plan being turned into objects: the scene, or a template whose slot was empty. Both tables
// are indexed by plan position, not by creation order, because plan references hold plan
// positions.
struct ScUnit {
  const ScenePlan* plan = nullptr;
  bool asset = false;
  size_t assetIndex = 0;
  std::vector<GameObject*> objects;                 // by plan index
  std::vector<std::vector<Component*>> components;  // by plan index, then component index
};

// Replaces the old contents of the field, so elements a constructor put into an array do not
// survive. A field that is no array needs at least one value, since front() is read unchecked, and
// each scalar must already hold exactly T, or std::get throws.
template <class T>
void ScWrite(const PlanField& f, void* address) {
  if (f.field->isArray) {
    auto& out = *static_cast<std::vector<T>*>(address);
    out.clear();
    out.reserve(f.values.size());
    for (const PlanScalar& v : f.values) out.push_back(std::get<T>(v));
  } else {
    *static_cast<T*>(address) = std::get<T>(f.values.front());
  }
}

class ScResolver {
 public:
  ScResolver(const ScUnit& unit, const std::vector<GameObject*>& assets) : unit_(unit), assets_(assets) {}

  // The template index wins over the object index. A template reference yields the template's
  // root; a reference with neither index yields null.
  GameObject* Object(const PlanRef& r) const {
    if (r.asset >= 0) return assets_[static_cast<size_t>(r.asset)];
    return r.object >= 0 ? unit_.objects[static_cast<size_t>(r.object)] : nullptr;
  }
  Component* ComponentAt(const PlanRef& r) const {
    if (r.component < 0) return nullptr;
    // A template reused from an earlier call has no ScUnit, so its component is looked up on the
    // live root. The plan index is used directly, so components() must keep the plan's order.
    if (r.asset >= 0) return assets_[static_cast<size_t>(r.asset)]->components()[static_cast<size_t>(r.component)];
    if (r.object < 0) return nullptr;
    return unit_.components[static_cast<size_t>(r.object)][static_cast<size_t>(r.component)];
  }

 private:
  const ScUnit& unit_;
  const std::vector<GameObject*>& assets_;
};

void ScWriteField(const PlanField& f, Component& c, const ScResolver& resolve) {
  void* address = f.field->address(c);
  switch (f.field->kind) {
    case FieldKind::Bool:
      ScWrite<bool>(f, address);
      break;
    case FieldKind::Int:
    case FieldKind::Enum:
      ScWrite<int>(f, address);
      break;
    case FieldKind::Float:
      ScWrite<float>(f, address);
      break;
    case FieldKind::Text:
      ScWrite<std::string>(f, address);
      break;
    case FieldKind::Vec2:
      ScWrite<Vec2>(f, address);
      break;
    case FieldKind::Vec3:
      ScWrite<Vec3>(f, address);
      break;
    case FieldKind::Vec4:
      ScWrite<Vec4>(f, address);
      break;
    case FieldKind::Quat:
      ScWrite<Quat>(f, address);
      break;
    case FieldKind::Color:
      ScWrite<Color>(f, address);
      break;
    case FieldKind::Object:
      if (f.field->isArray) {
        auto& out = *static_cast<std::vector<ObjectRef>*>(address);
        out.clear();
        for (const PlanRef& r : f.refs) out.emplace_back(resolve.Object(r));
      } else {
        *static_cast<ObjectRef*>(address) = ObjectRef(resolve.Object(f.refs.front()));
      }
      break;
    case FieldKind::Component:
      // Vectors of Ref<T> share the layout of vectors of the base.
      if (f.field->isArray) {
        auto& out = *static_cast<std::vector<ComponentRefBase>*>(address);
        out.clear();
        for (const PlanRef& r : f.refs) out.emplace_back(resolve.ComponentAt(r));
      } else {
        *static_cast<ComponentRefBase*>(address) = ComponentRefBase(resolve.ComponentAt(f.refs.front()));
      }
      break;
    case FieldKind::Event: {
      auto& event = *static_cast<ConfigurableEvent*>(address);
      // Bindings the component set up for itself are dropped; only those from the file remain.
      event.bindings().clear();
      for (const PlanBinding& b : f.bindings) {
        EventBinding out{ObjectRef(resolve.Object(b.target)), b.component, b.operation, b.arg};
        if (b.argIsObject) out.arg = ObjectRef(resolve.Object(b.argObject));
        event.AddBinding(std::move(out));
      }
      break;
    }
  }
}

}  // namespace

void SceneCreator::Create(World& world, const ScenePlan& scene, const std::vector<const ScenePlan*>& assetPlans,
                          std::vector<GameObject*>& assets) {
  std::vector<ScUnit> units;
  // A slot already filled is a template made earlier and gets no unit. With assets {A, null} the
  // units are template 1 and then the scene.
  for (size_t i = 0; i < assets.size(); ++i)
    if (!assets[i]) units.push_back(ScUnit{assetPlans[i], true, i, {}, {}});
  units.push_back(ScUnit{&scene, false, 0, {}, {}});

  world.BeginCreationBatch();
  // Every object of every unit first, so references across templates resolve.
  for (ScUnit& u : units) {
    u.objects.assign(u.plan->objects.size(), nullptr);
    // The order puts ancestors before their children, so the parent's slot is already filled when
    // its address is taken below. Going by plain index would dereference null wherever a file
    // lists a child before its parent.
    for (int index : u.plan->order) {
      const PlanObject& o = u.plan->objects[static_cast<size_t>(index)];
      Transform* parent = o.parent >= 0 ? &u.objects[static_cast<size_t>(o.parent)]->transform() : nullptr;
      GameObject& obj = world.CreateObject(o.name, parent);
      if (u.asset && !parent) {
        // Before any component is added, so none of them ever runs.
        world.MarkAsset(obj);
        assets[u.assetIndex] = &obj;
      }
      if (o.tag != obj.tag()) obj.setTag(o.tag);
      if (o.layer != obj.layer()) obj.setLayer(o.layer);
      obj.transform().setLocalPosition(o.position);
      obj.transform().setLocalRotation(o.rotation);
      obj.transform().setLocalScale(o.scale);
      // Before its components exist: an inactive object's components wait for activation.
      if (!o.active) obj.SetActive(false);
      u.objects[static_cast<size_t>(index)] = &obj;
    }
  }
  for (ScUnit& u : units) {
    u.components.resize(u.plan->objects.size());
    for (int index : u.plan->order) {
      const PlanObject& o = u.plan->objects[static_cast<size_t>(index)];
      GameObject& obj = *u.objects[static_cast<size_t>(index)];
      // Filled in plan order, so the component index of a PlanRef is also the index into this
      // list.
      auto& made = u.components[static_cast<size_t>(index)];
      made.reserve(o.components.size());
      for (const PlanComponent& pc : o.components) {
        Component* c = world.AddComponent(obj, *pc.type);
        if (!pc.enabled) c->setEnabled(false);
        made.push_back(c);
      }
    }
  }
  // Field values come last because a reference may point to any object or component of the unit,
  // or to a template of another unit. The first pass has filled the template slots by now.
  for (ScUnit& u : units) {
    const ScResolver resolve(u, assets);
    for (size_t index = 0; index < u.plan->objects.size(); ++index) {
      const PlanObject& o = u.plan->objects[index];
      for (size_t k = 0; k < o.components.size(); ++k)
        for (const PlanField& f : o.components[k].fields) ScWriteField(f, *u.components[index][k], resolve);
    }
  }
  world.EndCreationBatch();
}

}  // namespace th
