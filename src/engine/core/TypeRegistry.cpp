/*
 * Describes component types by name, so that their fields, operations and factory can be looked up
 * at run time. Add stores a description that starts with a copy of its base's fields and
 * operations, and IsA climbs the base names through the one shared registry. Lookups by name are
 * exact and give null when nothing matches.
 */
#include "platform/TypeRegistry.h"

#include "platform/Log.h"

namespace th {

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "int";
    case FieldKind::Float:
      return "float";
    case FieldKind::Text:
      return "text";
    case FieldKind::Vec2:
      return "vector2";
    case FieldKind::Vec3:
      return "vector3";
    case FieldKind::Vec4:
      return "vector4";
    case FieldKind::Quat:
      return "quaternion";
    case FieldKind::Color:
      return "colour";
    case FieldKind::Enum:
      return "enum";
    case FieldKind::Object:
      return "object reference";
    case FieldKind::Component:
      return "component reference";
    case FieldKind::Event:
      return "event";
  }
  return "?";
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOperation(std::string_view op) const {
  for (const OpInfo& o : operations)
    if (o.name == op) return &o;
  return nullptr;
}

bool TypeInfo::IsA(std::string_view typeName) const {
  if (typeName == kAnyComponentType) return true;
  for (const TypeInfo* t = this; t;) {
    if (t->name == typeName) return true;
    // The base is looked up by name at each step, so the climb ends at an empty base name or at
    // one that is not registered. With C based on B and B on A, C is tested as C, B, then A.
    t = t->baseName.empty() ? nullptr : TypeRegistry::Get().Find(t->baseName);
  }
  return false;
}

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::string baseName,
                            std::function<std::unique_ptr<Component>()> factory) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->baseName = std::move(baseName);
  info->factory = std::move(factory);
  if (!info->baseName.empty()) {
    if (const TypeInfo* base = Find(info->baseName)) {
      // The copy is taken now, so a base has to be registered before its derived types; fields
      // added to it later do not reach them.
      info->fields = base->fields;
      info->operations = base->operations;
    } else {
      Log::Error("component type '{}': base type '{}' is not registered", name, info->baseName);
    }
  }
  // Registering a name again replaces the earlier entry, so tests can re-register.
  auto& slot = types_[name];
  // Moving into the existing object keeps its address, so pointers that Find returned earlier stay
  // valid and see the new contents.
  if (slot) {
    *slot = std::move(*info);
    return *slot;
  }
  slot = std::move(info);
  return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : types_) out.push_back(info.get());
  return out;
}

}  // namespace th
