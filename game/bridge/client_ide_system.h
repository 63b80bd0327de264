/*
 * Overload resolution does the routing here: the type of the callback selects the family, and the
 * remaining Control arguments are turned into the name and the one text that a command carries.
 * Forms without a callback go to the BoolCallback family with nullptr. Audio commands are the
 * exception: they are keyed by an int, and their flag and times go to a family of their own.
 * Everything is static, so the class holds no data of its own and needs no instance.
 */
#pragma once
// The outgoing command channel. ClientCell hands (name, parameter) to the native side;
// ClientIdeSystem's families log the command, park the caller's callback in the receiver's
// slot, then send; the Control overloads pick the family.
#include <concepts>
#include <string>

#include "game/bridge/client_ide_message.h"

namespace km::game {

// Fire and forget: the activity's method `name` with the one text `parameter`.
void ClientCell(const std::string& name, const std::string& parameter);

class ClientIdeSystem {
 public:
  // ---- families
  static void IS_VELTA_CLIENT(const std::string& name, const std::string& parameter,
                              BoolCallback callback);
  static void IS_VELTA_C_CLIENT(const std::string& name, const std::string& parameter,
                                BoolCallback callback);
  static void IS_VELTA_CLIENT_IMG(const std::string& name, const std::string& parameter,
                                  PictureCallback callback);
  static void IS_VELTA_CLIENT_CHANNEL(const std::string& name, const std::string& parameter,
                                      ChannelCallback callback);
  static void IS_VELTA_AB_PATH(const std::string& name, const std::string& parameter,
                               TextListCallback callback);
  static void IS_VELTA_RPK_AD(const std::string& name, RpkAdCallback callback);
  static void Is_VELTA_RPK_YSVAL(const std::string& name, TextCallback callback);
  static void IS_AUDIO_CLIENT(int name, const std::string& str, bool open, float openTime,
                              float duration);
  // The audio form's parameter: "res_true_0_1.5".
  static std::string AudioParameter(const std::string& str, bool open, float openTime,
                                    float duration);
  // "Test" + name when `test`.
  static std::string TestName(const std::string& name, bool test);

  // ---- Control. Flags are taken as exactly bool, so a text literal never lands on one.
  template <std::same_as<bool> B>
  static void Control(int name, const std::string& res, B loop, float openTime, float duration) {
    // `loop` lands in the family's `open` position, the second field of the audio text.
    IS_AUDIO_CLIENT(name, res, loop, openTime, duration);
  }
  // B is deduced from the argument and must be bool itself, so Control(3, "res", 1) does not
  // compile; write true or false. Both times are sent as 0.
  template <std::same_as<bool> B>
  static void Control(int name, const std::string& res, B loop) {
    IS_AUDIO_CLIENT(name, res, loop, 0, 0);
  }
  // Leaving the flag out means true, here and in the form with the number alone; false has to be
  // given explicitly.
  static void Control(int name, const std::string& res) { IS_AUDIO_CLIENT(name, res, true, 0, 0); }
  template <std::same_as<bool> B>
  static void Control(int name, B res) {
    IS_AUDIO_CLIENT(name, "", res, 0, 0);
  }
  static void Control(int name) { IS_AUDIO_CLIENT(name, "", true, 0, 0); }

  static void Control(const std::string& name) { IS_VELTA_CLIENT(name, "", nullptr); }
  // With a plain bool parameter, Control("name", "text") would choose this form: pointer to bool
  // is a built-in conversion and outranks the one to std::string. The constraint removes the form
  // from such calls.
  template <std::same_as<bool> B>
  static void Control(const std::string& name, B test) {
    IS_VELTA_CLIENT(TestName(name, test), "", nullptr);
  }
  static void Control(const std::string& name, const std::string& parameter) {
    IS_VELTA_CLIENT(name, parameter, nullptr);
  }
  template <std::same_as<bool> B>
  static void Control(const std::string& name, const std::string& parameter, B test) {
    IS_VELTA_CLIENT(TestName(name, test), parameter, nullptr);
  }
  // The index travels as decimal text, so 3 is sent as "3".
  static void Control(const std::string& name, int index) {
    IS_VELTA_CLIENT(name, std::to_string(index), nullptr);
  }
  static void Control(const std::string& name, BoolCallback answer) {
    Control(name, std::string(), std::move(answer));
  }
  // Also serves the form without a parameter, which passes an empty text.
  static void Control(const std::string& name, const std::string& parameter, BoolCallback answer);
  template <std::same_as<bool> B>
  static void Control(const std::string& name, const std::string& parameter, B test,
                      BoolCallback answer) {
    IS_VELTA_CLIENT(TestName(name, test), parameter, std::move(answer));
  }
  static void Control(const std::string& name, const std::string& parameter,
                      PictureCallback answer) {
    IS_VELTA_CLIENT_IMG(name, parameter, std::move(answer));
  }
  static void Control(const std::string& name, int parameter, PictureCallback answer) {
    IS_VELTA_CLIENT_IMG(name, std::to_string(parameter), std::move(answer));
  }
  // From here on several forms take a name and one callback, and differ in the callback's type
  // alone.
  static void Control(const std::string& name, ChannelCallback answer) {
    IS_VELTA_CLIENT_CHANNEL(name, "", std::move(answer));
  }
  static void Control(const std::string& name, const std::string& parameter,
                      ChannelCallback answer) {
    IS_VELTA_CLIENT_CHANNEL(name, parameter, std::move(answer));
  }
  static void Control(const std::string& name, RpkAdCallback answer) {
    IS_VELTA_RPK_AD(name, std::move(answer));
  }
  // This family and the RpkAd one take a name without a text, so they have no Control form with a
  // parameter.
  static void Control(const std::string& name, TextCallback answer) {
    Is_VELTA_RPK_YSVAL(name, std::move(answer));
  }
  static void Control(const std::string& name, TextListCallback answer) {
    IS_VELTA_AB_PATH(name, "", std::move(answer));
  }
};

}  // namespace km::game
