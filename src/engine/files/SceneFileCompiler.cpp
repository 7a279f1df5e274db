/*
 * Turns a JSON level file and the prefabs it uses into checked ScenePlans, in which references are
 * indices. CompileFile reads one file, links its parents and then resolves its references; for a
 * prefab instance ReadInstance calls CompileFile again and pastes the inner plan into the outer
 * one. Files named by "prefab:" references are collected in assetPaths_ and compiled after the
 * scene as templates of their own. The cache of files, the template list and the error list are
 * shared by the whole run, and a file counts as good if it added no errors.
 */
#include "engine/files/SceneFileCompiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <unordered_set>

#include "engine/files/AssetFiles.h"
#include "engine/files/FieldValueParser.h"
#include "platform/TypeRegistry.h"

namespace th {

namespace {

using SfcJson = nlohmann::ordered_json;

// Marks a reference to a template file; text without it names an object of the same file.
constexpr std::string_view kSfcPrefabPrefix = "prefab:";

bool SfcIsPrefabRef(std::string_view text) {
  return text.substr(0, kSfcPrefabPrefix.size()) == kSfcPrefabPrefix;
}

// Ids name objects inside one file; '/' joins instance ids to inner ids and
// '#' separates a component id.
bool SfcValidId(const std::string& id) {
  return !id.empty() && id.find_first_of("/#") == std::string::npos && !SfcIsPrefabRef(id);
}

// Lists the keys of obj that are not allowed, quoted and separated by commas; callers take an
// empty result to mean there are none. If only type and id are allowed, an object with type, foo
// and bar gives "foo", "bar".
std::string SfcUnknownKeys(const SfcJson& obj, std::span<const std::string_view> allowed) {
  std::string out;
  for (const auto& [key, value] : obj.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    if (!out.empty()) out += ", ";
    out += "\"" + key + "\"";
  }
  return out;
}

std::string SfcAllowedList(std::span<const std::string_view> allowed) {
  std::string out;
  for (std::string_view a : allowed) {
    if (!out.empty()) out += ", ";
    out += a;
  }
  return out;
}

const char* SfcArgKindName(OpArgKind kind) {
  switch (kind) {
    case OpArgKind::None:
      return "no argument";
    case OpArgKind::Int:
      return "an int";
    case OpArgKind::Float:
      return "a float";
    case OpArgKind::Bool:
      return "a bool";
    case OpArgKind::Text:
      return "a text";
    case OpArgKind::Object:
      return "an object id";
  }
  return "?";
}

constexpr std::array<std::string_view, 8> kSfcObjectKeys = {"id",     "name",   "tag",       "layer",
                                                            "active", "parent", "transform", "components"};
constexpr std::array<std::string_view, 9> kSfcInstanceKeys = {"id",    "prefab", "parent",    "name",     "tag",
                                                              "layer", "active", "transform", "overrides"};
constexpr std::array<std::string_view, 6> kSfcOverrideKeys = {"name",   "tag",       "layer",
                                                              "active", "transform", "components"};
constexpr std::array<std::string_view, 4> kSfcComponentKeys = {"type", "id", "enabled", "fields"};
constexpr std::array<std::string_view, 1> kSfcFileKeys = {"objects"};
constexpr std::array<std::string_view, 3> kSfcTransformKeys = {"position", "rotation", "scale"};
constexpr std::array<std::string_view, 2> kSfcComponentOverrideKeys = {"enabled", "fields"};

}  // namespace

// What is known about one path, so that a file used many times is read once. InProgress means the
// file is still being read further up the call stack, so meeting it again is a cycle. A Failed
// entry can hold a partial plan too, so state must be checked before plan is used. The root check
// is remembered separately because a file opened as a scene may have several roots.
struct SceneFileCompiler::FileEntry {
  enum class State { InProgress, Done, Failed } state = State::InProgress;
  std::shared_ptr<ScenePlan> plan;
  bool rootChecked = false, rootOk = false;
};

// The state of one file being compiled.
struct SceneFileCompiler::Work {
  std::string path;
  // plan->objects and parentText grow together, so one index fits both.
  std::shared_ptr<ScenePlan> plan;
  std::vector<std::string> parentText;  // per plan object; empty keeps the plan's parent
  // Maps an id as this file would write it to its plan index. Objects inside an instance appear
  // with the instance's id in front, such as "lamp1/bulb".
  std::unordered_map<std::string, int> ids;
  std::unordered_set<std::string> failedIds;  // entries that could not be read: no follow-on errors
};

SceneFileCompiler::SceneFileCompiler(const AssetFiles& files) : files_(files) {}
SceneFileCompiler::~SceneFileCompiler() = default;

// An object pasted from a prefab keeps the prefab's path in o.file. The message then names both
// files: the one that uses the prefab and the one that defines the object.
std::string SceneFileCompiler::ObjectContext(const ScenePlan& plan, int index) const {
  const PlanObject& o = plan.objects[static_cast<size_t>(index)];
  if (o.file != plan.file) return fmt::format("{}: object '{}' (\"{}\", from {})", plan.file, o.id, o.name, o.file);
  return fmt::format("{}: object '{}' (\"{}\")", plan.file, o.id, o.name);
}

// ---- top level ----

bool SceneFileCompiler::Compile(const std::string& scenePath) {
  // The scene has no referrer, so a read error is reported without one.
  scene_ = CompileFile(scenePath, {});
  if (scene_) CheckRequired(*scene_);
  // Templates may refer to further templates; the list grows as we go.
  for (size_t i = 0; i < assetPaths_.size(); ++i) {
    // Keeps assetPlans_ parallel to assetPaths_: each turn appends one entry, null if the template
    // failed, so PlanRef::asset indexes both lists.
    std::shared_ptr<ScenePlan> plan = CompileFile(assetPaths_[i], assetReferrers_[i]);
    if (plan && !CheckPrefabRoot(assetPaths_[i], *plan)) plan.reset();
    if (plan) CheckRequired(*plan);
    assetPlans_.push_back(plan);
  }
  // Has to wait until the loop above is done: a template may refer to one that stands later in the
  // list, and the components of that one are known only after it is compiled.
  if (scene_) ResolveAssetComponents(*scene_);
  std::unordered_set<const ScenePlan*> fixed;
  for (const auto& plan : assetPlans_)
    if (plan && fixed.insert(plan.get()).second) ResolveAssetComponents(*plan);
  return errors_.empty() && scene_;
}

// Returns the finished plan for a path, or null if the file has errors. A path that failed before
// returns null without a new message, since its errors are in errors_ already. The plan is shared
// with the cache, so callers copy from it rather than change it.
std::shared_ptr<ScenePlan> SceneFileCompiler::CompileFile(const std::string& path, const std::string& referrer) {
  if (auto it = cache_.find(path); it != cache_.end()) {
    FileEntry& entry = *it->second;
    if (entry.state == FileEntry::State::InProgress) {
      std::string chain;
      // The stack holds the files being read, outermost first, and the chain starts where the
      // repeated path first occurs. With scene, a and b on the stack and b using a again, the
      // message shows "a -> b -> a" and leaves out the scene.
      auto start = std::find(stack_.begin(), stack_.end(), path);
      for (auto s = start; s != stack_.end(); ++s) chain += *s + " -> ";
      Error(fmt::format("{}: prefab '{}' contains itself ({}{})", referrer, path, chain, path));
      return nullptr;
    }
    return entry.state == FileEntry::State::Done ? entry.plan : nullptr;
  }
  // Registered as InProgress before anything is read; without that, a prefab containing itself
  // would recurse without end. The entry lives behind a unique_ptr, so this reference stays valid
  // while nested files add entries to cache_.
  FileEntry& entry = *(cache_[path] = std::make_unique<FileEntry>());

  SfcJson doc;
  std::string error;
  const AssetFiles::ReadStatus status = files_.ReadJson(path, doc, error);
  if (status != AssetFiles::ReadStatus::Ok) {
    // A missing or unreadable prefab is the referring file's mistake; a broken one is its own.
    const bool blameReferrer = !referrer.empty() && status != AssetFiles::ReadStatus::Syntax;
    Error(blameReferrer ? fmt::format("{}: prefab {}", referrer, error) : error);
    entry.state = FileEntry::State::Failed;
    return nullptr;
  }
  const size_t errorsBefore = errors_.size();
  Work w;
  // A copy, because path may refer to an element of assetPaths_, and that list can grow while this
  // file and its prefabs are compiled.
  w.path = path;
  w.plan = std::make_shared<ScenePlan>();
  w.plan->file = path;
  if (!doc.is_object() || !doc.contains("objects")) {
    Error(fmt::format("{}: expected an object with an \"objects\" array", path));
  } else if (std::string extra = SfcUnknownKeys(doc, kSfcFileKeys); !extra.empty()) {
    Error(fmt::format("{}: unknown key {} (a level file has only \"objects\")", path, extra));
  } else if (!doc["objects"].is_array()) {
    Error(fmt::format("{}: \"objects\" must be an array, got {}", path, FieldValueParser::Describe(doc["objects"])));
  } else {
    // The path is on the stack only while objects are read, as that is the step that opens nested
    // prefabs. Parents and references come after it because they may name entries that stand later
    // in the file.
    stack_.push_back(path);
    ReadObjects(w, doc["objects"]);
    stack_.pop_back();
    ResolveParents(w);
    ResolveReferences(w);
  }
  // Any error added since errorsBefore fails this file, including those of a prefab first compiled
  // from here. A new check therefore only has to call Error; no separate result needs passing up.
  entry.state = errors_.size() == errorsBefore ? FileEntry::State::Done : FileEntry::State::Failed;
  entry.plan = w.plan;
  return entry.state == FileEntry::State::Done ? entry.plan : nullptr;
}

// Requires that CompileFile has run for path, since it relies on the cache entry made there. The
// answer is stored, so a prefab with two roots is reported once however many instances use it.
bool SceneFileCompiler::CheckPrefabRoot(const std::string& path, const ScenePlan& plan) {
  FileEntry& entry = *cache_[path];
  if (entry.rootChecked) return entry.rootOk;
  entry.rootChecked = true;
  std::vector<std::string> roots;
  for (const PlanObject& o : plan.objects)
    if (o.parent < 0) roots.push_back("'" + o.id + "'");
  entry.rootOk = roots.size() == 1;
  if (!entry.rootOk)
    Error(roots.empty() ? fmt::format("{}: a prefab needs one root object; the file has none", path)
                        : fmt::format("{}: a prefab has exactly one root object; found {}: {}", path, roots.size(),
                                      fmt::join(roots, ", ")));
  return entry.rootOk;
}

// ---- reading ----

void SceneFileCompiler::ReadObjects(Work& w, const SfcJson& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const SfcJson& entry = list[i];
    if (!entry.is_object()) {
      Error(fmt::format("{}: object #{}: expected an object, got {}", w.path, i, FieldValueParser::Describe(entry)));
      continue;
    }
    auto idIt = entry.find("id");
    if (idIt == entry.end()) {
      std::string name = entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "";
      Error(fmt::format("{}: object #{}{}: missing \"id\"", w.path, i, name.empty() ? "" : " (\"" + name + "\")"));
      continue;
    }
    if (!idIt->is_string() || !SfcValidId(idIt->get<std::string>())) {
      Error(fmt::format("{}: object #{}: \"id\" must be a non-empty text without '/' or '#', got {}", w.path, i,
                        FieldValueParser::Describe(*idIt)));
      continue;
    }
    const std::string id = idIt->get<std::string>();
    const std::string name =
        entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : id;
    const std::string ctx = fmt::format("{}: object '{}' (\"{}\")", w.path, id, name);
    // Ids of failed entries count too, so a second entry cannot quietly take the place of a broken
    // first one.
    if (w.ids.count(id) || w.failedIds.count(id)) {
      Error(fmt::format("{}: duplicate id '{}'", ctx, id));
      continue;
    }
    const size_t errorsBefore = errors_.size();
    if (entry.contains("prefab"))
      ReadInstance(w, entry, id, ctx);
    else
      ReadObject(w, entry, id, ctx);
    // Remembers an entry that failed before it was registered, so that parents and references
    // naming it do not add errors of their own. An instance can also fail after its objects were
    // pasted, for instance in its overrides; its id is then in ids and later lookups still find
    // it.
    if (errors_.size() != errorsBefore && !w.ids.count(id)) w.failedIds.insert(id);
  }
}

