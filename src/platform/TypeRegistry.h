#pragma once
// One place where every component type registers its name, factory,
// level-data fields and operations callable by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/OpArg.h"
#include "platform/Ref.h"

namespace th {

enum class FieldKind {
  Bool,
  Int,
  Float,
  Text,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Color,
  Enum,
  Object,
  Component,
  Event  // a ConfigurableEvent whose bindings come from level data
};
const char* FieldKindName(FieldKind kind);

struct TypeInfo;
class ConfigurableEvent;

// The type name a Ref<Component> field accepts: every registered type is one.
inline constexpr const char* kAnyComponentType = "Component";

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  bool isArray = false;
  bool required = false;
  std::vector<std::string> enumNames;        // Enum: value i is named enumNames[i]
  std::string componentType;                 // Component: the referenced type's name
  std::function<void*(Component&)> address;  // the member, as the kind's C++ type
};

struct OpInfo {
  std::string name;
  OpArgKind argKind = OpArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::string baseName;  // empty for direct components
  std::function<std::unique_ptr<Component>()> factory;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> operations;
  // Which per-frame hooks the class overrides; the frame loop skips the rest.
  bool hasFrame = true, hasLateFrame = true, hasIKPass = true, hasPausedFrame = true;

  const FieldInfo* FindField(std::string_view field) const;
  const OpInfo* FindOperation(std::string_view op) const;
  // This type or one of its registered bases is called typeName.
  bool IsA(std::string_view typeName) const;
};

namespace detail {
template <class M>
struct FieldTraits;
template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldTraits<int> {
  static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldTraits<float> {
  static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::Text;
};
template <>
struct FieldTraits<Vec2> {
  static constexpr FieldKind kind = FieldKind::Vec2;
};
template <>
struct FieldTraits<Vec3> {
  static constexpr FieldKind kind = FieldKind::Vec3;
};
template <>
struct FieldTraits<Vec4> {
  static constexpr FieldKind kind = FieldKind::Vec4;
};
template <>
struct FieldTraits<Quat> {
  static constexpr FieldKind kind = FieldKind::Quat;
};
template <>
struct FieldTraits<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
};
template <>
struct FieldTraits<ObjectRef> {
  static constexpr FieldKind kind = FieldKind::Object;
};
template <>
struct FieldTraits<ConfigurableEvent> {
  static constexpr FieldKind kind = FieldKind::Event;
};

template <class C, class M>
std::function<void*(Component&)> AddressOf(M C::*member) {
  return [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
}
}  // namespace detail

// Fluent registration: Register<Spider>("Spider").Field("speed", &Spider::speed).Op("Run", &Spider::Run);
template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.address = detail::AddressOf(member);
    if constexpr (IsVector<M>::value) {
      using E = typename M::value_type;
      f.isArray = true;
      SetKind<E>(f);
    } else {
      SetKind<M>(f);
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // Enums are stored as int-sized values and read by name or by number.
  template <class E>
  TypeBuilder& EnumField(std::string name, E C::*member, std::vector<std::string> names) {
    static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int));
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldKind::Enum;
    f.enumNames = std::move(names);
    f.address = detail::AddressOf(member);
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // Level data must set the last field added; a required reference must resolve.
  TypeBuilder& Required() {
    info_.fields.back().required = true;
    return *this;
  }

  TypeBuilder& Op(std::string name, void (C::*fn)()) {
    return AddOp(std::move(name), OpArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<C&>(c).*fn)(); });
  }
  TypeBuilder& Op(std::string name, void (C::*fn)(int)) {
    return AddOp(std::move(name), OpArgKind::Int, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    });
  }
  TypeBuilder& Op(std::string name, void (C::*fn)(float)) {
    return AddOp(std::move(name), OpArgKind::Float, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
    });
  }
  TypeBuilder& Op(std::string name, void (C::*fn)(bool)) {
    return AddOp(std::move(name), OpArgKind::Bool, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(std::holds_alternative<bool>(a) && std::get<bool>(a));
    });
  }
  TypeBuilder& Op(std::string name, void (C::*fn)(const std::string&)) {
    return AddOp(std::move(name), OpArgKind::Text, [fn](Component& c, const OpArg& a) {
      static const std::string empty;
      (static_cast<C&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : empty);
    });
  }
  TypeBuilder& Op(std::string name, void (C::*fn)(GameObject*)) {
    return AddOp(std::move(name), OpArgKind::Object, [fn](Component& c, const OpArg& a) {
      (static_cast<C&>(c).*fn)(std::holds_alternative<ObjectRef>(a) ? std::get<ObjectRef>(a).get() : nullptr);
    });
  }

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};

  template <class M>
  static void SetKind(FieldInfo& f) {
    if constexpr (std::is_base_of_v<ComponentRefBase, M>) {
      f.kind = FieldKind::Component;
      f.componentType = RefTarget<M>::Name();
    } else {
      f.kind = detail::FieldTraits<M>::kind;
    }
  }
  template <class R>
  struct RefTarget;
  template <class T>
  struct RefTarget<Ref<T>> {
    static std::string Name() {
      if constexpr (std::is_same_v<T, Component>)
        return kAnyComponentType;
      else
        return T::kTypeName;
    }
  };

  TypeBuilder& AddOp(std::string name, OpArgKind kind, std::function<void(Component&, const OpArg&)> call) {
    info_.operations.push_back(OpInfo{std::move(name), kind, std::move(call)});
    return *this;
  }

  TypeInfo& info_;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();

  // Each component class declares `static constexpr const char* kTypeName`.
  template <class C>
  TypeBuilder<C> Register(std::string baseName = {}) {  // NOLINT(performance-unnecessary-value-param): moved into Add
    TypeInfo& info = Add(C::kTypeName, std::move(baseName), [] { return std::unique_ptr<Component>(new C()); });
    // &C::OnFrame names Component::OnFrame unless C (or a base between) overrides it.
    info.hasFrame = !std::is_same_v<decltype(&C::OnFrame), void (Component::*)()>;
    info.hasLateFrame = !std::is_same_v<decltype(&C::OnLateFrame), void (Component::*)()>;
    info.hasIKPass = !std::is_same_v<decltype(&C::OnIKPass), void (Component::*)()>;
    info.hasPausedFrame = !std::is_same_v<decltype(&C::OnPausedFrame), void (Component::*)()>;
    return TypeBuilder<C>(info);
  }

  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  // A base's fields and operations are copied in; the base must be registered first.
  TypeInfo& Add(std::string name, std::string baseName, std::function<std::unique_ptr<Component>()> factory);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
};

}  // namespace th
