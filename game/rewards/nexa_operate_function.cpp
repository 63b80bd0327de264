/*
 * Turns a request for an operate event into a child entity built from a template, and serves
 * pictures that are decoded when first asked for. Pictures go through two parallel vectors sized
 * from the configured paths, one holding the results and one remembering that an attempt was made.
 * An event request is matched by its exact text, then has to pass a check for an open event before
 * a template is instantiated.
 */
#include "game/rewards/nexa_operate_function.h"

#include <fstream>
#include <sstream>

#include "engine/assets/resources.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/engine.h"
#include "engine/host/log_text.h"
#include "game/rewards/lucky_event.h"

namespace km::game {

KM_REGISTER_COMPONENT(NexaOperateFunction);

namespace {
Sprite LoadPicture(const std::string& path) {
  auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
  if (!file) {
    Log::Error("default picture '" + path + "' not found");
    return nullptr;
  }
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  Sprite pic = host::DecodePicture(bytes.str(), &error);
  if (!pic) Log::Error("default picture '" + *file + "': " + error);
  return pic;
}
}  // namespace

void NexaOperateFunction::VisitFields(FieldVisitor& v) {
  v.Field("customizeImgArr", customizeImgArr);
  v.Field("LBR", LBR);
  v.Field("RP", RP);
}

void NexaOperateFunction::OnCreate() {
  defaultPictures.assign(customizeImgArr.size(), nullptr);
  loaded_.assign(customizeImgArr.size(), false);
}

Sprite NexaOperateFunction::DefaultPicture(size_t index) {
  // Callers count from 1: with three paths, 1 to 3 are looked up while 0 and 4 give none, so the
  // unsigned subtraction below cannot wrap.
  if (index < 1 || index > customizeImgArr.size()) return nullptr;
  // The sizes differ if the paths changed after OnCreate; rebuilding both vectors keeps `i` in
  // range but forgets earlier results.
  if (defaultPictures.size() != customizeImgArr.size()) OnCreate();
  const size_t i = index - 1;
  if (!loaded_[i]) {
    // Marked before the attempt, so a missing or unreadable picture is tried and logged once, not
    // on each request.
    loaded_[i] = true;
    if (!customizeImgArr[i].Empty()) defaultPictures[i] = LoadPicture(customizeImgArr[i].path);
  }
  return defaultPictures[i];
}

void NexaOperateFunction::AcceptOperate(const std::string& eventType) {
  Log::Info("接收到类型" + host::ClipForLog(eventType) + ",请求显示");
  if (eventType == NexaOperate::LBR) {
    Log::Info("福袋雨事件处理");
    StartEvent(LBR);
  } else if (eventType == NexaOperate::RP) {
    Log::Info("随机道具事件处理");
    StartEvent(RP);
  }
}

void NexaOperateFunction::StartEvent(const AssetPath& event) {
  if (event.Empty()) return;  // no template set: the event only logs
  // One event at a time: a second one over an open event panel would start game time again
  // when the first closes while the second still waits for the player.
  Engine& engine = entity().engine();
  for (const char* tag : {kPropsEventTag, kRainEventTag})
    if (Entity* running = engine.FindWithTag(tag); running && !running->IsDestroyed()) {
      Log::Warning("an operate event is already on screen; '" + event.path + "' is not started");
      return;
    }
  if (Entity* e = Resources::Instantiate(event.path, &entity())) e->SetActive(true);
}

}  // namespace km::game