// Shared by plain objects, instance roots and overrides. A missing key leaves the value obj
// already has, which is a default for a new object and the prefab's value for an instance. A wrong
// value is reported and leaves the old one in place.
void SceneFileCompiler::ReadHeader(const SfcJson& entry, PlanObject& obj, const std::string& ctx) {
  if (auto it = entry.find("name"); it != entry.end()) {
    if (it->is_string())
      obj.name = it->get<std::string>();
    else
      Error(fmt::format("{}: \"name\": expected text, got {}", ctx, FieldValueParser::Describe(*it)));
  }
  if (auto it = entry.find("tag"); it != entry.end()) {
    if (it->is_string() && !it->get_ref<const std::string&>().empty())
      obj.tag = it->get<std::string>();
    else
      Error(fmt::format("{}: \"tag\": expected a non-empty text, got {}", ctx, FieldValueParser::Describe(*it)));
  }
  if (auto it = entry.find("layer"); it != entry.end()) {
    // The range is checked on 64 bits before narrowing to int, so a huge number is reported
    // instead of wrapping into the range. A number written as 3.0 is not an integer here and is
    // refused.
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
      obj.layer = it->get<int>();
    else
      Error(fmt::format("{}: \"layer\": expected an int from 0 to 31, got {}", ctx, FieldValueParser::Describe(*it)));
  }
  if (auto it = entry.find("active"); it != entry.end()) {
    if (it->is_boolean())
      obj.active = it->get<bool>();
    else
      Error(fmt::format("{}: \"active\": expected bool, got {}", ctx, FieldValueParser::Describe(*it)));
  }
}

