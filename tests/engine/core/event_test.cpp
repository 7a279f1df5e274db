/*
 * Pins down the rules of two kinds of event: a multicast event holding code listeners, and a
 * configurable one that also calls named operations on scene objects. The first half changes
 * listeners during a raise, nests raises and removes listeners by id, by object and member, or
 * through a connection object. The second half needs a World, because its listeners are components
 * that can be destroyed. Calls leave traces in a string, a counter or the shared Recorder journal,
 * so both which listeners ran and, mostly, their order can be compared.
 */
#include "platform/Event.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/LogCapture.h"
#include "platform/ConfigurableEvent.h"
#include "platform/Scene.h"
#include "support/Recorder.h"

namespace th {
namespace {

using test::Recorder;

// ---- multicast events ----

// Three listeners "a", "b", "c" that log their calls; one of them may act on
// the event during the first raise.
struct EvtChangeCase {
  const char* name;
  char actor;  // the listener that acts during the first raise
  std::function<void(Event<>&, ListenerId ids[3], std::string& log)> act;
  // The letters logged by each raise, in call order. The second raise shows the lasting effect of
  // the change.
  std::string firstRaise, secondRaise;
};

TEST(EventTest, ChangesDuringRaise) {
  // Two rules explain the expected strings: a removed listener that has not run yet is skipped at
  // once, while an added one waits for the next raise. Removing 'a' from within 'b' therefore
  // still gives "abc" first and "bc" afterwards.
  const EvtChangeCase cases[] = {
      {"remove a later one", 'a', [](Event<>& e, ListenerId ids[3], std::string&) { e.Remove(ids[1]); }, "ac", "ac"},
      {"remove an earlier one", 'b', [](Event<>& e, ListenerId ids[3], std::string&) { e.Remove(ids[0]); }, "abc",
       "bc"},
      {"remove itself", 'b', [](Event<>& e, ListenerId ids[3], std::string&) { e.Remove(ids[1]); }, "abc", "ac"},
      {"add one", 'a', [](Event<>& e, ListenerId[3], std::string& log) { e.Add([&log] { log += 'd'; }); }, "abc",
       "abcd"},
      {"clear", 'b', [](Event<>& e, ListenerId[3], std::string&) { e.Clear(); }, "ab", ""},
      {"clear then add", 'a',
       [](Event<>& e, ListenerId[3], std::string& log) {
         // Clearing stops 'b' and 'c' in the running raise, and 'd', added right after, must not
         // slip into it.
         e.Clear();
         e.Add([&log] { log += 'd'; });
       },
       "a", "d"},
  };
  for (const EvtChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Event<> event;
    std::string log;
    ListenerId ids[3];
    bool acted = false;
    for (int i = 0; i < 3; ++i) {
      const char name = static_cast<char>('a' + i);
      // The name is captured by value because it changes with each pass of the loop. The rest is
      // captured by reference and outlives both raises.
      ids[i] = event.Add([&, name] {
        log += name;
        // Acting only once keeps the second raise a plain observation; otherwise the "add one"
        // case would add a further listener each time.
        if (name == c.actor && !acted) {
          acted = true;
          c.act(event, ids, log);
        }
      });
    }
    event.Raise();
    EXPECT_EQ(log, c.firstRaise);
    log.clear();
    event.Raise();
    EXPECT_EQ(log, c.secondRaise);
  }
}

TEST(EventTest, NestedRaiseSeesRemovalsOfTheOuterOne) {
  Event<int> event;
  std::vector<std::string> log;
  // Declared ahead of its listener because the second listener refers to it. It is captured by
  // reference, so the id assigned later is the one removed.
  ListenerId c = 0;
  event.Add([&](int depth) {
    log.push_back(fmt::format("a{}", depth));
    if (depth == 0) event.Raise(1);
  });
  event.Add([&](int depth) {
    log.push_back(fmt::format("b{}", depth));
    if (depth == 1) event.Remove(c);
  });
  c = event.Add([&](int depth) { log.push_back(fmt::format("c{}", depth)); });
  event.Raise(0);
  // The outer raise calls a0, which starts the inner one: a1, then b1, which removes the third
  // listener. The inner raise skips it, and so does the outer one after b0, although it was
  // registered when that raise began.
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b1", "b0"}));
  EXPECT_EQ(event.listenerCount(), 2u);
}

// Writes through a pointer to the test's log, so the log must outlive the counter. Having two
// methods of the same signature lets the tests tell members of one object apart.
struct EvtCounter {
  std::vector<std::string>* log;
  std::string name;
  void Hit(int n, const std::string& s) { log->push_back(fmt::format("{}:{}{}", name, n, s)); }
  void Other(int, const std::string&) { log->push_back(name + ":other"); }
};

TEST(EventTest, MemberListenersAreRemovedByObjectAndMember) {
  std::vector<std::string> log;
  EvtCounter x{&log, "x"}, y{&log, "y"};
  Event<int, const std::string&> event;
  event.Add(&x, &EvtCounter::Hit);
  event.Add(&y, &EvtCounter::Hit);
  event.Add(&x, &EvtCounter::Other);
  event.Raise(1, "!");
  EXPECT_EQ(log, (std::vector<std::string>{"x:1!", "y:1!", "x:other"}));

  // Both the object and the member must match: each is registered here, but not as this pair.
  EXPECT_FALSE(event.Remove(&y, &EvtCounter::Other));  // never added
  EXPECT_TRUE(event.Remove(&x, &EvtCounter::Hit));
  EXPECT_FALSE(event.Remove(&x, &EvtCounter::Hit));
  log.clear();
  event.Raise(2, "?");
  EXPECT_EQ(log, (std::vector<std::string>{"y:2?", "x:other"}));
}

TEST(EventTest, SameListenerTwiceIsCalledTwiceAndRemovedOneAtATime) {
  std::vector<std::string> log;
  EvtCounter x{&log, "x"};
  Event<int, const std::string&> event;
  event.Add(&x, &EvtCounter::Hit);
  event.Add(&x, &EvtCounter::Hit);
  event.Raise(1, "");
  EXPECT_EQ(log.size(), 2u);
  // Takes out one of the two equal registrations and leaves the other in place.
  EXPECT_TRUE(event.Remove(&x, &EvtCounter::Hit));
  log.clear();
  event.Raise(1, "");
  EXPECT_EQ(log.size(), 1u);
}

TEST(EventTest, IdsAreNotSharedBetweenEvents) {
  Event<> first, second;
  int hits = 0;
  const ListenerId id = first.Add([&] { ++hits; });
  second.Add([&] { ++hits; });
  // The second event has a listener of its own, so ids numbered separately for each event could
  // match and remove it. The final count of 2 shows that both listeners survived.
  EXPECT_FALSE(second.Remove(id));
  // Zero must never match a listener, which makes it usable as an initial value for an id.
  EXPECT_FALSE(first.Remove(0));
  first.Raise();
  second.Raise();
  EXPECT_EQ(hits, 2);
}

TEST(EventTest, ClearRemovesEveryListener) {
  Event<> event;
  int hits = 0;
  event.Add([&] { ++hits; });
  event.Add([&] { ++hits; });
  event.Clear();
  event.Raise();
  EXPECT_EQ(hits, 0);
  EXPECT_TRUE(event.empty());
}

TEST(EventTest, ConnectionRemovesItsListenerAndMayOutliveTheEvent) {
  int hits = 0;
  EventConnection kept;
  {
    Event<> event;
    {
      EventConnection scoped = event.Connect([&] { ++hits; });
      // Move assignment hands the connection to a variable of the outer scope, so it outlives both
      // the inner block and the event.
      kept = event.Connect([&] { hits += 10; });
      EXPECT_TRUE(scoped.connected());
      event.Raise();
    }
    event.Raise();
    // The first raise adds 1 + 10. The scoped connection then ends with its block, so the second
    // raise adds only 10.
    EXPECT_EQ(hits, 21);
    // A moved event keeps its connections.
    Event<> moved(std::move(event));
    EXPECT_TRUE(kept.connected());
    moved.Raise();
    EXPECT_EQ(hits, 31);
  }
  EXPECT_FALSE(kept.connected());
  kept.Disconnect();  // the event is gone: nothing to do, nothing to crash
}

// Ping and Say are registered as operations and can be called by name from a binding. Heard is not
// registered and is reached only through a member pointer.
class EvtProbe : public Component {
 public:
  static constexpr const char* kTypeName = "TestEvtProbe";
  static void Register() {
    TypeRegistry::Get().Register<EvtProbe>().Op("Ping", &EvtProbe::Ping).Op("Say", &EvtProbe::Say);
  }
  void Ping() { Recorder::Journal().push_back("probe:ping"); }
  void Say(const std::string& s) { Recorder::Journal().push_back("probe:say " + s); }
  void Heard(int n) { Recorder::Journal().push_back(fmt::format("probe:heard {}", n)); }
};

class EventWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Types are registered before a test adds components or binds operations by name. This runs
    // again for every test, and the journal is static, so it has to be emptied each time.
    Recorder::Register();
    EvtProbe::Register();
    journal().clear();
  }
  static std::vector<std::string>& journal() { return Recorder::Journal(); }
  World world;
};

