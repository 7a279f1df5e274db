#pragma once
// A component that logs every hook it receives, so tests can check the order.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace th::test {

class Recorder : public Component {
 public:
  static constexpr const char* kTypeName = "TestRecorder";
  static void Register();

  // Shared journal of every recorder: "<label>:<hook>".
  static std::vector<std::string>& Journal();

  std::string label;
  int count = 0;
  float weight = 0;
  ObjectRef other;
  Ref<Recorder> peer;
  std::vector<ObjectRef> list;

  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override { Note("frame"); }
  void OnLateFrame() override { Note("late"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
  void Ping() { Note("ping"); }
  void Add(int n) { count += n; }

 private:
  void Note(const char* hook) { Journal().push_back(label + ":" + hook); }
};

}  // namespace th::test