// Only the parts given change, so an override can move without rescaling.
void SceneFileCompiler::ReadTransform(const SfcJson& value, PlanObject& obj, const std::string& ctx) {
  if (!value.is_object()) {
    Error(fmt::format("{}: \"transform\": expected an object {{position, rotation, scale}}, got {}", ctx,
                      FieldValueParser::Describe(value)));
    return;
  }
  if (std::string extra = SfcUnknownKeys(value, kSfcTransformKeys); !extra.empty())
    Error(fmt::format("{}: \"transform\": unknown key {} (expected position, rotation, scale)", ctx, extra));
  std::string error;
  // Three floats are stored starting at x, so the type must keep x, y and z next to each other in
  // that order. The scale below depends on the same layout.
  if (auto it = value.find("position");
      it != value.end() && !FieldValueParser::ParseFloats(*it, 3, &obj.position.x, error))
    Error(fmt::format("{}: transform position: {}", ctx, error));
  if (auto it = value.find("rotation"); it != value.end() && !FieldValueParser::ParseRotation(*it, obj.rotation, error))
    Error(fmt::format("{}: transform rotation: {}", ctx, error));
  if (auto it = value.find("scale"); it != value.end() && !FieldValueParser::ParseFloats(*it, 3, &obj.scale.x, error))
    Error(fmt::format("{}: transform scale: {}", ctx, error));
}

