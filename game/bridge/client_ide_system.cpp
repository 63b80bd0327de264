/*
 * Sends named commands with a text parameter to the native host, all of them through ClientCell. A
 * command that expects an answer first parks its callback in the receiver's slot for that kind of
 * answer, and the receiver later takes it out when the message arrives. Without a receiver such a
 * command is logged and not sent, since nobody could take the answer. Control chooses between the
 * yes-or-no path and the plain one by the command's name.
 */
#include "game/bridge/client_ide_system.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/host/activity.h"
#include "game/bridge/client_ide.h"

namespace km::game {

namespace {
std::string CellLine(const char* colour, const std::string& name, const std::string& parameter) {
  return fmt::format("<color={}> ============== Cell: {} , parame: {} ============ </color>",
                     colour, name, parameter);
}

// Both names count because TestName turns "ADShowVideo" into "TestADShowVideo", and the two are
// answered through the same Action slot.
bool IsVideo(const std::string& name) {
  return name == ClientIde::Video || name == ClientIde::TestVideo;
}

// The receiver that takes the callback; nullptr (logged) abandons the request.
ClientIdeMessage* Receiver(const std::string& name) {
  ClientIdeMessage* r = ClientIdeMessage::Instance();
  if (!r) Log::Error("no receiver for the answer to '" + name + "': the command is not sent");
  return r;
}
}  // namespace

void ClientCell(const std::string& name, const std::string& parameter) {
  host::Activity::Call(name, parameter);
}

std::string ClientIdeSystem::TestName(const std::string& name, bool test) {
  return test ? "Test" + name : name;
}

// Only a video command keeps its callback. For any other name the callback is dropped uncalled,
// and the command goes out even with no receiver.
void ClientIdeSystem::IS_VELTA_CLIENT(const std::string& name, const std::string& parameter,
                                      BoolCallback callback) {
  Log::Info(CellLine("#005aff", name, parameter));
  if (IsVideo(name)) {
    // A plain video command empties the slot; no receiver to empty is no harm then.
    ClientIdeMessage* r = ClientIdeMessage::Instance();
    // Receiver is called here just for its error log; the command is abandoned because its
    // callback could not be parked.
    if (callback && !r) return void(Receiver(name));
    // An empty callback is parked as well, so that one left by an earlier video cannot take this
    // video's answer.
    if (r) r->Action.Park(std::move(callback));
  }
  ClientCell(name, parameter);
}

void ClientIdeSystem::IS_VELTA_C_CLIENT(const std::string& name, const std::string& parameter,
                                        BoolCallback callback) {
  Log::Info(CellLine("#fbff00", name, parameter));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  // Parking comes before the call, here and in the commands below, so an answer that arrives while
  // the call is still running finds its callback.
  r->ActionBool.Park(std::move(callback));
  ClientCell(name, parameter);
}

void ClientIdeSystem::IS_VELTA_CLIENT_IMG(const std::string& name, const std::string& parameter,
                                          PictureCallback callback) {
  Log::Info(CellLine("#fbff11", name, parameter));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  r->ActionIMG.Park(std::move(callback));
  ClientCell(name, parameter);
}

void ClientIdeSystem::IS_VELTA_CLIENT_CHANNEL(const std::string& name, const std::string& parameter,
                                              ChannelCallback callback) {
  Log::Info(CellLine("#fbff00", name, parameter));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  r->ActionCh.Park(std::move(callback));
  ClientCell(name, parameter);
}

void ClientIdeSystem::IS_VELTA_AB_PATH(const std::string& name, const std::string& parameter,
                                       TextListCallback callback) {
  Log::Info(CellLine("#fbff00", name, parameter));
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  r->ActionAb.Park(std::move(callback));
  ClientCell(name, parameter);
}

void ClientIdeSystem::IS_VELTA_RPK_AD(const std::string& name, RpkAdCallback callback) {
  Log::Info("<color=#fbff00> ============== Cell: 请求AD参数 ============ </color>");
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  r->ActionRpkAd.Park(std::move(callback));
  ClientCell(name, "");
}

void ClientIdeSystem::Is_VELTA_RPK_YSVAL(const std::string& name, TextCallback callback) {
  Log::Info("<color=#fbff00> ============== Cell: " + name +
            " , parame: 隐私政策内容 ============ </color>");
  ClientIdeMessage* r = Receiver(name);
  if (!r) return;
  r->ActionString.Park(std::move(callback));
  ClientCell(name, "");
}

// Joins the four values with underscores: "bgm", true, 0 and 1.5 give "bgm_true_0_1.5".
std::string ClientIdeSystem::AudioParameter(const std::string& str, bool open, float openTime,
                                            float duration) {
  // fmt's shortest form prints 0 as "0" and one and a half as "1.5".
  return fmt::format("{}_{}_{}_{}", str, open ? "true" : "false", openTime, duration);
}

void ClientIdeSystem::IS_AUDIO_CLIENT(int name, const std::string& str, bool open, float openTime,
                                      float duration) {
  // Keeps the index inside kAudioCommandNames, whose nine entries run from 0 to 8 with an empty
  // name at 0.
  if (name < 1 || name > 8) {
    // 0 names no command; anything else is a caller's mistake.
    if (name != 0) Log::Error(fmt::format("audio command {} does not exist", name));
    return;
  }
  // Audio commands park nothing, so they need no receiver. The name sent comes from the table: 3,
  // SetMusic, goes out as "OpenMusic".
  ClientCell(kAudioCommandNames[name], AudioParameter(str, open, openTime, duration));
}

// The three shortcut commands are answered by "callBool" and therefore wait in ActionBool; unlike
// the plain path, theirs sends nothing when there is no receiver, even if no callback was given.
void ClientIdeSystem::Control(const std::string& name, const std::string& parameter,
                              BoolCallback answer) {
  if (name == ClientIde::hasShortcut || name == ClientIde::installShortcut ||
      name == ClientIde::isShortcut)
    IS_VELTA_C_CLIENT(name, parameter, std::move(answer));
  else
    IS_VELTA_CLIENT(name, parameter, std::move(answer));
}

}  // namespace km::game
