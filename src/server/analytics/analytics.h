/*
 * Declares the two sides of the reporting facade and the enums they share. Callers use the static
 * Analytics methods; implementations derive from IAnalyticsReporter, whose methods match them one
 * for one. The Reporters vector is the only state, and it joins the two sides.
 */
#pragma once
// Analytics: the reporter facade. Each call goes to every registered reporter in order; none is
// registered in this game, so reports end here. A reporter for an outside analytics service can be
// registered at start without changing the callers. GameAnalyticsReporter does nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Analytics {

enum class AdAction { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4, Request = 5, Loaded = 6 };
enum class AdType { Undefined = 0, Video = 1, RewardedVideo = 2, Playable = 3, Interstitial = 4, OfferWall = 5, Banner = 6 };
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class ResourceFlowType { Undefined = 0, Source = 1, Sink = 2 };

// Every method is pure, so a new kind of report has to be added here, in Analytics and in each
// implementation; a class that lacks it becomes abstract and can no longer be created.
class IAnalyticsReporter {
public:
    virtual ~IAnalyticsReporter() = default;
    virtual void Init() = 0;
    virtual void SetAbGroup(const std::string& group) = 0;
    virtual void ReportEvent(const std::string& eventName) = 0;
    virtual void ReportBusiness(const std::string& currency, std::int32_t amount, const std::string& itemType,
                                const std::string& itemId, const std::string& cartType) = 0;
    virtual void ReportAd(AdAction action, AdType type, const std::string& adKitName, const std::string& place) = 0;
    virtual void ReportProgression(ProgressionStatus status, const std::string& progression1, std::int32_t score) = 0;
    // The number of arguments picks the overload: (Start, "a", 5) takes the form above, (Start,
    // "a", "b", 5) this one.
    virtual void ReportProgression(ProgressionStatus status, const std::string& progression1,
                                   const std::string& progression2, std::int32_t score) = 0;
    virtual void ReportResource(ResourceFlowType flow, const std::string& currency, std::int32_t amount,
                                const std::string& itemType, const std::string& itemId) = 0;
};

// The empty bodies make the class concrete, so it can fill a slot in Reporters while each report
// to it ends at once.
class GameAnalyticsReporter : public IAnalyticsReporter {
public:
    void Init() override {}
    void SetAbGroup(const std::string&) override {}
    void ReportEvent(const std::string&) override {}
    void ReportBusiness(const std::string&, std::int32_t, const std::string&, const std::string&,
                        const std::string&) override {}
    void ReportAd(AdAction, AdType, const std::string&, const std::string&) override {}
    void ReportProgression(ProgressionStatus, const std::string&, std::int32_t) override {}
    void ReportProgression(ProgressionStatus, const std::string&, const std::string&, std::int32_t) override {}
    void ReportResource(ResourceFlowType, const std::string&, std::int32_t, const std::string&,
                        const std::string&) override {}
};

class Analytics {
public:
    // The order of the vector is the order of the calls, and the list shares ownership of its
    // reporters. Nothing here locks it, so registering and reporting belong on one thread.
    static inline std::vector<std::shared_ptr<IAnalyticsReporter>> Reporters;

    // Reaches just the reporters registered at that moment; one added later has to be initialised
    // by whoever adds it.
    static void Init();
    static void SetAbGroup(const std::string& group);
    static void ReportEvent(const std::string& eventName);
    static void ReportBusiness(const std::string& currency, std::int32_t amount, const std::string& itemType,
                               const std::string& itemId, const std::string& cartType);
    static void ReportAd(AdAction action, AdType type, const std::string& adKitName, const std::string& place);
    static void ReportProgression(ProgressionStatus status, const std::string& progression1, std::int32_t score);
    static void ReportProgression(ProgressionStatus status, const std::string& progression1,
                                  const std::string& progression2, std::int32_t score);
    static void ReportResource(ResourceFlowType flow, const std::string& currency, std::int32_t amount,
                               const std::string& itemType, const std::string& itemId);
};

}  // namespace Quillmoor::Analytics
