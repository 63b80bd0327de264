#pragma once
// The publisher channel: the distribution channel and host platform enumerations, the
// configuration fields the receiver keeps, the record handed to channel callbacks, and
// the reader of the "callChannel" JSON.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace km::game {

enum class Channel : int {
  Null,
  vivo,
  huawei,
  huawei_o,
  huawei_blank,
  test,
  xiaomi,
  oppo,
  honor,
  honor_o,
  douyin,
  douyin_rpk,
  vivo_rpk,
  vivo_o_rpk,
  oppo_rpk,
  oppo_o_rpk,
  xiaomi_rpk,
  xiaomi_o_rpk,
  huawei_rpk,
  huawei_o_rpk,
  honor_rpk,
  honor_o_rpk,
  google,
  g233,
  wx,
  ohmo,
  other
};
constexpr int kChannelCount = 27;

enum class Platform : int { Android, Ios, WebGL, Ohmo, Rpk, Ohter, Pc, Null };
constexpr int kPlatformCount = 8;

const char* ToString(Channel c);
const char* ToString(Platform p);
// A member name exactly as written, or a decimal number of a member.
std::optional<Channel> ParseChannel(std::string_view text);
std::optional<Platform> ParsePlatform(std::string_view text);

// The configuration fields of the receiver.
struct ChannelFields {
  Channel initChannel = Channel::Null;
  std::string mail;
  int AGE = 0;
  std::string SCIauthor;
  std::string SCInumber;
  bool showMail = false, moreGames = false, ysclBtn = false, showAdIcon = false, showLogout = false,
       showExit = false, showSideCard = false;
  Platform platform = Platform::Null;
  int safeSize = 0;
};

// The configuration handed to a channel callback; a fresh one for every callback.
class ChannelObj {
 public:
  ChannelObj(Channel initChannel, Platform platform, std::vector<bool> entranceArr, bool moreGames,
             bool ysclBtn, bool showMail, bool showAdIcon, bool showLogout, bool showExit,
             bool showSideCard, int safeSize, int AGE, std::string mail, std::string SCIauthor,
             std::string SCInumber);
  static ChannelObj From(const ChannelFields& f, std::vector<bool> entranceArr);

  Channel initChannel() const { return initChannel_; }
  const std::string& mail() const { return mail_; }
  bool moreGames() const { return moreGames_; }
  bool ysclBtn() const { return ysclBtn_; }
  bool showMail() const { return showMail_; }
  bool showAdIcon() const { return showAdIcon_; }
  bool showLogout() const { return showLogout_; }
  bool showExit() const { return showExit_; }
  bool showSideCard() const { return showSideCard_; }
  Platform platform() const { return platform_; }
  const std::vector<bool>& entranceArr() const { return entranceArr_; }
  const std::string& SCIauthor() const { return SCIauthor_; }
  const std::string& SCInumber() const { return SCInumber_; }
  int AGE() const { return AGE_; }
  int safeSize() const { return safeSize_; }

 private:
  Channel initChannel_;
  std::string mail_;
  bool moreGames_, ysclBtn_, showMail_, showAdIcon_, showLogout_, showExit_, showSideCard_;
  Platform platform_;
  std::vector<bool> entranceArr_;
  std::string SCIauthor_, SCInumber_;
  int AGE_, safeSize_;
};

// The entrance switches: pieces joined by "_", each a boolean word read case-insensitively
// with blanks around it ignored; a piece that is none logs an error and counts as false
// (after the first sixteen such pieces, one line counts the rest).
std::vector<bool> ParseEntrance(std::string_view text);

// Reads a non-empty "callChannel" JSON object into `fields` and `entrance` (the switches
// of the operate-event handler), key by key in the fixed order: a present key overwrites
// its field, a missing one sets its default. A value of the wrong JSON type or an unknown
// member name stops the reading there with a logged error and false; what was read is then
// half a record, so the receiver reads into a scratch copy and keeps its configuration.
bool ReadChannelConfig(std::string_view json, ChannelFields& fields, std::vector<bool>& entrance);

}  // namespace km::game
