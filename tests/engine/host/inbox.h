#pragma once
// A receiver of the messages the native side sends to the game, keeping each as
// "method:text" in arrival order.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace km::test {

class Inbox : public Component {
 public:
  std::vector<std::string> got;
  bool OnMessage(const std::string& method, const std::string& text) override {
    got.push_back(method + ":" + text);
    return true;
  }
};

}  // namespace km::test