// Reads an entry without "prefab". The parent is kept as text until ResolveParents, because it may
// stand later in the file.
void SceneFileCompiler::ReadObject(Work& w, const SfcJson& entry, const std::string& id, const std::string& ctx) {
  const size_t errorsBefore = errors_.size();
  if (std::string extra = SfcUnknownKeys(entry, kSfcObjectKeys); !extra.empty())
    Error(fmt::format("{}: unknown key {} (expected {}; \"prefab\" makes an instance)", ctx, extra,
                      SfcAllowedList(kSfcObjectKeys)));
  PlanObject obj;
  obj.id = id;
  // The id doubles as the name unless ReadHeader finds a "name".
  obj.name = id;
  obj.file = w.path;
  ReadHeader(entry, obj, ctx);
  std::string parent;
  // A null parent means the same as no parent: the object is a root.
  if (auto it = entry.find("parent"); it != entry.end() && !it->is_null()) {
    if (it->is_string() && !it->get_ref<const std::string&>().empty())
      parent = it->get<std::string>();
    else
      Error(fmt::format("{}: \"parent\": expected an object id, got {}", ctx, FieldValueParser::Describe(*it)));
  }
  if (auto it = entry.find("transform"); it != entry.end()) ReadTransform(*it, obj, ctx);
  if (auto it = entry.find("components"); it != entry.end()) ReadComponents(w, *it, obj, ctx);
  // Only an object without errors enters the plan. The three lines below belong together: the
  // index stored in ids is the position that both push_back calls are about to fill.
  if (errors_.size() != errorsBefore) return;
  w.ids[id] = static_cast<int>(w.plan->objects.size());
  w.plan->objects.push_back(std::move(obj));
  w.parentText.push_back(std::move(parent));
}

void SceneFileCompiler::ReadComponents(Work& w, const SfcJson& list, PlanObject& obj, const std::string& ctx) {
  if (!list.is_array()) {
    Error(fmt::format("{}: \"components\": expected an array, got {}", ctx, FieldValueParser::Describe(list)));
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const SfcJson& entry = list[i];
    if (!entry.is_object()) {
      Error(fmt::format("{}: component #{}: expected an object {{type, fields}}, got {}", ctx, i,
                        FieldValueParser::Describe(entry)));
      continue;
    }
    auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string()) {
      Error(fmt::format("{}: component #{}: missing \"type\"", ctx, i));
      continue;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
      Error(fmt::format("{}: component #{}: unknown component type '{}'", ctx, i, typeName));
      continue;
    }
    const std::string cctx = fmt::format("{}: component {}", ctx, typeName);
    if (std::string extra = SfcUnknownKeys(entry, kSfcComponentKeys); !extra.empty())
      Error(fmt::format("{}: unknown key {} (expected {})", cctx, extra, SfcAllowedList(kSfcComponentKeys)));
    PlanComponent comp;
    comp.type = type;
    comp.file = w.path;
    if (auto it = entry.find("id"); it != entry.end()) {
      if (it->is_string() && SfcValidId(it->get<std::string>())) {
        comp.id = it->get<std::string>();
        // An id has to pick one component, both for "object#id" references and for overrides.
        // Components without an id are not compared.
        for (const PlanComponent& other : obj.components)
          if (other.id == comp.id) Error(fmt::format("{}: duplicate component id '{}'", cctx, comp.id));
      } else {
        Error(fmt::format("{}: \"id\": expected a non-empty text without '/' or '#', got {}", cctx,
                          FieldValueParser::Describe(*it)));
      }
    }
    if (auto it = entry.find("enabled"); it != entry.end()) {
      if (it->is_boolean())
        comp.enabled = it->get<bool>();
      else
        Error(fmt::format("{}: \"enabled\": expected bool, got {}", cctx, FieldValueParser::Describe(*it)));
    }
    if (auto it = entry.find("fields"); it != entry.end()) ReadFields(*it, comp, cctx);
    // A component with errors is added as well, which lets later duplicates of its id be found;
    // ReadObject drops the whole object afterwards.
    obj.components.push_back(std::move(comp));
  }
}

void SceneFileCompiler::ReadFields(const SfcJson& fields, PlanComponent& comp, const std::string& ctx) {
  if (!fields.is_object()) {
    Error(fmt::format("{}: \"fields\": expected an object of field values, got {}", ctx,
                      FieldValueParser::Describe(fields)));
    return;
  }
  for (const auto& [key, value] : fields.items()) {
    // Fields are looked up in the registered type, so the file can set only what the type
    // declares.
    const FieldInfo* field = comp.type->FindField(key);
    if (!field) {
      Error(fmt::format("{}: unknown field '{}'", ctx, key));
      continue;
    }
    PlanField parsed;
    std::string error;
    if (!FieldValueParser::Parse(*field, value, parsed, error)) {
      Error(fmt::format("{}: field '{}': {}", ctx, key, error));
      continue;
    }
    // For an override the component already carries the prefab's fields. A field given again
    // replaces the old value as a whole, so overriding an array of three elements with one leaves
    // one; elements are not merged. Fields not mentioned keep the prefab's value.
    auto same =
        std::find_if(comp.fields.begin(), comp.fields.end(), [&](const PlanField& f) { return f.field == field; });
    if (same != comp.fields.end())
      *same = std::move(parsed);
    else
      comp.fields.push_back(std::move(parsed));
  }
}

