#pragma once
// The server's update notice: the storage record "Global"/"update" written by an administrator,
// and the evaluator that decides whether this build must be told to update. Only the first
// (newest) release counts; any difference of the version text counts as out of date.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brassloft::Kettlerun::AppUpdate {

struct DownloadUrl {
    std::string url;
    std::string sourceName;   // the button label
    std::string imageBtnUrl;  // carried, not used
};

struct ReleaseInfo {
    bool isForceUpdate = false;
    std::optional<std::string> version;
    int buildVersion = 0;
    std::vector<DownloadUrl> downloadUrls;
    std::optional<std::string> releaseNote;
};

struct UpdateData {
    std::vector<std::string> sourceUpdateUrls;
    std::vector<ReleaseInfo> releases;
};

struct UpdateResult {
    bool isForceUpdate = false;
    ReleaseInfo latestRelease;
};

// Reads the record's JSON text. Blank text or JSON that is not an object gives nothing; text that
// is not JSON, nested deeper than 64, or a member of the wrong type throws std::runtime_error.
// Absent lists come back empty.
std::optional<UpdateData> ParseUpdateData(std::string_view text);

class NakamaAppUpdateEvaluator {
public:
    static std::optional<UpdateResult> Evaluate(const std::optional<UpdateData>& data,
                                                std::string_view currentVersion, int currentBuild,
                                                bool compareBuildNumber);
};

}  // namespace Brassloft::Kettlerun::AppUpdate
