#pragma once
// A running receiver with an operate-event handler child and three default pictures; the
// commands the game sends are read back from the host's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "game/bridge/bridge_views.h"
#include "game/bridge/client_ide_message.h"
#include "game/bridge/client_ide_system.h"

namespace km::game::testing {

class FakeOperate : public OperateEventHandler {
 public:
  std::vector<std::string> events;
  void AcceptOperate(const std::string& type) override { events.push_back(type); }
};

inline Sprite MakeSprite(int w) {
  auto p = std::make_shared<host::Picture>();
  p->width = w, p->height = 1;
  p->rgba.assign(size_t(w) * 4, 255);
  return p;
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Entity* e = engine.CreateEntity("ClientIdeMessage");
    receiver = e->AddComponent<ClientIdeMessage>();
    // The handler the receiver made from its template gives way to one the test reads.
    if (Entity* made = e->Find("NexaOperate")) DestroyImmediate(made);
    operate = engine.CreateEntity("NexaOperate", e)->AddComponent<FakeOperate>();
    operate->defaultPictures = {MakeSprite(1), MakeSprite(2), MakeSprite(3)};
    host::HostBridge::Of(engine).ClearSent();
  }
  // The message as the SDK sends it: through the queue, handed out by a frame.
  void Send(const std::string& method, const std::string& text) {
    host::Deliver("ClientIdeMessage", method, text);
    engine.Frame(1.0 / 60);
  }
  std::vector<host::SentCommand> Sent() const {
    auto& s = host::HostBridge::Of(const_cast<Engine&>(engine)).Sent();
    return {s.begin(), s.end()};
  }
  Engine engine;
  LogCapture log;
  ClientIdeMessage* receiver = nullptr;
  FakeOperate* operate = nullptr;
};

}  // namespace km::game::testing
