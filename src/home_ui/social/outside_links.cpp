/*
 * Checks whether text is a well-formed link before the device opens it, and finds out whether the
 * network answers at all. Opening goes through one form check first, so refused text does not
 * reach the device. The probe takes its address from an override, then the app settings, then a
 * default, and turns each failure into false.
 */
#include "home_ui/social/outside_links.h"

#include <cctype>

#include "core/app/app.h"
#include "platform/device/device.h"
#include "platform/net/http_client.h"
#include "platform/util/diag.h"

namespace Quillmoor::HomeDesign::Social {

namespace {
constexpr std::string_view Category = "SocialLinks";

// Set but empty text still counts as an override; only nullopt returns to the settings.
std::optional<std::string>& OverriddenAddress() {
    static std::optional<std::string> address;
    return address;
}
}  // namespace

// "a:b" passes; "1a:b" fails on its first character, and "a:" because nothing follows the colon.
bool IsOpenableLink(std::string_view link) {
    if (link.empty() || !std::isalpha(static_cast<unsigned char>(link.front()))) return false;
    const std::size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= link.size()) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = link[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // Without the cast, bytes above 0x7f could be negative where char is signed, and UTF-8 text
    // would be refused as control characters.
    for (const char c : link)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool OpenOutsideLink(const std::string& link) {
    if (!IsOpenableLink(link)) {
        Platform::Diag::Warn(Category, "refused to open a link that is not of the form scheme:rest");
        return false;
    }
    return Platform::Device::Current().OpenUrl(link);
}

std::string InternetProbe::Address() {
    if (OverriddenAddress()) return *OverriddenAddress();
    if (auto* app = AppLifeCycle::App::Instance())
        if (app->Settings() && !app->Settings()->internetProbeAddress.empty())
            return app->Settings()->internetProbeAddress;
    return AppLifeCycle::AppSettings::DefaultInternetProbeAddress;
}

void InternetProbe::OverrideAddress(std::optional<std::string> address) {
    OverriddenAddress() = std::move(address);
}

Platform::Task<bool> InternetProbe::CheckAsync() {
    Platform::Net::HttpRequest request;
    request.url = Address();
    request.timeout = std::chrono::milliseconds(TimeoutMs);
    request.connectTimeout = std::chrono::milliseconds(TimeoutMs);
    request.maxBodyBytes = 64 * 1024;
    try {
        auto send = Platform::Net::HttpClient::Shared().Send(std::move(request));
        Platform::Net::HttpResponse response = co_await send;
        // TooLarge means that a reply did arrive and merely passed the 65536-byte cap, so it
        // counts as online.
        co_return response.Delivered() || response.transport == Platform::Net::HttpTransportError::TooLarge;
    } catch (const std::exception& e) {
        Platform::Diag::Warn(Category, std::string("internet probe failed: ") + e.what());
    }
    co_return false;
}

}  // namespace Quillmoor::HomeDesign::Social
