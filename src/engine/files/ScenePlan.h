#pragma once
// A checked level file, flattened: prefab instances expanded in place, every
// value converted to its field's type and every reference resolved to a
// position in the plan. Creating objects from it cannot fail.
#include <string>
#include <variant>
#include <vector>

#include "platform/Math.h"
#include "platform/OpArg.h"

namespace th {

struct TypeInfo;
struct FieldInfo;

// A reference from level data. While the file is being checked, `pending`
// holds the text still to resolve; afterwards it is empty.
struct PlanRef {
  int object = -1;     // index into ScenePlan::objects
  int component = -1;  // index into that object's components; -1 for an object reference
  int asset = -1;      // a prefab used as a template: index into the load's asset list
  std::string pending;

  bool null() const { return object < 0 && asset < 0; }
};

struct PlanBinding {
  PlanRef target;
  std::string component;  // optional type name
  std::string operation;
  OpArg arg;  // an object argument is in argObject
  PlanRef argObject;
  bool argIsObject = false;
  std::string pendingOp;  // set while the operation is still to be checked
};

using PlanScalar = std::variant<bool, int, float, std::string, Vec2, Vec3, Vec4, Quat, Color>;

struct PlanField {
  const FieldInfo* field = nullptr;
  std::vector<PlanScalar> values;  // value kinds, one per element
  std::vector<PlanRef> refs;       // object and component references, one per element
  std::vector<PlanBinding> bindings;
};

struct PlanComponent {
  const TypeInfo* type = nullptr;
  std::string id;
  bool enabled = true;
  std::vector<PlanField> fields;  // only the fields the level data sets
  std::string file;               // where the component was written
};

struct PlanObject {
  std::string id;  // unique in the plan; "inst/inner" inside prefab instances
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  int parent = -1;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  std::vector<PlanComponent> components;
  std::string file;  // where the object was written
};

struct ScenePlan {
  std::string file;
  std::vector<PlanObject> objects;  // file order, instances expanded where they stand
  std::vector<int> order;           // creation order: file order with parents moved first
};

}  // namespace th
