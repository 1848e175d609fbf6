// tAutoCreatePersistent: a persistent base whose objects can be made from their class reference alone
// (cls->Create()); the typed-value storage derives from it.
#pragma once

#include "platform/classes/persistent.h"

namespace standart {

class tAutoCreatePersistent : public classes::TPersistent {
  ORB_CLASS(tAutoCreatePersistent, classes::TPersistent)

 public:
  tAutoCreatePersistent() = default;
};

}  // namespace standart
