#include "platform/platform_statics.h"

#include <optional>

#include "platform/ads/ad_backend.h"
#include "platform/analytics/analytics_backend.h"
#include "platform/audio/audio_backend.h"
#include "platform/content/content_system.h"
#include "platform/device/device.h"
#include "platform/device/device_intents.h"
#include "platform/device/device_log.h"
#include "platform/device/local_notifications.h"
#include "platform/files/app_paths.h"
#include "platform/files/durable_writes.h"
#include "platform/market/market_backend.h"
#include "platform/market/standin_market.h"
#include "platform/net/http_client.h"
#include "platform/physics/pointer_over_ui.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/render_texture.h"
#include "platform/render/svg_raster_cache.h"
#include "platform/resources/resources.h"
#include "platform/text/text_measurer.h"
#include "platform/time/clock.h"
#include "platform/util/diag.h"
#include "platform/util/reset_point.h"
#include "platform/video/video_player.h"

namespace Quillmoor::Platform {

void ResetPlatformStatics() {
    Diag::SetSink(nullptr);
    DurableWrites::SetObserver(nullptr);
    Clock::ResetForTests();
    AppPaths::ResetForTests();
    Resources::ResetForTests();
    PlayerPrefs::ResetForTests();
    CredentialStore::ResetForTests();
    Device::ResetForTests();
    Intents::ResetForTests();
    DeviceLog::ResetForTests();
    Notifications::NotificationManager::ResetForTests();
    RenderTexture::ResetForTests();
    SvgRasterCache::UseFolder({});
    SvgRasterCache::UseShippedFolder({});
    AsyncGPUReadback::ResetForTests();
    AudioSystem::ResetForTests();
    Content::ContentSystem::ResetForTests();
    AdLibrary::ResetForTests();
    MarketLibrary::ResetForTests();
    AnalyticsLibrary::ResetForTests();
    StandInOptions::SetRunScript(std::nullopt);
    StandInMarket::SetDialog(nullptr);
    Net::HttpClient::SetSendObserverForTests(nullptr);
    PointerOverUi::SetQuery(nullptr);
    VideoPlayer::SetDecoderFactory(nullptr);
    TextMeasurers::ResetForTests();
}

}  // namespace Quillmoor::Platform

QUILLMOOR_RESET_POINT(platform, Quillmoor::Platform::ResetPlatformStatics)
