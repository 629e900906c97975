// A build without game logs: the level calls vanish together with their arguments.
#undef QUILLMOOR_DEV_BUILD
#undef ENABLE_GAME_LOGS
#include "core/logging/game_log_calls.h"

#include "log_fixture.h"

using namespace Tolme::Logging;

TEST_F(LogFixture, ReleaseBuildCallsAreRemoved) {
    static_assert(GAME_LOGS_COMPILED == 0);
    int evaluated = 0;
    auto message = [&] {
        ++evaluated;
        return std::string("costly");
    };
    GAME_LOG_INFO(LogCategory::UI, "A", message());
    GAME_LOG_ERROR(LogCategory::UI, "A", message());
    GAME_LOG_LEGACY_ERROR("UI", message());
    (void)message;
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(LogBuffer::Count(), 0);
}
