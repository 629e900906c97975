#pragma once
// The built-in social-action records ("GameSetting/SocialActionData/<name>"): link, gem amount,
// icon, kind, name, title and description of each action.

#include <optional>
#include <string>
#include <vector>

#include "home_design/ui/standin_home_ui_records.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

inline constexpr const char* SocialActionRecordsFolder = "GameSetting/SocialActionData";

// Nothing for a missing or malformed record.
std::optional<SocialActionData> LoadSocialActionRecord(const std::string& path);
// Every record of the folder, ordered by action name.
std::vector<SocialActionData> LoadSocialActionRecords();

}  // namespace Quillmoor::HomeDesign::Ui_Menus