// Copies a compiled prefab into this plan under the instance's id, then applies the instance's own
// header, transform and overrides in that order. An override keyed by the id of the prefab's root
// therefore wins over the same setting written directly on the instance.
void SceneFileCompiler::ReadInstance(Work& w, const SfcJson& entry, const std::string& id, const std::string& ctx) {
  const size_t errorsBefore = errors_.size();
  if (std::string extra = SfcUnknownKeys(entry, kSfcInstanceKeys); !extra.empty())
    Error(fmt::format("{}: unknown key {} in a prefab instance (expected {})", ctx, extra,
                      SfcAllowedList(kSfcInstanceKeys)));
  const SfcJson& prefab = entry["prefab"];
  std::string path, error;
  if (!prefab.is_string()) {
    Error(fmt::format("{}: \"prefab\": expected a path, got {}", ctx, FieldValueParser::Describe(prefab)));
    return;
  }
  if (!files_.Normalize(prefab.get_ref<const std::string&>(), path, error)) {
    Error(fmt::format("{}: \"prefab\": {}", ctx, error));
    return;
  }
  std::string parent;
  if (auto it = entry.find("parent"); it != entry.end() && !it->is_null()) {
    if (it->is_string() && !it->get_ref<const std::string&>().empty())
      parent = it->get<std::string>();
    else
      Error(fmt::format("{}: \"parent\": expected an object id, got {}", ctx, FieldValueParser::Describe(*it)));
  }
  // Recursion happens here: the prefab may hold instances itself, which are already flattened in
  // the plan returned. ctx becomes the referrer that messages about a missing or cyclic prefab
  // name.
  const std::shared_ptr<ScenePlan> inner = CompileFile(path, ctx);
  if (!inner || !CheckPrefabRoot(path, *inner) || errors_.size() != errorsBefore) return;

  // Pasted objects follow those already in the plan, so each index local to the prefab moves by
  // this amount. With 5 objects present, a prefab of root 0 and bulb 1 used as "lamp1" becomes 5
  // "lamp1" and 6 "lamp1/bulb"; bulb's parent changes from 0 to 5, and a reference to object 1
  // becomes 6.
  const int offset = static_cast<int>(w.plan->objects.size());
  int root = -1;
  for (size_t j = 0; j < inner->objects.size(); ++j) {
    const PlanObject& from = inner->objects[j];
    // Copied, since the cached plan serves other instances too and must keep its own ids and
    // indices.
    PlanObject obj = from;
    if (from.parent < 0) {
      root = offset + static_cast<int>(j);
      // The root takes the instance's id, so the id it has inside the prefab cannot be used from
      // this file, except as a key in "overrides".
      obj.id = id;
    } else {
      obj.id = id + "/" + from.id;
      obj.parent = from.parent + offset;
    }
    for (PlanComponent& c : obj.components)
      for (PlanField& f : c.fields) {
        // Only object indices move. Negative ones mean no local object and stay as they are,
        // component indices count within their object, and template indices refer to the list
        // shared by the whole run.
        for (PlanRef& r : f.refs)
          if (r.object >= 0) r.object += offset;
        for (PlanBinding& b : f.bindings) {
          if (b.target.object >= 0) b.target.object += offset;
          if (b.argObject.object >= 0) b.argObject.object += offset;
        }
      }
    w.ids[obj.id] = offset + static_cast<int>(j);
    w.plan->objects.push_back(std::move(obj));
    // Empty text tells ResolveParents to keep the parent index just set; the root's text is filled
    // in below.
    w.parentText.emplace_back();
  }
  // Nothing may be added to the plan's objects while this reference is in use, since growing the
  // list could move them.
  PlanObject& rootObj = w.plan->objects[static_cast<size_t>(root)];
  w.parentText[static_cast<size_t>(root)] = parent;
  ReadHeader(entry, rootObj, ctx);
  if (auto it = entry.find("transform"); it != entry.end()) ReadTransform(*it, rootObj, ctx);
  if (auto it = entry.find("overrides"); it != entry.end()) ApplyOverrides(w, *it, *inner, offset, ctx);
}

// Changes pasted objects in place. Keys are ids as the prefab's file writes them, without the
// instance's own id: "bulb", not "lamp1/bulb", and "arm/bulb" for an object inside a nested
// instance. Reference values inside the fields are different: they are resolved later against this
// file, where the same object is "lamp1/bulb".
void SceneFileCompiler::ApplyOverrides(Work& w, const SfcJson& overrides, const ScenePlan& inner, int offset,
                                       const std::string& ctx) {
  if (!overrides.is_object()) {
    Error(fmt::format("{}: \"overrides\": expected an object keyed by inner object id, got {}", ctx,
                      FieldValueParser::Describe(overrides)));
    return;
  }
  for (const auto& [key, value] : overrides.items()) {
    int target = -1;
    // Objects were pasted in the prefab's order, so position j in inner is offset + j in this
    // plan.
    for (size_t j = 0; j < inner.objects.size(); ++j)
      if (inner.objects[j].id == key) target = offset + static_cast<int>(j);
    const std::string octx = fmt::format("{}: overrides: '{}'", ctx, key);
    if (target < 0) {
      Error(fmt::format("{}: no object '{}' in {}", octx, key, inner.file));
      continue;
    }
    if (!value.is_object()) {
      Error(fmt::format("{}: expected an object, got {}", octx, FieldValueParser::Describe(value)));
      continue;
    }
    if (std::string extra = SfcUnknownKeys(value, kSfcOverrideKeys); !extra.empty())
      Error(fmt::format("{}: unknown key {} (expected {})", octx, extra, SfcAllowedList(kSfcOverrideKeys)));
    PlanObject& obj = w.plan->objects[static_cast<size_t>(target)];
    ReadHeader(value, obj, octx);
    if (auto it = value.find("transform"); it != value.end()) ReadTransform(*it, obj, octx);
    auto comps = value.find("components");
    if (comps == value.end()) continue;
    if (!comps->is_object()) {
      Error(fmt::format("{}: \"components\": expected an object keyed by component id or type, got {}", octx,
                        FieldValueParser::Describe(*comps)));
      continue;
    }
    for (const auto& [ckey, cvalue] : comps->items()) {
      const std::string cctx = fmt::format("{}: component {}", octx, ckey);
      PlanComponent* comp = nullptr;
      int byType = 0;
      // An id is tried first and the type name only if no id fits. Thus a component whose id
      // equals another component's type name is the one chosen.
      for (PlanComponent& c : obj.components)
        if (c.id == ckey) comp = &c;
      if (!comp)
        for (PlanComponent& c : obj.components)
          if (c.type->name == ckey && byType++ == 0) comp = &c;
      if (!comp) {
        Error(fmt::format("{}: object '{}' has no component with id or type '{}'", cctx, key, ckey));
        continue;
      }
      if (byType > 1) {
        Error(fmt::format("{}: object '{}' has {} components of type '{}'; give them ids to tell them apart", cctx, key,
                          byType, ckey));
        continue;
      }
      if (!cvalue.is_object()) {
        Error(fmt::format("{}: expected an object {{enabled, fields}}, got {}", cctx,
                          FieldValueParser::Describe(cvalue)));
        continue;
      }
      if (std::string extra = SfcUnknownKeys(cvalue, kSfcComponentOverrideKeys); !extra.empty())
        Error(fmt::format("{}: unknown key {} (expected enabled, fields)", cctx, extra));
      if (auto it = cvalue.find("enabled"); it != cvalue.end()) {
        if (it->is_boolean())
          comp->enabled = it->get<bool>();
        else
          Error(fmt::format("{}: \"enabled\": expected bool, got {}", cctx, FieldValueParser::Describe(*it)));
      }
      if (auto it = cvalue.find("fields"); it != cvalue.end()) ReadFields(*it, *comp, cctx);
    }
  }
}

