/*
 * Turns channel and platform names into enum values and back, and reads the SDK's channel
 * configuration from JSON. ReadChannelConfig fills a ChannelFields and the entrance switches
 * through small typed readers, which throw Abandon on a bad value; it logs the reason and returns
 * false. ChannelObj::From then builds the record that is passed around from those two parts.
 * Unlike the ad record reader, a missing key here resets its field, so a reused ChannelFields
 * keeps nothing old for a key that was read.
 */
#include "game/bridge/channel.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/json_text.h"
#include "engine/core/log.h"
#include "engine/host/log_text.h"

namespace km::game {

namespace {
// The position is the enum value: FindMember returns an index that is cast to Channel, and
// ToString goes the other way. A new member needs its name at the same position. Names are matched
// letter for letter, case included, so changing a spelling changes what is accepted.
constexpr const char* kChannelNames[kChannelCount] = {
    "Null",       "vivo",         "huawei",    "huawei_o",    "huawei_blank", "test",
    "xiaomi",     "oppo",         "honor",     "honor_o",     "douyin",       "douyin_rpk",
    "vivo_rpk",   "vivo_o_rpk",   "oppo_rpk",  "oppo_o_rpk",  "xiaomi_rpk",   "xiaomi_o_rpk",
    "huawei_rpk", "huawei_o_rpk", "honor_rpk", "honor_o_rpk", "google",       "g233",
    "wx",         "ohmo",         "other"};
// Indexed by Platform under the same rule; the spellings are the ones the input has to use.
constexpr const char* kPlatformNames[kPlatformCount] = {"Android", "Ios",   "WebGL", "Ohmo",
                                                        "Rpk",     "Ohter", "Pc",    "Null"};

// A member by name, or by its number written in decimal (as the SDK sometimes sends it).
template <size_t N>
std::optional<int> FindMember(std::string_view text, const char* const (&names)[N]) {
  // Names are tried first, so a number is considered only when no name matches.
  for (size_t i = 0; i < N; ++i)
    if (text == names[i]) return int(i);
  // Nine digits at most, so the largest value, 999999999, still fits an int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text has to be the number: "7" gives oppo, "7x" stops early and fails, and "-1"
  // parses but is out of range.
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v >= int(N))
    return std::nullopt;
  return v;
}

std::string Clip(std::string_view s) {
  return host::ClipForLog(s);
}

// Returns a narrower view of the same characters, so the result is valid only as long as the
// original text.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The sizes are compared first, so std::equal cannot run past the end of `b`. The casts matter
// because std::tolower is undefined for negative char values, which bytes above 127 can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Ends the reading of a configuration at its first bad value; ReadChannelConfig catches it and
// logs the text.
struct Abandon {
  std::string why;
};

const char* TypeOf(const nlohmann::json& v) {
  return v.type_name();
}

// A missing key writes false instead of keeping the old value. A null is present but no boolean,
// so it abandons the configuration. The readers below treat missing and null the same way, each
// with its own reset value.
void Bool(const nlohmann::json& j, const char* key, bool& field) {
  auto it = j.find(key);
  if (it == j.end()) return void(field = false);
  if (!it->is_boolean())
    throw Abandon{fmt::format("'{}' must be a boolean, got {}", key, TypeOf(*it))};
  field = it->get<bool>();
}

// Accepts exactly the int range. The library keeps signed and unsigned integers apart, so each has
// its own check: 2147483648 is refused as too large, and 18.0 because it is a floating-point
// number.
void Int(const nlohmann::json& j, const char* key, int& field) {
  auto it = j.find(key);
  if (it == j.end()) return void(field = 0);
  bool fits = (it->is_number_integer() && !it->is_number_unsigned() &&
               it->get<int64_t>() >= std::numeric_limits<int>::min() &&
               it->get<int64_t>() <= std::numeric_limits<int>::max()) ||
              (it->is_number_unsigned() &&
               it->get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max()));
  // Only a number is quoted: printing an outside value of any other type could be megabytes,
  // and a deeply nested one would exhaust the stack.
  if (!fits)
    throw Abandon{it->is_number()
                      ? fmt::format("'{}' must be an integer, got {}", key, it->dump())
                      : fmt::format("'{}' must be an integer, got {}", key, TypeOf(*it))};
  // Reading an unsigned value as int64_t loses nothing, because the check above has already
  // limited it to the int range.
  field = int(it->get<int64_t>());
}

void Text(const nlohmann::json& j, const char* key, std::string& field) {
  auto it = j.find(key);
  if (it == j.end()) return void(field.clear());
  if (!it->is_string())
    throw Abandon{fmt::format("'{}' must be a string, got {}", key, TypeOf(*it))};
  field = it->get_ref<const std::string&>();  // assigned: the field keeps its room
}

// Reads an enum sent as a string holding either the name or the number: "oppo" and "7" both give
// Channel::oppo, while a bare 7 is refused for not being a string. An unknown name is an error;
// `fallback` is used only for a missing key.
template <class E, size_t N>
void Member(const nlohmann::json& j, const char* key, E& field, E fallback,
            const char* const (&names)[N], const char* kind) {
  auto it = j.find(key);
  if (it == j.end()) return void(field = fallback);
  if (!it->is_string())
    throw Abandon{fmt::format("'{}' must be a string, got {}", key, TypeOf(*it))};
  const auto& name = it->get_ref<const std::string&>();
  auto v = FindMember(name, names);
  if (!v) throw Abandon{fmt::format("'{}': '{}' is no {} member", key, Clip(name), kind)};
  field = E(*v);
}
}  // namespace

