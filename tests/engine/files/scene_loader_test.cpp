/*
 * Tests the path from JSON files on disk to live objects in a World, and the messages given when a
 * file is wrong. A test writes scenes, prefabs and a build list into a temporary directory, has
 * JsonSceneSource read the list, hands that source to the World and loads a scene by its index.
 * Successful loads are checked through the objects, their fields and the journal that Recorder
 * components write from their hooks. Failed loads are checked through the captured log and through
 * the old scene, which must still be there. Two tables hold the broken scenes and the broken build
 * lists, one test run per row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/files/AssetFiles.h"
#include "engine/files/BuildList.h"
#include "engine/files/JsonSceneSource.h"
#include "engine/services/LogCapture.h"
#include "platform/ConfigurableEvent.h"
#include "platform/Scene.h"
#include "platform/TypeRegistry.h"
#include "support/Recorder.h"
#include "support/TestTempDir.h"

namespace th {
namespace {

using test::Recorder;

// Level data may give the name or the number, so the values must stay 0, 1, 2 in the same order as
// the names passed to EnumField.
enum class SlMood : int { Calm, Angry, Sleepy };

// A component with a field of every kind level data can set.
class SlProbe : public Component {
 public:
  // This is the text that "type" holds in the scene files below.
  static constexpr const char* kTypeName = "SlProbe";
  bool flag = false;
  int number = 0;
  float amount = 0;
  std::string text;
  Vec2 v2{0};
  Vec3 v3{0};
  Vec4 v4{0};
  // The constructor takes w first, so this is no rotation. A "quat" in level data puts w last
  // instead.
  Quat turn{1, 0, 0, 0};
  Color tint;
  SlMood mood = SlMood::Calm;
  std::vector<float> amounts;
  std::vector<std::string> words;
  std::vector<bool> flags;
  std::vector<Ref<Recorder>> recorders;
  ObjectRef target;
  Ref<Recorder> recorder;
  ConfigurableEvent onHit;
  // Set by Take, which the event test calls through a binding.
  GameObject* taken = nullptr;
  // What the creation hook saw.
  int numberAtCreation = -1;
  // Starts false, as numberAtCreation starts at -1, so a hook that ran too early or not at all
  // shows up in the test.
  bool targetAtCreation = false;

  // Copies what the fields hold at this moment. The loader has to set values and resolve
  // references before it calls the hook, and these copies are the proof.
  void OnCreated() override {
    numberAtCreation = number;
    targetAtCreation = static_cast<bool>(target);
  }
  void Take(GameObject* obj) { taken = obj; }

  // The names given here are the keys under "fields" in level data. EnumField lists its names in
  // value order, and Op makes Take callable by name from an event binding.
  static void Register() {
    TypeRegistry::Get()
        .Register<SlProbe>()
        .Field("flag", &SlProbe::flag)
        .Field("number", &SlProbe::number)
        .Field("amount", &SlProbe::amount)
        .Field("text", &SlProbe::text)
        .Field("v2", &SlProbe::v2)
        .Field("v3", &SlProbe::v3)
        .Field("v4", &SlProbe::v4)
        .Field("turn", &SlProbe::turn)
        .Field("tint", &SlProbe::tint)
        .EnumField("mood", &SlProbe::mood, {"Calm", "Angry", "Sleepy"})
        .Field("amounts", &SlProbe::amounts)
        .Field("words", &SlProbe::words)
        .Field("flags", &SlProbe::flags)
        .Field("recorders", &SlProbe::recorders)
        .Field("target", &SlProbe::target)
        .Field("recorder", &SlProbe::recorder)
        .Field("onHit", &SlProbe::onHit)
        .Op("Take", &SlProbe::Take);
  }
};

// Level data must give both of these.
class SlStrict : public Component {
 public:
  // The strict cases in the table of broken scenes use this type to leave out "needed" or to set
  // "anchor" to null.
  static constexpr const char* kTypeName = "SlStrict";
  int needed = 0;
  ObjectRef anchor;
  // Required() applies to the field named just before it, so each of the two fields needs its own
  // call.
  static void Register() {
    TypeRegistry::Get()
        .Register<SlStrict>()
        .Field("needed", &SlStrict::needed)
        .Required()
        .Field("anchor", &SlStrict::anchor)
        .Required();
  }
};

// A subtype: references typed as the base accept it.
class SlSpecialRecorder : public Recorder {
 public:
  // Hides the name inherited from Recorder, so that the two types can be told apart in level data.
  static constexpr const char* kTypeName = "SlSpecialRecorder";
};

// Fixture with an empty asset directory, a source reading from it, a world and a log capture.
// Tests write files, usually finish with Build, then load a scene and look objects up with Find.
class SceneLoaderTest : public ::testing::Test {
 protected:
  // Runs before each test. The subtype is registered with Recorder's type name as its base, which
  // is what lets a Ref<Recorder> field accept it. The journal is reached through a static call and
  // not through the fixture, so lines from an earlier test must be dropped here.
  void SetUp() override {
    Recorder::Register();
    SlProbe::Register();
    SlStrict::Register();
    TypeRegistry::Get().Register<SlSpecialRecorder>(Recorder::kTypeName);
    Recorder::Journal().clear();
  }

  // Paths are relative to the asset directory. Parent directories are made first, because writing
  // a file does not create them.
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((dir.path() / path).parent_path());
    test::WriteWholeFile(dir.path() / path, text);
  }
  // A build list of the given scenes, each written from its text.
  void Build(const std::vector<std::pair<std::string, std::string>>& scenes) {
    // Collects the quoted paths separated by commas, for example "scenes/a.json", "scenes/b.json".
    // Paths go in unescaped, so they must not contain quotes or backslashes.
    std::string list;
    for (const auto& [path, text] : scenes) {
      Write(path, text);
      list += (list.empty() ? "\"" : ", \"") + path + "\"";
    }
    // Written after the scenes, because the list is refused when a file it names does not exist.
    Write("build.json", "{\"scenes\": [" + list + "]}");
    // A failed ASSERT leaves only this helper, not the calling test. The world then has no source,
    // and the test's own check on LoadSceneNow comes next.
    ASSERT_TRUE(source.LoadBuildList());
    world.SetSceneSource(&source);
  }
  // Walks each root's tree depth first and returns the first object with the name, or null.
  // Inactive objects are found too. The last child is visited first, so with duplicate names the
  // result need not be the first in the file; tests give distinct names to what they look up.
  // Templates are not under a root and so are not found.
  GameObject* Find(const std::string& name) {
    for (GameObject* root : world.Roots()) {
      std::vector<GameObject*> stack{root};
      while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name) return o;
        for (Transform* t : o->transform().children()) stack.push_back(&t->gameObject());
      }
    }
    return nullptr;
  }
  std::vector<std::string>& journal() { return Recorder::Journal(); }

  // Order matters here: source is initialised from dir, so dir has to come first. Members are
  // destroyed in reverse, so the world goes before the source it points to, and the directory goes
  // last.
  test::TestTempDir dir;
  JsonSceneSource source{dir.path()};
  World world;
  LogCapture log;
};

// A two-object prefab used by many tests. The root's recorder has the id "main", while the grip's
// has none and is addressed by its type name. "peer" is a component reference and "other" an
// object reference, and they point at each other's objects, so a test can see whether references
// stay within one instance.
const char* const kHoldPrefab = R"({"objects": [
  {"id": "root", "name": "Hold", "tag": "ThrowableItem", "components": [
    {"type": "TestRecorder", "id": "main", "fields": {"label": "hold", "count": 1, "peer": "grip"}}]},
  {"id": "grip", "name": "Grip", "parent": "root", "transform": {"position": [0, 1, 0]}, "components": [
    {"type": "TestRecorder", "fields": {"label": "grip", "other": "root"}}]}
]})";

// Two instances of one prefab, one plain and one with overrides, must stay independent of each
// other and of the prefab file.
TEST_F(SceneLoaderTest, BuildsSceneWithPrefabInstancesOverridesAndReferences) {
  Write("prefabs/hold.json", kHoldPrefab);
  // Overrides are keyed by the object's id inside the prefab, then by component id ("main") or,
  // where there is none, by component type ("TestRecorder"). Name, active state and parent can
  // also be set on the instance itself, where they apply to the prefab's root.
  Build({{"scenes/level.json", R"({"objects": [
    {"id": "cam", "name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [
      {"type": "TestRecorder", "fields": {"label": "cam", "other": "h1/grip", "peer": "h2/grip",
                                          "list": ["h1", "h2/grip", null]}}]},
    {"id": "h1", "prefab": "prefabs/hold.json", "parent": "wall", "transform": {"position": [1, 2, 0]}},
    {"id": "h2", "prefab": "prefabs/hold.json", "name": "Hold Two", "active": false, "overrides": {
      "grip": {"name": "Grip Two", "tag": "Block", "transform": {"scale": [2, 2, 2]},
               "components": {"TestRecorder": {"fields": {"label": "grip2", "count": 5}}}},
      "root": {"components": {"main": {"enabled": false}}}}},
    {"id": "wall", "name": "Wall", "tag": "Wall", "layer": 3, "transform": {"position": [0, 10, 0]}}
  ]})"}});
  // On failure the captured errors are printed, since the return value alone does not say what was
  // wrong.
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());

  GameObject* wall = Find("Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->tag(), "Wall");
  EXPECT_EQ(wall->layer(), 3);
  // h1 comes before its parent in the file; the parent is made first anyway.
  ASSERT_EQ(wall->transform().childCount(), 1u);
  // Reached through the wall and not through Find, which also proves that the "parent" key took
  // effect.
  GameObject& h1 = wall->transform().GetChild(0)->gameObject();
  EXPECT_EQ(h1.name(), "Hold");
  EXPECT_EQ(h1.tag(), "ThrowableItem");
  // World position: the wall at (0, 10, 0) plus the local (1, 2, 0) gives (1, 12, 0). The grip
  // adds its local (0, 1, 0) and ends at (1, 13, 0).
  EXPECT_EQ(h1.transform().position(), Vec3(1, 12, 0));
  ASSERT_EQ(h1.transform().childCount(), 1u);
  GameObject& h1grip = h1.transform().GetChild(0)->gameObject();
  EXPECT_EQ(h1grip.transform().position(), Vec3(1, 13, 0));
  // References inside an instance point into that instance.
  auto* h1main = h1.GetComponent<Recorder>();
  auto* h1gripRec = h1grip.GetComponent<Recorder>();
  ASSERT_TRUE(h1main && h1gripRec);
  EXPECT_EQ(h1main->peer.get(), h1gripRec);
  EXPECT_EQ(h1gripRec->other.get(), &h1);

  GameObject* h2 = Find("Hold Two");
  ASSERT_NE(h2, nullptr);
  EXPECT_FALSE(h2->activeSelf());
  // "enabled": false was aimed at the component with id "main", so only the root's recorder is
  // switched off by it.
  EXPECT_FALSE(h2->GetComponent<Recorder>()->enabled());
  GameObject* h2grip = Find("Grip Two");
  ASSERT_NE(h2grip, nullptr);
  EXPECT_EQ(h2grip->transform().parent(), &h2->transform());
  EXPECT_EQ(h2grip->tag(), "Block");
  EXPECT_EQ(h2grip->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(h2grip->transform().localPosition(), Vec3(0, 1, 0));  // not overridden
  auto* h2gripRec = h2grip->GetComponent<Recorder>();
  EXPECT_EQ(h2gripRec->label, "grip2");
  EXPECT_EQ(h2gripRec->count, 5);
  EXPECT_EQ(h2gripRec->other.get(), h2);  // prefab value kept beside the override

  // The scene reaches into instances with "instance/inner" ids.
  auto* cam = Find("Main Camera")->GetComponent<Recorder>();
  // "h1/grip" used for an object reference gives the object; "h2/grip" used for a component
  // reference gives the recorder on that object.
  EXPECT_EQ(cam->other.get(), &h1grip);
  EXPECT_EQ(cam->peer.get(), h2gripRec);
  ASSERT_EQ(cam->list.size(), 3u);
  EXPECT_EQ(cam->list[0].get(), &h1);
  EXPECT_EQ(cam->list[1].get(), h2grip);
  // A null entry keeps its place as an empty reference, so the list still has three elements.
  EXPECT_FALSE(cam->list[2]);

  // Hooks ran after every field was set, and not for the inactive instance.
  const std::vector<std::string> expected = {"cam:created",  "cam:enabled",  "hold:created",
                                             "hold:enabled", "grip:created", "grip:enabled"};
  // Each component is created and then enabled before the next one starts, and a parent comes
  // before its child. The wall has no recorder, so it leaves no line although it is made before
  // h1.
  EXPECT_EQ(journal(), expected);
  EXPECT_TRUE(log.errors().empty());
}

// An id is looked up in the namespace of the file that wrote it. The ledge says "h/grip" for what
// the scene has to call "l1/h/grip", and neither file needs to know where it is instantiated.
TEST_F(SceneLoaderTest, NestedInstancesKeepTheirNamespaces) {
  Write("prefabs/hold.json", kHoldPrefab);
  // A ledge holds a hold; its override reaches into the hold with the ledge's own ids.
  Write("prefabs/ledge.json", R"({"objects": [
    {"id": "top", "name": "Ledge", "components": [{"type": "TestRecorder", "fields": {"label": "ledge", "other": "h/grip"}}]},
    {"id": "h", "prefab": "prefabs/hold.json", "parent": "top", "overrides": {
      "grip": {"components": {"TestRecorder": {"fields": {"other": "top", "label": "ledge-grip"}}}}}}
  ]})");
  // The grip now gets changes from two levels: the ledge sets its label and "other", the scene
  // sets its name. Both must hold at the end.
  Build({{"scenes/nest.json", R"({"objects": [
    {"id": "l1", "prefab": "prefabs/ledge.json", "overrides": {
      "h/grip": {"name": "Deep Grip"}, "h": {"components": {"main": {"fields": {"count": 9}}}}}},
    {"id": "watcher", "components": [{"type": "TestRecorder", "fields": {"other": "l1/h/grip", "peer": "l1/h"}}]}
  ]})"}});
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());
  GameObject* ledge = Find("Ledge");
  GameObject* hold = Find("Hold");
  GameObject* grip = Find("Deep Grip");
  ASSERT_TRUE(ledge && hold && grip);
  EXPECT_EQ(hold->transform().parent(), &ledge->transform());
  EXPECT_EQ(grip->transform().parent(), &hold->transform());
  EXPECT_EQ(ledge->GetComponent<Recorder>()->other.get(), grip);
  // "top" is an id of the ledge file and does not exist in the hold prefab. The override resolves
  // where it was written, not in the prefab it changes.
  EXPECT_EQ(grip->GetComponent<Recorder>()->other.get(), ledge);
  EXPECT_EQ(grip->GetComponent<Recorder>()->label, "ledge-grip");
  EXPECT_EQ(hold->GetComponent<Recorder>()->count, 9);
  // The scene overrode only "count" on this component, so the "peer" from the hold prefab remains.
  EXPECT_EQ(hold->GetComponent<Recorder>()->peer.get(), grip->GetComponent<Recorder>());
  // The object has no "name" in the file, so its id serves as the name.
  auto* watcher = Find("watcher")->GetComponent<Recorder>();
  EXPECT_EQ(watcher->other.get(), grip);
  EXPECT_EQ(watcher->peer.get(), hold->GetComponent<Recorder>());
}

// Sets each registered field of SlProbe except onHit, which has its own test. The second probe
// repeats the kinds that can be written in another way: an enum by number, a colour by components
// and a rotation by quaternion.
TEST_F(SceneLoaderTest, SetsEveryKindOfField) {
  Build({{"scenes/kinds.json", R"({"objects": [
    {"id": "a", "components": [
      {"type": "TestRecorder", "id": "first", "fields": {"label": "first"}},
      {"type": "SlSpecialRecorder", "id": "second", "fields": {"label": "second"}}]},
    {"id": "p", "name": "Probe", "transform": {"rotation": {"quat": [0, 0, 0, 2]}}, "components": [
      {"type": "SlProbe", "fields": {
        "flag": true, "number": -7, "amount": 3, "text": "hi", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
        "turn": [0, 90, 0], "tint": "#ff000080", "mood": "Angry", "amounts": [0.5, 2], "words": ["x", "y"],
        "flags": [true, false, true], "recorders": ["a", "a#second", null], "target": "a", "recorder": "a#second"}},
      {"type": "SlProbe", "id": "byNumber", "fields": {"mood": 2, "tint": [0, 0.5, 1], "turn": {"quat": [0, 1, 0, 0]}}}]}
  ]})"}});
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());
  GameObject* a = Find("a");
  GameObject* p = Find("Probe");
  ASSERT_TRUE(a && p);
  // The file gives [0, 0, 0, 2] with w last. Dividing by the length 2 leaves w = 1, which Quat
  // takes as its first argument.
  EXPECT_EQ(p->transform().localRotation(), Quat(1, 0, 0, 0));  // normalised
  // The two probes are expected in file order; the checks below depend on that.
  auto probes = p->GetComponents<SlProbe>();
  ASSERT_EQ(probes.size(), 2u);
  const SlProbe& s = *probes[0];
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.number, -7);
  EXPECT_EQ(s.amount, 3.0f);
  EXPECT_EQ(s.text, "hi");
  EXPECT_EQ(s.v2, Vec2(1, 2));
  EXPECT_EQ(s.v3, Vec3(1, 2, 3));
  EXPECT_EQ(s.v4, Vec4(1, 2, 3, 4));
  // [0, 90, 0] is a rotation in degrees about the three axes. Turning a known vector avoids
  // comparing quaternions, where rounding and sign could differ for the same rotation.
  const Vec3 fwd = s.turn * math::kForward;
  EXPECT_NEAR(fwd.x, 1, 1e-5);  // 90 degrees about Y turns +Z to +X
  // Two hex digits per channel: ff is 255 and becomes 1, and the optional fourth pair 80 is 128,
  // so alpha is 128/255.
  EXPECT_EQ(s.tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(s.mood, SlMood::Angry);
  EXPECT_EQ(s.amounts, (std::vector<float>{0.5f, 2}));
  EXPECT_EQ(s.words, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(s.flags, (std::vector<bool>{true, false, true}));
  auto recs = a->GetComponents<Recorder>();
  // Asking for the base type also returns the SlSpecialRecorder, hence two.
  ASSERT_EQ(recs.size(), 2u);
  ASSERT_EQ(s.recorders.size(), 3u);
  EXPECT_EQ(s.recorders[0].get(), recs[0]);  // first component of the type
  EXPECT_EQ(s.recorders[1].get(), recs[1]);  // picked by id; a subtype is accepted
  EXPECT_FALSE(s.recorders[2]);
  EXPECT_EQ(s.target.get(), a);
  EXPECT_EQ(s.recorder.get(), recs[1]);
  // The hook saw the loaded number and not the default 0, and the reference was already resolved.
  EXPECT_EQ(s.numberAtCreation, -7);
  EXPECT_TRUE(s.targetAtCreation);

  const SlProbe& n = *probes[1];
  EXPECT_EQ(n.mood, SlMood::Sleepy);
  // With three components alpha becomes 1.
  EXPECT_EQ(n.tint, (Color{0, 0.5f, 1, 1}));
  // The file's [0, 1, 0, 0] is x, y, z, w, so y = 1 lands in the third argument of Quat.
  EXPECT_EQ(n.turn, Quat(0, 0, 1, 0));
}

// Covers the three shapes of a binding: an int argument, a named component with no argument, and
// an object argument given by its id.
TEST_F(SceneLoaderTest, EventBindingsCallOperationsOfSceneObjects) {
  Write("prefabs/hold.json", kHoldPrefab);
  Build({{"scenes/events.json", R"({"objects": [
    {"id": "cam", "components": [{"type": "TestRecorder", "fields": {"label": "cam"}}]},
    {"id": "h1", "prefab": "prefabs/hold.json"},
    {"id": "p", "components": [{"type": "SlProbe", "fields": {"onHit": [
      {"target": "cam", "op": "Add", "arg": 3},
      {"target": "h1/grip", "component": "TestRecorder", "op": "Ping"},
      {"target": "p", "op": "Take", "arg": "h1"}]}}]}
  ]})"}});
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());
  auto* probe = Find("p")->GetComponent<SlProbe>();
  ASSERT_EQ(probe->onHit.bindings().size(), 3u);
  // Loading has already written creation lines; dropping them leaves only what Invoke causes.
  journal().clear();
  probe->onHit.Invoke();
  EXPECT_EQ(Find("cam")->GetComponent<Recorder>()->count, 3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"grip:ping"}));
  // The argument "h1" is resolved to an object, because Take accepts a GameObject*. That object
  // carries the prefab root's name.
  EXPECT_EQ(probe->taken, Find("Hold"));

  // A copy of an object keeps its bindings, aimed into the copy where they pointed inside.
  GameObject& copy = Scene::Instantiate(*Find("p"));
  auto* copied = copy.GetComponent<SlProbe>();
  ASSERT_EQ(copied->onHit.bindings().size(), 3u);
  // The camera lies outside the copied object, so the copy's binding still aims at the same
  // camera. The third binding aimed at p itself, so in the copy it aims at the copy.
  EXPECT_EQ(copied->onHit.bindings()[0].target.get(), Find("cam"));
  EXPECT_EQ(copied->onHit.bindings()[2].target.get(), &copy);
}

// A reference starting with "prefab:" names a template: the prefab built once as an object outside
// the scene, for code to copy later. One template per file is shared by all references to it in
// the world.
TEST_F(SceneLoaderTest, TemplatesAreLoadedOncePerWorldAndSurviveSceneLoads) {
  Write("prefabs/hold.json", kHoldPrefab);
  Build({{"scenes/a.json", R"({"objects": [
          {"id": "x", "components": [{"type": "SlProbe", "fields": {"target": "prefab:prefabs/hold.json",
                                                                    "recorder": "prefab:prefabs/hold.json"}}]},
          {"id": "y", "components": [{"type": "TestRecorder", "fields": {"other": "prefab:prefabs/./hold.json"}}]}]})"},
         {"scenes/b.json", R"({"objects": [
          {"id": "z", "components": [{"type": "TestRecorder", "fields": {"other": "prefab:prefabs/hold.json"}}]}]})"}});
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());
  auto* probe = Find("x")->GetComponent<SlProbe>();
  GameObject* tmpl = probe->target.get();
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->name(), "Hold");
  // This reference spells the path "prefabs/./hold.json". Paths are normalised before the lookup,
  // so it reaches the same template and not a second one.
  EXPECT_EQ(Find("y")->GetComponent<Recorder>()->other.get(), tmpl);
  // A component reference to a template gives the matching component on the template's root.
  EXPECT_EQ(probe->recorder.get(), tmpl->GetComponent<Recorder>());
  // Outside the scene: not a root, never run, not found by lookups.
  const auto roots = world.Roots();
  EXPECT_EQ(std::count(roots.begin(), roots.end(), tmpl), 0);
  EXPECT_EQ(Find("Hold"), nullptr);
  for (const std::string& line : journal()) EXPECT_EQ(line.find("hold:"), std::string::npos) << line;
  // The template's own references point inside it.
  EXPECT_EQ(tmpl->GetComponent<Recorder>()->peer.get(),
            tmpl->transform().GetChild(0)->gameObject().GetComponent<Recorder>());

  ASSERT_TRUE(world.LoadSceneNow(1));
  EXPECT_EQ(Find("x"), nullptr);
  // The same pointer as before the load: the first scene is gone, but its template was kept and
  // used again.
  EXPECT_EQ(Find("z")->GetComponent<Recorder>()->other.get(), tmpl);

  // Copies of it run like scene objects.
  journal().clear();
  Scene::Instantiate(*tmpl);
  EXPECT_EQ(journal(), (std::vector<std::string>{"hold:created", "hold:enabled", "grip:created", "grip:enabled"}));
}

// A template may refer to its own file, as a spawner that makes more spawners would. This is
// allowed because a "prefab:" reference only points at the template. The "prefab" key places an
// instance inside, and a file doing that to itself would never end; the table of broken scenes has
// that case.
TEST_F(SceneLoaderTest, TemplatesMayReferToTemplatesAndThemselves) {
  Write("prefabs/hold.json", kHoldPrefab);
  Write("prefabs/spawner.json", R"({"objects": [{"id": "s", "name": "Spawner", "components": [
    {"type": "TestRecorder", "fields": {"label": "spawner", "other": "prefab:prefabs/hold.json",
                                        "list": ["prefab:prefabs/spawner.json"]}}]}]})");
  Build({{"scenes/a.json", R"({"objects": [
    {"id": "x", "components": [{"type": "TestRecorder", "fields": {"other": "prefab:prefabs/spawner.json"}}]},
    {"id": "live", "prefab": "prefabs/spawner.json"}]})"}});
  ASSERT_TRUE(world.LoadSceneNow(0)) << ::testing::PrintToString(log.errors());
  GameObject* spawnerTmpl = Find("x")->GetComponent<Recorder>()->other.get();
  ASSERT_NE(spawnerTmpl, nullptr);
  auto* tmplRec = spawnerTmpl->GetComponent<Recorder>();
  GameObject* holdTmpl = tmplRec->other.get();
  ASSERT_NE(holdTmpl, nullptr);
  EXPECT_EQ(holdTmpl->name(), "Hold");
  // The list entry leads back to the template that holds it, so it must be resolved without
  // loading the file again.
  EXPECT_EQ(tmplRec->list[0].get(), spawnerTmpl);
  // The instance in the scene refers to the same templates.
  auto* live = Find("Spawner")->GetComponent<Recorder>();
  EXPECT_EQ(live->other.get(), holdTmpl);
  EXPECT_EQ(live->list[0].get(), spawnerTmpl);
}

// Both objects of the second scene are wrong in different ways, which also shows that the loader
// goes on after the first mistake.
TEST_F(SceneLoaderTest, FailedLoadKeepsThePreviousScene) {
  Build({{"scenes/good.json", R"({"objects": [
          {"id": "keep", "name": "Keeper", "components": [{"type": "TestRecorder", "fields": {"label": "keep"}}]}]})"},
         {"scenes/bad.json", R"({"objects": [
          {"id": "new", "components": [{"type": "TestRecorder", "fields": {"label": "new", "count": "many"}}]},
          {"id": "other", "components": [{"type": "Unknown"}]}]})"}});
  ASSERT_TRUE(world.LoadSceneNow(0));
  // Taken before the failed load, so that a scene built only in part, or an old one partly
  // removed, would change the count.
  const size_t objects = world.ObjectCount();
  journal().clear();
  EXPECT_FALSE(world.LoadSceneNow(1));
  EXPECT_EQ(world.ActiveSceneIndex(), 0);
  EXPECT_EQ(world.ObjectCount(), objects);
  ASSERT_NE(Find("Keeper"), nullptr);
  EXPECT_TRUE(journal().empty());  // nothing destroyed, nothing created
  // Every error is reported, not just the first.
  EXPECT_TRUE(log.ContainsError("field 'count': expected int, got string \"many\""));
  EXPECT_TRUE(log.ContainsError("unknown component type 'Unknown'"));
  EXPECT_TRUE(log.ContainsError("scenes/bad.json: not loaded: 2 errors"));
}

// One row: the files to write, and pieces of text to look for in the log. Rows need only add what
// they break, since the test itself provides the starting scene, the hold prefab and the build
// list.
struct BrokenCase {
  const char* what;
  std::map<std::string, std::string> files;  // the scene is scenes/s.json
  std::vector<std::string> messages;         // each must appear in one logged error
};
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.what;
}

// The fixture is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SceneLoaderErrors : public SceneLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

// Loads a good scene first, then the broken one, and expects a refusal that names the mistake and
// leaves the good scene alone.
TEST_P(SceneLoaderErrors, RejectsWithMessage) {
  const BrokenCase& c = GetParam();
  Write("scenes/base.json", R"({"objects": [{"id": "old", "name": "Old"}]})");
  Write("prefabs/hold.json", kHoldPrefab);
  // A directory with a file's name, for the case of a prefab path that exists but cannot be read
  // as a file.
  std::filesystem::create_directories(dir.path() / "prefabs/dir.json");
  // Comes before the build list is loaded, because loading it checks that scenes/s.json exists.
  // Build is not used here, since the rows bring their own files.
  for (const auto& [path, text] : c.files) Write(path, text);
  Write("build.json", R"({"scenes": ["scenes/base.json", "scenes/s.json"]})");
  ASSERT_TRUE(source.LoadBuildList());
  world.SetSceneSource(&source);
  ASSERT_TRUE(world.LoadSceneNow(0));
  // From here the log holds only what the failing load writes, so a message cannot be matched by
  // an earlier line.
  log.Clear();

  EXPECT_FALSE(world.LoadSceneNow(1));
  EXPECT_NE(Find("Old"), nullptr);
  EXPECT_EQ(world.ObjectCount(), 1u);  // nothing created, not even templates
  for (const std::string& m : c.messages)
    EXPECT_TRUE(log.ContainsError(m)) << "missing: " << m << "\nlogged: " << ::testing::PrintToString(log.errors());
}

// Wraps one or more objects, separated by commas and without the outer brackets, into the scene
// file that the test loads.
std::map<std::string, std::string> SlScene(const std::string& objects) {
  return {{"scenes/s.json", "{\"objects\": [" + objects + "]}"}};
}

// Messages are matched as parts of a log line, so many rows leave out the file and object in
// front. Syntax errors give line and column counted from 1: in the first row, 2:14 is the second
// comma on the second line. Objects, components, array elements and bindings count from 0. Cycles
// are listed from child to parent: a's parent is c, c's is b and b's is a, which gives 'a' -> 'c'
// -> 'b' -> 'a'. The number 3000000000 is above 2147483647, the largest 32-bit int.
const BrokenCase kBrokenCases[] = {
    {"syntax",
     {{"scenes/s.json", "{\"objects\": [\n  {\"id\": \"a\",, }\n]}"}},
     {"scenes/s.json:2:14: not valid JSON"}},
    {"not an object list", {{"scenes/s.json", R"({"objects": {}})"}}, {"scenes/s.json: \"objects\" must be an array"}},
    {"unknown top-level key", {{"scenes/s.json", R"({"objects": [], "extra": 1})"}}, {"unknown key \"extra\""}},
    {"duplicate JSON key", SlScene(R"({"id": "a", "name": "x", "name": "y"})"), {"key \"name\" appears twice"}},
    {"unknown component type",
     SlScene(R"({"id": "a", "name": "A", "components": [{"type": "Nope"}]})"),
     {"scenes/s.json: object 'a' (\"A\"): component #0: unknown component type 'Nope'"}},
    {"unknown field",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"speed": 1}}]})"),
     {"object 'a' (\"a\"): component TestRecorder: unknown field 'speed'"}},
    {"wrong value type",
     SlScene(
         R"({"id": "spider1", "name": "Spider", "components": [{"type": "TestRecorder", "fields": {"weight": "fast"}}]})"),
     {"scenes/s.json: object 'spider1' (\"Spider\"): component TestRecorder: field 'weight': expected float, got "
      "string \"fast\""}},
    {"int given a fraction",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"count": 2.5}}]})"),
     {"field 'count': expected int, got number 2.5"}},
    {"vector of the wrong size",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"v3": [1, 2]}}]})"),
     {"field 'v3': expected an array of 3 numbers"}},
    {"colour out of range",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"tint": [2, 0, 0]}}]})"),
     {"field 'tint': colour component 0: expected a number from 0 to 1"}},
    {"bad hex colour",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"tint": "#ff00zz"}}]})"),
     {"field 'tint': expected a colour as \"#rrggbb\""}},
    {"array element",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"words": ["x", 3]}}]})"),
     {"field 'words': element 1: expected text, got number 3"}},
    {"enum name",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"mood": "Grumpy"}}]})"),
     {"field 'mood': unknown enum value \"Grumpy\" (one of: Calm, Angry, Sleepy)"}},
    {"enum number",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"mood": 3}}]})"),
     {"field 'mood': enum number 3 is out of range 0..2"}},
    {"negative enum number",
     SlScene(R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"mood": -1}}]})"),
     {"field 'mood': enum number -1 is out of range 0..2"}},
    {"int out of range",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"count": 3000000000}}]})"),
     {"field 'count': int 3000000000 is out of range"}},
    {"missing id", SlScene(R"({"name": "Nameless"})"), {"scenes/s.json: object #0 (\"Nameless\"): missing \"id\""}},
    {"bad id", SlScene(R"({"id": "a/b"})"), {"object #0: \"id\" must be a non-empty text without '/' or '#'"}},
    {"duplicate id",
     SlScene(R"({"id": "a"}, {"id": "a", "name": "Second"})"),
     {"object 'a' (\"Second\"): duplicate id 'a'"}},
    {"unknown object key", SlScene(R"({"id": "a", "colour": 1})"), {"object 'a' (\"a\"): unknown key \"colour\""}},
    {"layer", SlScene(R"({"id": "a", "layer": 32})"), {"\"layer\": expected an int from 0 to 31, got number 32"}},
    {"transform",
     SlScene(R"({"id": "a", "transform": {"position": [0, "up", 0], "size": 1}})"),
     {"transform position: element 1: expected a number, got string \"up\"", "\"transform\": unknown key \"size\""}},
    {"unknown parent", SlScene(R"({"id": "a", "parent": "ghost"})"), {"object 'a' (\"a\"): unknown parent 'ghost'"}},
    {"parent cycle",
     SlScene(R"({"id": "a", "parent": "c"}, {"id": "b", "parent": "a"}, {"id": "c", "parent": "b"})"),
     {"parent cycle: 'a' -> 'c' -> 'b' -> 'a'"}},
    {"own parent", SlScene(R"({"id": "a", "parent": "a"})"), {"parent cycle: 'a' -> 'a'"}},
    {"dangling reference",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"other": "ghost"}}]})"),
     {"object 'a' (\"a\"): component TestRecorder: field 'other': no object 'ghost' in scenes/s.json"}},
    {"dangling array element",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"list": ["a", "ghost"]}}]})"),
     {"field 'list': element 1: no object 'ghost'"}},
    {"component reference to an object without one",
     SlScene(R"({"id": "a"}, {"id": "b", "components": [{"type": "TestRecorder", "fields": {"peer": "a"}}]})"),
     {"field 'peer': object 'a' (\"a\") has no TestRecorder component"}},
    {"component reference of the wrong type",
     SlScene(
         R"({"id": "a", "components": [{"type": "SlProbe", "id": "p"}, {"type": "TestRecorder", "fields": {"peer": "a#p"}}]})"),
     {"field 'peer': component 'a#p' is a SlProbe, not a TestRecorder"}},
    {"unknown component id",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"peer": "a#nope"}}]})"),
     {"field 'peer': object 'a' (\"a\") has no component with id 'nope'"}},
    {"required field",
     SlScene(R"({"id": "a", "name": "A", "components": [{"type": "SlStrict", "fields": {"anchor": "a"}}]})"),
     {"object 'a' (\"A\"): component SlStrict: field 'needed': required field is not set"}},
    {"required reference",
     SlScene(R"({"id": "a", "components": [{"type": "SlStrict", "fields": {"needed": 1, "anchor": null}}]})"),
     {"component SlStrict: field 'anchor': required reference is null"}},
    {"prefab file missing",
     SlScene(R"({"id": "h1", "prefab": "prefabs/nope.json"})"),
     {"scenes/s.json: object 'h1' (\"h1\"): prefab prefabs/nope.json: file not found"}},
    {"prefab unreadable",
     SlScene(R"({"id": "h1", "prefab": "prefabs/dir.json"})"),
     {"object 'h1' (\"h1\"): prefab prefabs/dir.json: is a directory"}},
    {"prefab syntax",
     {{"scenes/s.json", R"({"objects": [{"id": "h1", "prefab": "prefabs/broken.json"}]})"},
      {"prefabs/broken.json", "{\"objects\": [\n  {\"id\": tru}\n]}"}},
     {"prefabs/broken.json:2:13: not valid JSON"}},
    {"error inside a prefab",
     {{"scenes/s.json", R"({"objects": [{"id": "h1", "prefab": "prefabs/p.json"}]})"},
      {"prefabs/p.json",
       R"({"objects": [{"id": "r", "components": [{"type": "TestRecorder", "fields": {"count": true}}]}]})"}},
     {"prefabs/p.json: object 'r' (\"r\"): component TestRecorder: field 'count': expected int, got bool true"}},
    {"prefab path escapes",
     SlScene(R"({"id": "h1", "prefab": "../outside.json"})"),
     {"\"prefab\": path '../outside.json' leaves the assets directory"}},
    {"prefab path absolute",
     SlScene(R"({"id": "h1", "prefab": "/etc/hold.json"})"),
     {"path '/etc/hold.json' is absolute"}},
    {"prefab instantiates itself",
     {{"scenes/s.json", R"({"objects": [{"id": "h1", "prefab": "prefabs/self.json"}]})"},
      {"prefabs/self.json",
       R"({"objects": [{"id": "r"}, {"id": "again", "prefab": "prefabs/self.json", "parent": "r"}]})"}},
     {"prefab 'prefabs/self.json' contains itself (prefabs/self.json -> prefabs/self.json)"}},
    {"prefab cycle through another",
     {{"scenes/s.json", R"({"objects": [{"id": "h1", "prefab": "prefabs/a.json"}]})"},
      {"prefabs/a.json", R"({"objects": [{"id": "r"}, {"id": "b", "prefab": "prefabs/b.json", "parent": "r"}]})"},
      {"prefabs/b.json", R"({"objects": [{"id": "r"}, {"id": "a", "prefab": "prefabs/a.json", "parent": "r"}]})"}},
     {"prefab 'prefabs/a.json' contains itself (prefabs/a.json -> prefabs/b.json -> prefabs/a.json)"}},
    {"prefab with two roots",
     {{"scenes/s.json", R"({"objects": [{"id": "h1", "prefab": "prefabs/two.json"}]})"},
      {"prefabs/two.json", R"({"objects": [{"id": "a"}, {"id": "b"}]})"}},
     {"prefabs/two.json: a prefab has exactly one root object; found 2: 'a', 'b'"}},
    {"override of an unknown inner object",
     SlScene(R"({"id": "h1", "prefab": "prefabs/hold.json", "overrides": {"nope": {}}})"),
     {"object 'h1' (\"h1\"): overrides: 'nope': no object 'nope' in prefabs/hold.json"}},
    {"override of an unknown component",
     SlScene(R"({"id": "h1", "prefab": "prefabs/hold.json", "overrides": {"grip": {"components": {"SlProbe": {}}}}})"),
     {"overrides: 'grip': component SlProbe: object 'grip' has no component with id or type 'SlProbe'"}},
    {"override with a bad value",
     SlScene(
         R"({"id": "h1", "prefab": "prefabs/hold.json", "overrides": {"root": {"components": {"main": {"fields": {"count": "x"}}}}}})"),
     {"overrides: 'root': component main: field 'count': expected int, got string \"x\""}},
    {"override reference dangling",
     SlScene(
         R"({"id": "h1", "prefab": "prefabs/hold.json", "overrides": {"grip": {"components": {"TestRecorder": {"fields": {"other": "ghost"}}}}}})"),
     {"object 'h1/grip' (\"Grip\", from prefabs/hold.json): component TestRecorder: field 'other': no object 'ghost'"}},
    {"template missing",
     SlScene(
         R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"other": "prefab:prefabs/nope.json"}}]})"),
     {"prefab prefabs/nope.json: file not found"}},
    {"template with an error",
     {{"scenes/s.json",
       R"({"objects": [{"id": "a", "components": [{"type": "TestRecorder", "fields": {"other": "prefab:prefabs/t.json"}}]}]})"},
      {"prefabs/t.json",
       R"({"objects": [{"id": "r", "components": [{"type": "SlStrict", "fields": {"anchor": "r"}}]}]})"}},
     {"prefabs/t.json: object 'r' (\"r\"): component SlStrict: field 'needed': required field is not set"}},
    {"template path escapes",
     SlScene(R"({"id": "a", "components": [{"type": "TestRecorder", "fields": {"other": "prefab:../x.json"}}]})"),
     {"field 'other': path '../x.json' leaves the assets directory"}},
    {"binding to a missing operation",
     SlScene(
         R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"onHit": [{"target": "a", "op": "Fly"}]}}]})"),
     {"field 'onHit': binding 0: object 'a' has no component with operation 'Fly'"}},
    {"binding with a wrong argument",
     SlScene(
         R"({"id": "a", "components": [{"type": "TestRecorder"}, {"type": "SlProbe", "fields": {"onHit": [{"target": "a", "op": "Add", "arg": "x"}]}}]})"),
     {"field 'onHit': binding 0: \"arg\": operation 'Add' takes an int"}},
    {"binding to a missing target",
     SlScene(
         R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"onHit": [{"target": "ghost", "op": "Take"}]}}]})"),
     {"field 'onHit': binding 0: no object 'ghost'"}},
    {"binding of an unknown type",
     SlScene(
         R"({"id": "a", "components": [{"type": "SlProbe", "fields": {"onHit": [{"target": "a", "component": "Nope", "op": "Take"}]}}]})"),
     {"field 'onHit': binding 0: unknown component type 'Nope'"}},
    {"several errors at once",
     SlScene(R"({"id": "a", "parent": "ghost"}, {"id": "b", "components": [{"type": "Nope"}]}, {"name": "c"})"),
     {"unknown parent 'ghost'", "unknown component type 'Nope'", "missing \"id\"", "not loaded: 3 errors"}},
};

// Turns the row's text into a test name, for example "int given a fraction" into
// int_given_a_fraction.
INSTANTIATE_TEST_SUITE_P(Broken, SceneLoaderErrors, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                           std::string name = info.param.what;
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique, so two rows must not differ in punctuation alone. The cast is
                           // needed because isalnum is undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// One row: the content of build.json and the piece of text the log must contain.
struct BuildListCase {
  const char* what;
  const char* buildJson;  // null: no build.json at all
  const char* message;
};
void PrintTo(const BuildListCase& c, std::ostream* os) {
  *os << c.what;
}

class BuildListErrors : public SceneLoaderTest, public ::testing::WithParamInterface<BuildListCase> {};

// Works on the source alone; no world is involved, since a refused list leaves nothing to load.
TEST_P(BuildListErrors, RejectsWithMessage) {
  const BuildListCase& c = GetParam();
  // A file that exists, so rows can mix a good entry with a bad one and fail only for the bad one.
  Write("scenes/a.json", R"({"objects": []})");
  if (c.buildJson) Write("build.json", c.buildJson);
  EXPECT_FALSE(source.LoadBuildList());
  // One bad entry refuses the whole list: the row "not a path" has a valid scene 0, and still no
  // scene is kept.
  EXPECT_EQ(source.SceneCount(), 0);
  EXPECT_TRUE(log.ContainsError(c.message)) << ::testing::PrintToString(log.errors());
}

// Scene numbers in the messages count from 0. "scenes/./a.json" is the same file as
// "scenes/a.json" after normalising, so it counts as listed twice. The syntax row checks only the
// line, leaving the column open.
const BuildListCase kBuildListCases[] = {
    {"missing", nullptr, "build.json: file not found"},
    {"syntax", "{\"scenes\": [\"scenes/a.json\"", "build.json:1:"},
    {"no list", R"({"levels": []})", "build.json: expected an object with a \"scenes\" array"},
    {"empty", R"({"scenes": []})", "build.json: \"scenes\" must be a non-empty array"},
    {"not a path", R"({"scenes": ["scenes/a.json", 3]})", "build.json: scene 1: expected a path string"},
    {"escapes", R"({"scenes": ["../a.json"]})", "build.json: scene 0: path '../a.json' leaves the assets directory"},
    {"absolute", R"({"scenes": ["/tmp/a.json"]})", "build.json: scene 0: path '/tmp/a.json' is absolute"},
    {"file missing", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})",
     "build.json: scene 1: file 'scenes/b.json' not found"},
    {"listed twice", R"({"scenes": ["scenes/a.json", "scenes/./a.json"]})",
     "scene 1: 'scenes/a.json' is already scene 0"},
    {"unknown key", R"({"scenes": ["scenes/a.json"], "first": 0})", "build.json: unknown key \"first\""},
};

// Names are made as for the broken scenes: "listed twice" becomes listed_twice.
INSTANTIATE_TEST_SUITE_P(Broken, BuildListErrors, ::testing::ValuesIn(kBuildListCases),
                         [](const ::testing::TestParamInfo<BuildListCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Each repeat is one mistake: it is reported once, against the first copy,
// and a flood of them reaches the log only as a count.
TEST_F(SceneLoaderTest, ARepeatedSceneIsOneErrorPerRepeat) {
  Write("scenes/a.json", R"({"objects": []})");
  // The loader takes index 0, so the first copy of a.json is scene 1 and a message that names
  // scene 0 by default would be caught.
  std::string list = R"({"scenes": ["scenes/loader.json")";
  Write("scenes/loader.json", R"({"objects": []})");
  // Puts a.json at indices 1 to 8000: one first copy and 7999 repeats.
  for (int i = 0; i < 8000; ++i) list += R"(, "scenes/a.json")";
  Write("build.json", list + "]}");

  AssetFiles files(dir.path());
  BuildList build;
  std::vector<std::string> errors;
  // Loading through BuildList directly returns the full set of errors in the vector, one per
  // repeat. The limit on output is checked separately below, through the source.
  EXPECT_FALSE(build.Load(files, "build.json", errors));
  ASSERT_EQ(errors.size(), 7999u);
  EXPECT_EQ(errors.front(), "build.json: scene 2: 'scenes/a.json' is already scene 1");
  EXPECT_EQ(errors.back(), "build.json: scene 8000: 'scenes/a.json' is already scene 1");

  EXPECT_FALSE(source.LoadBuildList());
  const std::vector<std::string> logged = log.errors();
  // At most 50 errors and one closing line. The count in that line is what was left out: 7999 - 50
  // = 7949.
  EXPECT_LE(logged.size(), 51u);
  EXPECT_EQ(logged.back(), "build.json: 7949 more errors not shown");
}

// The index in a message is the entry's place in the list, also after an entry that was skipped.
TEST_F(SceneLoaderTest, ARepeatNamesTheFirstCopyByItsPlaceInTheList) {
  Write("scenes/a.json", R"({"objects": []})");
  // The 7 at index 0 is an error of its own but keeps its place. The first copy is therefore scene
  // 1 and the repeat scene 2; counting only the valid entries would give 0 and 1.
  Write("build.json", R"({"scenes": [7, "scenes/a.json", "scenes/a.json"]})");
  EXPECT_FALSE(source.LoadBuildList());
  EXPECT_TRUE(log.ContainsError("build.json: scene 2: 'scenes/a.json' is already scene 1"))
      << ::testing::PrintToString(log.errors());
}

// With one scene in the list, 0 is the only valid index. Prepare returns null on either side of
// it, and the message for the index past the end names the number asked for.
TEST_F(SceneLoaderTest, SceneIndexOutsideTheBuildIsRefused) {
  Build({{"scenes/a.json", R"({"objects": [{"id": "a"}]})"}});
  EXPECT_EQ(source.Prepare(1), nullptr);
  EXPECT_EQ(source.Prepare(-1), nullptr);
  EXPECT_TRUE(log.ContainsError("no scene with build index 1"));
  EXPECT_EQ(source.ScenePath(0), "scenes/a.json");
}

// The scenes themselves need the game's component roster; they are checked
// where it is registered. Here: the list is valid and every file exists.
TEST(SceneLoaderAssets, ShippedBuildListIsValid) {
  // Has no fixture, because it reads the real asset directory and not a temporary one. The capture
  // is created before the list is loaded, so its errors can be printed on failure.
  LogCapture log;
  // The directory comes from a macro that has to be defined when the test is compiled.
  JsonSceneSource source(TOEHOLD_ASSETS_DIR);
  ASSERT_TRUE(source.LoadBuildList()) << ::testing::PrintToString(log.errors());
  // Index 0 must stay the loader scene, so adding a scene in front of it in the list fails here.
  EXPECT_EQ(source.ScenePath(0), "scenes/loader.json");
}

}  // namespace
}  // namespace th