// ---- parents ----

void SceneFileCompiler::ResolveParents(Work& w) {
  // Turns parent texts into indices, rejects cycles, and only then computes the creation order,
  // which needs chains that end.
  ScenePlan& plan = *w.plan;
  const int n = static_cast<int>(plan.objects.size());
  for (int i = 0; i < n; ++i) {
    const std::string& text = w.parentText[static_cast<size_t>(i)];
    if (text.empty()) continue;
    auto it = w.ids.find(text);
    if (it == w.ids.end()) {
      // Inner ids of a failed instance were never registered, so the part before the first '/' is
      // looked up: "lamp1/arm" stays quiet if "lamp1" is known to have failed.
      if (!w.failedIds.count(text.substr(0, text.find('/'))))
        Error(fmt::format("{}: unknown parent '{}'", ObjectContext(plan, i), text));
      continue;
    }
    plan.objects[static_cast<size_t>(i)].parent = it->second;
  }
  // Colour walk up each parent chain: a chain that meets itself is a cycle.
  std::vector<char> state(static_cast<size_t>(n), 0);  // 0 new, 1 on the current chain, 2 done
  bool cyclic = false;
  for (int i = 0; i < n; ++i) {
    std::vector<int> chain;
    int k = i;
    while (k >= 0 && state[static_cast<size_t>(k)] == 0) {
      state[static_cast<size_t>(k)] = 1;
      chain.push_back(k);
      k = plan.objects[static_cast<size_t>(k)].parent;
    }
    if (k >= 0 && state[static_cast<size_t>(k)] == 1) {
      cyclic = true;
      std::vector<std::string> names;
      // The chain may lead into the cycle from outside, so the names start at k. If c hangs under
      // a, a under b and b under a, the walk from c collects c, a, b and meets a again; the
      // message shows 'a' -> 'b' -> 'a' without c.
      auto start = std::find(chain.begin(), chain.end(), k);
      for (auto c = start; c != chain.end(); ++c) names.push_back("'" + plan.objects[static_cast<size_t>(*c)].id + "'");
      names.push_back("'" + plan.objects[static_cast<size_t>(k)].id + "'");
      Error(fmt::format("{}: parent cycle: {}", ObjectContext(plan, k), fmt::join(names, " -> ")));
    }
    // Marking the whole chain as done makes later walks stop when they reach it, so each cycle is
    // reported once and each object is visited once.
    for (int c : chain) state[static_cast<size_t>(c)] = 2;
  }
  // The walk below sets placed only after it has collected a chain, so on a cycle it would never
  // end. The order stays empty then, and the error already fails the file.
  if (cyclic) return;
  // Creation order: file order, each object's ancestors moved before it.
  std::vector<char> placed(static_cast<size_t>(n), 0);
  plan.order.clear();
  plan.order.reserve(static_cast<size_t>(n));
  std::vector<int> chain;
  for (int i = 0; i < n; ++i) {
    chain.clear();
    // Climbs to the nearest ancestor already placed, and the reverse loop then writes the chain
    // from the top down. If object 0 has parent 1, object 1 is a root and object 2 has parent 0,
    // the order is 1, 0, 2.
    for (int k = i; k >= 0 && !placed[static_cast<size_t>(k)]; k = plan.objects[static_cast<size_t>(k)].parent)
      chain.push_back(k);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      placed[static_cast<size_t>(*it)] = 1;
      plan.order.push_back(*it);
    }
  }
}

// ---- references ----

int SceneFileCompiler::AssetIndex(const std::string& path, const std::string& referrer) {
  // Gives each path one index, which does not change once handed out since paths are only
  // appended. The first referrer is kept and is the one named if the file cannot be read.
  for (size_t i = 0; i < assetPaths_.size(); ++i)
    if (assetPaths_[i] == path) return static_cast<int>(i);
  assetPaths_.push_back(path);
  assetReferrers_.push_back(referrer);
  return static_cast<int>(assetPaths_.size()) - 1;
}

