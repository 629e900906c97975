/*
 * Turns a social action into text that also names its profile integer, so changing a spelling
 * would lose track of actions already marked done.
 */
#include "home_design/ui/standin_home_ui_records.h"

namespace Quillmoor::HomeDesign {

const char* ToString(SocialActionName name) {
    switch (name) {
        case SocialActionName::Instagram:
            return "Instagram";
        case SocialActionName::Telegram:
            return "Telegram";
        case SocialActionName::RateUs:
            return "RateUs";
        case SocialActionName::TellYourFriend:
            return "TellYourFriend";
    }
    return "";
}

}  // namespace Quillmoor::HomeDesign
