/*
 * Converts the SDK's advertisement JSON into record structs and back into text. Both parsers first
 * require the text to be a JSON object, then let a Reader copy named keys into a
 * default-constructed record. A value of the wrong type throws Bad, which the parser catches and
 * turns into an empty result plus an optional error text, so a caller gets a complete record or
 * none. The two writers go the other way and build compact JSON from a record under the same key
 * names, so a renamed key has to change on both sides.
 */
#include "game/bridge/ad_records.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/json_text.h"

namespace km::game {

namespace {
using Json = nlohmann::json;

// Carries the message of a failed field check out of the nested reads, ReadItem included. Both
// parsers catch it, so a new function that uses a Reader has to run inside such a try block as
// well.
struct Bad {
  std::string why;
};

// Reads the fields of one JSON object; a missing key leaves the field alone.
class Reader {
 public:
  // `where` is the path put before the key in error texts: with "config." a bad isTest is reported
  // as 'config.isTest' must be a boolean.
  Reader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {}
  // An explicit null counts as missing, so {"title": null} leaves the title at its default instead
  // of failing as a wrong type. The pointer returned points into the parsed document.
  const Json* Find(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() || it->is_null() ? nullptr : &*it;
  }
  [[noreturn]] void Fail(const char* key, const char* want) const {
    throw Bad{fmt::format("'{}{}' must be {}", where_, key, want)};
  }
  // The JSON library stores parsed non-negative integers as unsigned and negative ones as signed,
  // hence the two range checks. 2147483647 is accepted and 2147483648 fails; -5 takes the second
  // branch; 3.0 is a floating-point value and fails even though it is whole.
  void Field(const char* key, int& v) const {
    const Json* x = Find(key);
    if (!x) return;
    if (x->is_number_unsigned() && x->get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max()))
      v = int(x->get<uint64_t>());
    else if (x->is_number_integer() && !x->is_number_unsigned() &&
             x->get<int64_t>() >= std::numeric_limits<int>::min() &&
             x->get<int64_t>() <= std::numeric_limits<int>::max())
      v = int(x->get<int64_t>());
    else
      Fail(key, "an integer");
  }
  void Field(const char* key, bool& v) const {
    const Json* x = Find(key);
    if (!x) return;
    if (!x->is_boolean()) Fail(key, "a boolean");
    v = x->get<bool>();
  }
  void Field(const char* key, std::string& v) const {
    const Json* x = Find(key);
    if (!x) return;
    if (!x->is_string()) Fail(key, "a string");
    v = x->get<std::string>();
  }
  // The list replaces what `v` held. A null element is rejected, although a null in place of the
  // whole list counts as missing. A failure midway leaves `v` half filled, which does no harm here
  // because the record around it is dropped.
  void Field(const char* key, std::vector<std::string>& v) const {
    const Json* x = Find(key);
    if (!x) return;
    if (!x->is_array()) Fail(key, "a list of strings");
    v.clear();
    for (auto& e : *x) {
      if (!e.is_string()) Fail(key, "a list of strings");
      v.push_back(e.get<std::string>());
    }
  }
  // Returns null for a missing or null key, so the caller skips the block and the nested struct
  // keeps its defaults.
  const Json* Object(const char* key) const {
    const Json* x = Find(key);
    if (x && !x->is_object()) Fail(key, "an object");
    return x;
  }

 private:
  // Held by reference: the parsed document has to outlive the Reader, which is why the parsers
  // keep it in a local for the whole read.
  const Json& j_;
  std::string where_;
};

// The parser's reason is added only when the text did not parse. Valid JSON of another kind, such
// as [1], gives the plain message. `error` may be null.
std::optional<Json> ParseObject(std::string_view text, std::string* error) {
  std::string why;
  std::optional<Json> j = ParseJson(text, why);
  if (!j || !j->is_object()) {
    if (error) *error = j ? "not a JSON object" : "not a JSON object (" + why + ")";
    return std::nullopt;
  }
  return j;
}

// Reads one entry of adList. The error path is "adList[]." without an index, so a message names
// the bad field but not which entry held it.
NexaNaviteAdItem ReadItem(const Json& j) {
  Reader r(j, "adList[].");
  NexaNaviteAdItem it;
  r.Field("adId", it.adId);
  r.Field("title", it.title);
  r.Field("desc", it.desc);
  r.Field("source", it.source);
  r.Field("icon", it.icon);
  r.Field("imgUrlList", it.imgUrlList);
  r.Field("videoUrlList", it.videoUrlList);
  r.Field("videoRatio", it.videoRatio);
  r.Field("logoUrl", it.logoUrl);
  r.Field("clickBtnTxt", it.clickBtnTxt);
  r.Field("creativeType", it.creativeType);
  r.Field("interactionType", it.interactionType);
  return it;
}
}  // namespace