// Turns the pending text of one reference into indices. On false, error holds the reason, or is
// empty if the target's own failure was reported before. A template's file is not opened here; it
// only joins the list that Compile works through.
bool SceneFileCompiler::ResolveRef(Work& w, PlanRef& ref, const FieldInfo& field, std::string& error) {
  const ScenePlan& plan = *w.plan;
  std::string text = std::move(ref.pending);
  ref.pending.clear();
  std::string componentId;
  bool hasComponentId = false;
  if (field.kind == FieldKind::Component) {
    // Splits "door#hinge" into the object "door" and the component id "hinge". Without '#', the
    // first component that fits the field's type is taken.
    if (const size_t hash = text.rfind('#'); hash != std::string::npos) {
      componentId = text.substr(hash + 1);
      hasComponentId = true;
      text.resize(hash);
    }
  } else if (text.find('#') != std::string::npos && !SfcIsPrefabRef(text)) {
    error = fmt::format("'{}': an object reference names an object; '#' picks a component", text);
    return false;
  }
  if (SfcIsPrefabRef(text)) {
    std::string path;
    if (!files_.Normalize(text.substr(kSfcPrefabPrefix.size()), path, error)) return false;
    ref.asset = AssetIndex(path, fmt::format("{} (used as a template)", plan.file));
    // The template's components are known only once it is compiled.
    if (field.kind == FieldKind::Component) ref.pending = "#" + componentId;
    return true;
  }
  auto it = w.ids.find(text);
  if (it == w.ids.end()) {
    if (w.failedIds.count(text.substr(0, text.find('/')))) {
      error.clear();  // already reported where the object failed
      return false;
    }
    error = fmt::format("no object '{}' in {}", text, plan.file);
    return false;
  }
  ref.object = it->second;
  if (field.kind != FieldKind::Component) return true;
  const PlanObject& target = plan.objects[static_cast<size_t>(ref.object)];
  const auto& comps = target.components;
  for (size_t k = 0; k < comps.size(); ++k) {
    // With an id the type is not part of the match but is checked afterwards, so a wrong type gets
    // a message of its own instead of "no component with id".
    const bool match = hasComponentId ? comps[k].id == componentId : comps[k].type->IsA(field.componentType);
    if (!match) continue;
    if (!comps[k].type->IsA(field.componentType)) {
      error = fmt::format("component '{}#{}' is a {}, not a {}", text, componentId, comps[k].type->name,
                          field.componentType);
      return false;
    }
    ref.component = static_cast<int>(k);
    return true;
  }
  error = hasComponentId
              ? fmt::format("object '{}' (\"{}\") has no component with id '{}'", text, target.name, componentId)
              : fmt::format("object '{}' (\"{}\") has no {} component", text, target.name, field.componentType);
  return false;
}

// Handles the references written in this file, including those in overrides, as the pasted ones
// were resolved when their prefab was compiled. It needs the complete ids table, so ReadObjects
// must have finished.
void SceneFileCompiler::ResolveReferences(Work& w) {
  ScenePlan& plan = *w.plan;
  std::string error;
  for (size_t i = 0; i < plan.objects.size(); ++i) {
    for (size_t k = 0; k < plan.objects[i].components.size(); ++k) {
      for (PlanField& f : plan.objects[i].components[k].fields) {
        auto report = [&](const std::string& what) {
          if (error.empty()) return;  // a follow-on of an error already reported
          const PlanComponent& c = plan.objects[i].components[k];
          Error(fmt::format("{}: component {}: field '{}': {}{}", ObjectContext(plan, static_cast<int>(i)),
                            c.type->name, f.field->name, what, error));
        };
        for (size_t e = 0; e < f.refs.size(); ++e) {
          PlanRef& r = f.refs[e];
          // An empty pending is a null reference or one already resolved. A template reference
          // pasted from a prefab may still carry its '#' text, so the asset index is tested too;
          // resolving it as an object id here would fail.
          if (r.pending.empty() || r.asset >= 0) continue;
          if (!ResolveRef(w, r, *f.field, error)) report(f.field->isArray ? fmt::format("element {}: ", e) : "");
        }
        for (size_t b = 0; b < f.bindings.size(); ++b) {
          PlanBinding& bind = f.bindings[b];
          // A non-empty pendingOp marks a binding not yet checked. It is cleared at once, so the
          // copies pasted into other files are skipped there.
          if (bind.pendingOp.empty()) continue;
          bind.pendingOp.clear();
          const std::string where = fmt::format("binding {}: ", b);
          FieldInfo asObject;
          asObject.kind = FieldKind::Object;
          if (SfcIsPrefabRef(bind.target.pending)) {
            error = "the target must be an object of this file, not a prefab";
            report(where);
            continue;
          }
          if (!ResolveRef(w, bind.target, asObject, error)) {
            report(where);
            continue;
          }
          // The receiver as the event will find it: first component (of the type) with the operation.
          const PlanObject& target = plan.objects[static_cast<size_t>(bind.target.object)];
          const OpInfo* op = nullptr;
          for (const PlanComponent& c : target.components) {
            if (!bind.component.empty() && !c.type->IsA(bind.component)) continue;
            if ((op = c.type->FindOperation(bind.operation))) break;
          }
          if (!op) {
            error = bind.component.empty()
                        ? fmt::format("object '{}' has no component with operation '{}'", target.id, bind.operation)
                        : fmt::format("object '{}' has no {} component with operation '{}'", target.id, bind.component,
                                      bind.operation);
            report(where);
            continue;
          }
          // A missing argument is accepted for every kind of operation; only one of the wrong
          // type, or one given to an operation that takes none, is an error.
          const bool hasArg = !std::holds_alternative<std::monostate>(bind.arg);
          bool argOk = true;
          switch (op->argKind) {
            case OpArgKind::None:
              argOk = !hasArg;
              break;
            case OpArgKind::Int:
              argOk = !hasArg || std::holds_alternative<int>(bind.arg);
              break;
            case OpArgKind::Float:
              // JSON text such as 2 is read as an int, so it is turned into 2.0f for a float
              // operation. The reverse is not done: 2.5 for an int operation is an error.
              if (auto* n = std::get_if<int>(&bind.arg)) bind.arg = static_cast<float>(*n);
              argOk = !hasArg || std::holds_alternative<float>(bind.arg);
              break;
            case OpArgKind::Bool:
              argOk = !hasArg || std::holds_alternative<bool>(bind.arg);
              break;
            case OpArgKind::Text:
              argOk = !hasArg || std::holds_alternative<std::string>(bind.arg);
              break;
            case OpArgKind::Object:
              // The parser cannot know that a text is an object id, since that depends on the
              // operation found above. Here it moves from arg to argObject and is resolved like
              // any reference, so an id of this file or a "prefab:" path both work.
              if (auto* s = std::get_if<std::string>(&bind.arg)) {
                bind.argIsObject = true;
                bind.argObject.pending = *s;
                bind.arg = std::monostate{};
                if (!ResolveRef(w, bind.argObject, asObject, error)) {
                  report(where + "\"arg\": ");
                  // Goes on with the next binding, not the next case: the failure has been
                  // reported, and argOk must not be looked at for it.
                  continue;
                }
              } else {
                argOk = !hasArg;
              }
              break;
          }
          if (!argOk) {
            error = fmt::format("operation '{}' takes {}", bind.operation, SfcArgKindName(op->argKind));
            report(where + "\"arg\": ");
          }
        }
      }
    }
  }
}

