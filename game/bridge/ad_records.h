#pragma once
// Records the SDK sends as JSON: the advertisement parameters ("callRpkAdInfo") and the
// native-ad record ("callNaviteData", "callIconNaviteData"). Both are read by field name;
// a missing field keeps its default, a field of the wrong JSON type rejects the record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace km::game {

struct RpkADInfo {
  int bannerInterval = 0;
  std::string BannerId, NativeId, RewardId, InterstitialId, bannerParam;
  bool AdMask = false;
  std::string AdvideoText;
};

struct NexaNaviteAdItem {
  std::string adId, title, desc, source, icon;
  std::vector<std::string> imgUrlList, videoUrlList, videoRatio;
  std::string logoUrl, clickBtnTxt;
  int creativeType = 0, interactionType = 0;
};

struct NexaADConfig {
  bool closeBgBtn = false, isTest = false, isTextBtn = false;
  int closeBtnWidth = 0, closeBtnHeight = 0, closePosX = 0, closePosY = 0;
};

struct NexaIconAd {
  int type = 0;
  std::string horizontal, vertical;
  int horizontal_num = 0, vertical_num = 0;
};

struct NexaNaviteAdData {
  std::vector<NexaNaviteAdItem> adList;
  int code = 0;
  NexaADConfig config;
  NexaIconAd icon;
};

// Nothing (with `error` set) when the text is no JSON object or a field has the wrong type.
std::optional<RpkADInfo> ParseRpkADInfo(std::string_view json, std::string* error = nullptr);
std::optional<NexaNaviteAdData> ParseNativeAdData(std::string_view json,
                                                  std::string* error = nullptr);

// The record and its config written back as JSON (for the view's log lines); texts that
// are no valid UTF-8 are written with replacement characters.
std::string NativeAdDataToJson(const NexaNaviteAdData& record);
std::string ConfigToJson(const NexaADConfig& config);

}  // namespace km::game