TEST_F(EventWorldTest, ComponentListenerIsSkippedOnceDestroyed) {
  EvtProbe& probe = *world.CreateObject("obj").AddComponent<EvtProbe>();
  Event<int> event;
  event.Add(&probe, &EvtProbe::Heard);
  event.Raise(1);
  Scene::Destroy(probe);
  world.Frame(1.0f / 60);
  // The listener was never removed by hand; the event itself must notice that the component is
  // gone and not call it.
  event.Raise(2);
  EXPECT_EQ(journal(), std::vector<std::string>{"probe:heard 1"});
}

// ---- configurable events ----

TEST_F(EventWorldTest, BindingsRunInOrderBeforeCodeListeners) {
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  a.AddComponent<Recorder>()->label = "ra";
  b.AddComponent<EvtProbe>();
  // Drops whatever the Recorder wrote while the objects were being set up.
  journal().clear();

  ConfigurableEvent event;
  event.AddListener([] { Recorder::Journal().push_back("code:1"); });
  event.AddBinding({ObjectRef(&b), "", "Say", std::string("hi")});
  event.AddBinding({ObjectRef(&a), "", "Ping", {}});
  event.AddListener([] { Recorder::Journal().push_back("code:2"); });
  // Bindings and code listeners were added alternately, yet all the bindings run first, each group
  // in the order it was added.
  event.Invoke();
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe:say hi", "ra:ping", "code:1", "code:2"}));
}

