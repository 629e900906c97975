#pragma once
// The least of the home game's records and static signals that the home UI reads or listens to,
// until their own subsystems fill them: social-action records, the home tutorial segment, the
// name of the shop catalogue handed to the hub and the coins-low feedback's name (the room photo sequence is in
// home_design/photo/).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/currency_name.h"
#include "economy/feedback/insufficient_coins_feedback.h"
#include "economy/shop/product.h"
#include "economy/shop/shop_data.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign {

enum class SocialActionType { OneShutReward = 0, DailyBasedReward = 1 };
// Also the name of the profile integer that marks the action done.
enum class SocialActionName { Instagram = 0, Telegram = 1, RateUs = 2, TellYourFriend = 3 };
const char* ToString(SocialActionName name);

struct SocialActionData {
    std::string LinkAddress;
    std::int32_t GemAmount = 0;
    std::string Sprite;  // the icon's art path
    SocialActionType _actionType = SocialActionType::OneShutReward;
    SocialActionName _actionName = SocialActionName::Instagram;
    std::string ShowName;
    std::string Description;
};

using ProductEarning = Payment::ProductEarning;

// The shop catalogue as the hub passes it on.
using ShopData = Payment::ShopData;

using TutorialSegment = Tutorial::TutorialSegment;


// The coins-low toast of the decoration editor (and the hub, which listens to its start and end).
using InsufficientCoinsFeedback = Economy::InsufficientCoinsFeedback;

}  // namespace Quillmoor::HomeDesign