// A value outside the table gives "?" instead of reading past its end, so a Channel cast from a
// stray number can still be logged.
const char* ToString(Channel c) {
  int i = int(c);
  return i >= 0 && i < kChannelCount ? kChannelNames[i] : "?";
}
const char* ToString(Platform p) {
  int i = int(p);
  return i >= 0 && i < kPlatformCount ? kPlatformNames[i] : "?";
}
// Accepts names and decimal numbers as FindMember does, but reports an unknown text as nullopt
// instead of throwing.
std::optional<Channel> ParseChannel(std::string_view text) {
  auto v = FindMember(text, kChannelNames);
  return v ? std::optional<Channel>(Channel(*v)) : std::nullopt;
}
std::optional<Platform> ParsePlatform(std::string_view text) {
  auto v = FindMember(text, kPlatformNames);
  return v ? std::optional<Platform>(Platform(*v)) : std::nullopt;
}

// Seven bools, two ints and three strings stand side by side here, so two swapped arguments of one
// type still compile. Check the order against From when adding a parameter.
ChannelObj::ChannelObj(Channel initChannel, Platform platform, std::vector<bool> entranceArr,
                       bool moreGames, bool ysclBtn, bool showMail, bool showAdIcon,
                       bool showLogout, bool showExit, bool showSideCard, int safeSize, int AGE,
                       std::string mail, std::string SCIauthor, std::string SCInumber)
    : initChannel_(initChannel),
      mail_(std::move(mail)),
      moreGames_(moreGames),
      ysclBtn_(ysclBtn),
      showMail_(showMail),
      showAdIcon_(showAdIcon),
      showLogout_(showLogout),
      showExit_(showExit),
      showSideCard_(showSideCard),
      platform_(platform),
      entranceArr_(std::move(entranceArr)),
      SCIauthor_(std::move(SCIauthor)),
      SCInumber_(std::move(SCInumber)),
      AGE_(AGE),
      safeSize_(safeSize) {}

// Maps the named fields to the constructor's positions; showLogout comes before showExit. The
// strings are copied, so `f` can be used again.
ChannelObj ChannelObj::From(const ChannelFields& f, std::vector<bool> entranceArr) {
  return ChannelObj(f.initChannel, f.platform, std::move(entranceArr), f.moreGames, f.ysclBtn,
                    f.showMail, f.showAdIcon, f.showLogout, f.showExit, f.showSideCard, f.safeSize,
                    f.AGE, f.mail, f.SCIauthor, f.SCInumber);
}

// Splits at "_" and gives one switch per word, ignoring case and surrounding blanks. A word that
// is no boolean becomes false instead of being dropped, so later switches keep their positions:
// "true_x_TRUE" gives true, false, true. An empty text gives no switches, but "true_" gives two,
// the second from the empty word after the separator.
std::vector<bool> ParseEntrance(std::string_view text) {
  std::vector<bool> out;
  if (text.empty()) return out;
  // A megabyte of "_" from outside would otherwise write a million log lines.
  constexpr int kWordsLogged = 16;
  int bad = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('_', start);
    std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    std::string_view word = Trim(piece);
    if (EqualsNoCase(word, "true")) {
      out.push_back(true);
    } else if (EqualsNoCase(word, "false")) {
      out.push_back(false);
    } else {
      // Every bad word is counted but only the first 16 are logged; with 20 of them the line after
      // the loop reports the other 4.
      if (++bad <= kWordsLogged) Log::Error("无法将字符串 '" + Clip(piece) + "' 转换为布尔值");
      out.push_back(false);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (bad > kWordsLogged)
    Log::Error(fmt::format("entrance: {} more words are no booleans", bad - kWordsLogged));
  return out;
}

// Fields are written as they are read, in the order below. After a failure the ones before the bad
// value already hold new data and the rest are untouched: a bad safeSize leaves a new channel
// beside the old entrance switches. Only a true result means that `f` and `entrance` belong
// together.
bool ReadChannelConfig(std::string_view json, ChannelFields& f, std::vector<bool>& entrance) {
  std::string error;
  std::optional<nlohmann::json> parsed = ParseJson(json, error);
  if (!parsed || !parsed->is_object()) {
    Log::Error("channel configuration is not a JSON object: '" + Clip(json) + "'" +
               (parsed ? std::string() : " (" + error + ")"));
    return false;
  }
  const nlohmann::json& j = *parsed;
  try {
    Member(j, "channelName", f.initChannel, Channel::Null, kChannelNames, "Channel");
    Text(j, "mail", f.mail);
    Bool(j, "moreGames", f.moreGames);
    Bool(j, "ysclBtn", f.ysclBtn);
    Bool(j, "showMail", f.showMail);
    Bool(j, "showAdIcon", f.showAdIcon);
    Bool(j, "showExit", f.showExit);
    Bool(j, "showLogout", f.showLogout);
    Member(j, "platform", f.platform, Platform::Null, kPlatformNames, "Platform");
    Bool(j, "showSideCard", f.showSideCard);
    Int(j, "safeSize", f.safeSize);
    auto it = j.find("entrance");
    // A missing entrance clears the switches, in line with the other missing keys.
    if (it == j.end()) {
      entrance.clear();
    } else if (!it->is_string()) {
      throw Abandon{fmt::format("'entrance' must be a string, got {}", TypeOf(*it))};
    } else {
      entrance = ParseEntrance(it->get_ref<const std::string&>());
    }
    Text(j, "SCIauthor", f.SCIauthor);
    Text(j, "SCInumber", f.SCInumber);
    Int(j, "AGE", f.AGE);
  } catch (const Abandon& a) {
    Log::Error("channel configuration abandoned: " + a.why);
    return false;
  }
  return true;
}

}  // namespace km::game