// Second half of ResolveRef for component fields that point to a template. It may run only when
// assetPlans_ is complete, and it searches only the template's root.
void SceneFileCompiler::ResolveAssetComponents(ScenePlan& plan) {
  for (size_t i = 0; i < plan.objects.size(); ++i)
    for (PlanComponent& c : plan.objects[i].components)
      for (PlanField& f : c.fields)
        for (PlanRef& r : f.refs) {
          if (r.asset < 0 || r.pending.empty()) continue;
          // Drops the leading '#'. What remains is the component id, or nothing if any component
          // of the field's type will do.
          const std::string componentId = r.pending.substr(1);
          r.pending.clear();
          const ScenePlan* tmpl = assetPlans_[static_cast<size_t>(r.asset)].get();
          if (!tmpl) continue;  // its errors are reported already
          // The order lists ancestors first and a template has exactly one root, so the first
          // entry is that root even if the file lists a child before it.
          const PlanObject& root = tmpl->objects[static_cast<size_t>(tmpl->order.front())];
          for (size_t k = 0; k < root.components.size() && r.component < 0; ++k) {
            const bool match = componentId.empty() ? root.components[k].type->IsA(f.field->componentType)
                                                   : root.components[k].id == componentId;
            // For an id this adds the type check; a component with the right id but the wrong type
            // leaves r.component negative and ends in the error below.
            if (match && root.components[k].type->IsA(f.field->componentType)) r.component = static_cast<int>(k);
          }
          if (r.component < 0)
            Error(fmt::format("{}: component {}: field '{}': the root of {} has no {} component{}",
                              ObjectContext(plan, static_cast<int>(i)), c.type->name, f.field->name,
                              assetPaths_[static_cast<size_t>(r.asset)], f.field->componentType,
                              componentId.empty() ? "" : " with id '" + componentId + "'"));
        }
}

// Runs on the scene and on templates, not on a prefab that is merely instantiated. A prefab may
// therefore leave a required field open, provided each instance fills it through overrides; the
// check sees the merged result.
void SceneFileCompiler::CheckRequired(const ScenePlan& plan) {
  for (size_t i = 0; i < plan.objects.size(); ++i)
    for (const PlanComponent& c : plan.objects[i].components)
      for (const FieldInfo& info : c.type->fields) {
        if (!info.required) continue;
        // Fields are matched by the address of their FieldInfo, the same pointer ReadFields
        // stored, so type->fields must not move after parsing.
        auto set = std::find_if(c.fields.begin(), c.fields.end(), [&](const PlanField& f) { return f.field == &info; });
        const std::string where = fmt::format("{}: component {}: field '{}'", ObjectContext(plan, static_cast<int>(i)),
                                              c.type->name, info.name);
        if (set == c.fields.end()) {
          Error(where + ": required field is not set");
          continue;
        }
        // Pending text counts as set: a reference to a template's component still waits for
        // ResolveAssetComponents, which Compile calls later. An array that is given but empty
        // passes, as there is no element to be null.
        for (size_t e = 0; e < set->refs.size(); ++e)
          if (set->refs[e].null() && set->refs[e].pending.empty())
            Error(fmt::format("{}: required reference{} is null", where,
                              info.isArray ? fmt::format(" element {}", e) : ""));
        if (info.kind == FieldKind::Event && set->bindings.empty()) Error(where + ": required event has no bindings");
      }
}

}  // namespace th
