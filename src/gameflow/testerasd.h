#pragma once
// A developer test component: Test() writes "asd" to the debug log.
#include "platform/Component.h"

class testerasd : public th::Component {
 public:
  static constexpr const char* kTypeName = "testerasd";
  void Test();
};
