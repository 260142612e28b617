#pragma once
// Settings of the ad network an ad adapter would use. Nothing in the game reads them. The SDK key
// is an installation setting (see service_key.h); the scene's value serves when none is set.
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::MyAds {

class MyApplovin : public engine::Behaviour {
 public:
  std::string maxSdkKey;
  std::string iOSInterID;
  std::string iOSRewardID;
  std::string iOSBannerID;
  std::string andorindInterId;
  std::string androidRewardId;
  std::string androidBannerId;
  bool bannerAutoShow = false;

  static inline std::string _interstitialAdUnitId;
  static inline std::string _rewardedAdUnitId;
  static inline std::string _bannerAdUnitId;
  static inline std::string _rewardedCurrentName;

  static void Reflect(engine::TypeBuilder<MyApplovin>& t) {
    t.Field("maxSdkKey", &MyApplovin::maxSdkKey)
        .Field("iOSInterID", &MyApplovin::iOSInterID)
        .Field("iOSRewardID", &MyApplovin::iOSRewardID)
        .Field("iOSBannerID", &MyApplovin::iOSBannerID)
        .Field("andorindInterId", &MyApplovin::andorindInterId)
        .Field("androidRewardId", &MyApplovin::androidRewardId)
        .Field("androidBannerId", &MyApplovin::androidBannerId)
        .Field("bannerAutoShow", &MyApplovin::bannerAutoShow);
  }

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::MyAds