TEST_F(EventWorldTest, BindingPicksComponentByTypeOrFirstWithTheOperation) {
  GameObject& obj = world.CreateObject("obj");
  obj.AddComponent<Recorder>()->label = "r";
  obj.AddComponent<EvtProbe>();
  journal().clear();

  ConfigurableEvent event;
  event.AddBinding({ObjectRef(&obj), "", "Ping", {}});
  event.AddBinding({ObjectRef(&obj), EvtProbe::kTypeName, "Ping", {}});
  EXPECT_EQ(ConfigurableEvent::FindReceiver(event.bindings()[1]), obj.GetComponent<EvtProbe>());
  event.Invoke();
  // Both components offer Ping. The first binding reaches the Recorder, which was added earlier,
  // while the second names the probe's type and so passes over it.
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:ping", "probe:ping"}));
}

TEST_F(EventWorldTest, RemoveAllListenersKeepsBindings) {
  GameObject& obj = world.CreateObject("obj");
  obj.AddComponent<EvtProbe>();
  ConfigurableEvent event;
  event.AddBinding({ObjectRef(&obj), "", "Ping", {}});
  event.AddListener([] { Recorder::Journal().push_back("code"); });
  EvtProbe* probe = obj.GetComponent<EvtProbe>();
  event.AddListener(probe, &EvtProbe::Ping);
  EXPECT_TRUE(event.RemoveListener(probe, &EvtProbe::Ping));
  event.RemoveAllListeners();
  // The count covers code listeners only, since the binding is still there and runs on the next
  // Invoke.
  EXPECT_EQ(event.listenerCount(), 0u);
  event.Invoke();
  EXPECT_EQ(journal(), std::vector<std::string>{"probe:ping"});
}

TEST_F(EventWorldTest, DestroyedTargetIsSkippedMissingOperationIsLogged) {
  LogCapture log;
  GameObject& gone = world.CreateObject("gone");
  gone.AddComponent<EvtProbe>();
  GameObject& wrong = world.CreateObject("wrong");
  wrong.AddComponent<Recorder>()->label = "w";
  GameObject& live = world.CreateObject("live");
  live.AddComponent<EvtProbe>();

  ConfigurableEvent event;
  event.AddBinding({ObjectRef(&gone), "", "Ping", {}});
  event.AddBinding({ObjectRef(&wrong), "", "Say", std::string("x")});
  event.AddBinding({ObjectRef(&wrong), EvtProbe::kTypeName, "Ping", {}});
  event.AddBinding({ObjectRef(&live), "", "Ping", {}});
  Scene::Destroy(gone);
  // Lets the destruction take effect before the event is invoked.
  world.Frame(1.0f / 60);
  journal().clear();
  event.Invoke();
  EXPECT_EQ(journal(), std::vector<std::string>{"probe:ping"});
  // The two bindings to 'wrong' fail separately: its Recorder has no Say, and it has no probe
  // component. The destroyed target is passed over silently, and neither failure keeps the last
  // binding from running.
  EXPECT_EQ(log.errors().size(), 2u);
  EXPECT_TRUE(log.ContainsError("'wrong'"));
  EXPECT_TRUE(log.ContainsError("'Say'"));
  EXPECT_FALSE(log.ContainsError("gone"));
}

}  // namespace
}  // namespace th