// Keys that are not asked for here are ignored, so the SDK may send more than the record holds.
std::optional<RpkADInfo> ParseRpkADInfo(std::string_view json, std::string* error) {
  auto j = ParseObject(json, error);
  if (!j) return std::nullopt;
  try {
    Reader r(*j, "");
    RpkADInfo info;
    r.Field("bannerInterval", info.bannerInterval);
    r.Field("BannerId", info.BannerId);
    r.Field("NativeId", info.NativeId);
    r.Field("RewardId", info.RewardId);
    r.Field("InterstitialId", info.InterstitialId);
    r.Field("bannerParam", info.bannerParam);
    r.Field("AdMask", info.AdMask);
    r.Field("AdvideoText", info.AdvideoText);
    return info;
  } catch (const Bad& b) {
    if (error) *error = b.why;
    return std::nullopt;
  }
}

// One bad entry or nested field rejects the whole record: a creativeType sent as "1" in the second
// ad also discards the first.
std::optional<NexaNaviteAdData> ParseNativeAdData(std::string_view json, std::string* error) {
  auto j = ParseObject(json, error);
  if (!j) return std::nullopt;
  try {
    Reader r(*j, "");
    NexaNaviteAdData d;
    // Find does not check the type, so the list and each entry are checked here, before ReadItem
    // looks up keys in the entry. A missing list leaves adList empty and is no error.
    if (const Json* list = r.Find("adList")) {
      if (!list->is_array()) r.Fail("adList", "a list of objects");
      for (auto& e : *list) {
        if (!e.is_object()) r.Fail("adList", "a list of objects");
        d.adList.push_back(ReadItem(e));
      }
    }
    r.Field("code", d.code);
    if (const Json* c = r.Object("config")) {
      Reader cr(*c, "config.");
      cr.Field("closeBgBtn", d.config.closeBgBtn);
      cr.Field("isTest", d.config.isTest);
      cr.Field("isTextBtn", d.config.isTextBtn);
      cr.Field("closeBtnWidth", d.config.closeBtnWidth);
      cr.Field("closeBtnHeight", d.config.closeBtnHeight);
      cr.Field("closePosX", d.config.closePosX);
      cr.Field("closePosY", d.config.closePosY);
    }
    if (const Json* i = r.Object("icon")) {
      Reader ir(*i, "icon.");
      ir.Field("type", d.icon.type);
      ir.Field("horizontal", d.icon.horizontal);
      ir.Field("vertical", d.icon.vertical);
      ir.Field("horizontal_num", d.icon.horizontal_num);
      ir.Field("vertical_num", d.icon.vertical_num);
    }
    return d;
  } catch (const Bad& b) {
    if (error) *error = b.why;
    return std::nullopt;
  }
}

}  // namespace km::game

namespace km::game {

std::string ConfigToJson(const NexaADConfig& c) {
  nlohmann::json j = {{"closeBgBtn", c.closeBgBtn},       {"isTest", c.isTest},
                      {"isTextBtn", c.isTextBtn},         {"closeBtnWidth", c.closeBtnWidth},
                      {"closeBtnHeight", c.closeBtnHeight}, {"closePosX", c.closePosX},
                      {"closePosY", c.closePosY}};
  // The default error handler throws on invalid UTF-8; `replace` keeps a log line from failing
  // over a broken text. The indent of -1 puts everything on one line.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string NativeAdDataToJson(const NexaNaviteAdData& d) {
  // Made an array explicitly, so that a record without ads is written as [] and not as null.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& it : d.adList)
    list.push_back({{"adId", it.adId},
                    {"title", it.title},
                    {"desc", it.desc},
                    {"source", it.source},
                    {"icon", it.icon},
                    {"imgUrlList", it.imgUrlList},
                    {"videoUrlList", it.videoUrlList},
                    {"videoRatio", it.videoRatio},
                    {"logoUrl", it.logoUrl},
                    {"clickBtnTxt", it.clickBtnTxt},
                    {"creativeType", it.creativeType},
                    {"interactionType", it.interactionType}});
  // The config is written by ConfigToJson and parsed back, which keeps its key names in one place
  // and nests it as an object instead of a quoted string.
  nlohmann::json j = {{"adList", list},
                      {"code", d.code},
                      {"config", nlohmann::json::parse(ConfigToJson(d.config))},
                      {"icon",
                       {{"type", d.icon.type},
                        {"horizontal", d.icon.horizontal},
                        {"vertical", d.icon.vertical},
                        {"horizontal_num", d.icon.horizontal_num},
                        {"vertical_num", d.icon.vertical_num}}}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace km::game
