/*
 * Gives each social action's name as text, spelled like its enumerator; a value outside the enum
 * yields an empty string, not null.
 */
#include "home_design/ui/home_ui_neighbours.h"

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
