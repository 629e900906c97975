// The level calls of the game log as game code writes them. They are compiled in only in
// development builds and builds with ENABLE_GAME_LOGS; elsewhere each call, with the evaluation of
// its arguments, is removed. The caller's function name is passed along.
//
// No include guard on purpose: including the file again after changing the build switches
// redefines the calls (the tests use that to check the compiled-out form).

#include "core/logging/game_log.h"

#undef GAME_LOGS_COMPILED
#undef GAME_LOG_VERBOSE
#undef GAME_LOG_DEBUG
#undef GAME_LOG_INFO
#undef GAME_LOG_WARNING
#undef GAME_LOG_ERROR
#undef GAME_LOG_CRITICAL
#undef GAME_LOG_VERBOSE_AS
#undef GAME_LOG_DEBUG_AS
#undef GAME_LOG_INFO_AS
#undef GAME_LOG_WARNING_AS
#undef GAME_LOG_ERROR_AS
#undef GAME_LOG_CRITICAL_AS
#undef GAME_LOG_EXCEPTION
#undef GAME_LOG_LEGACY_DEBUG
#undef GAME_LOG_LEGACY_INFO
#undef GAME_LOG_LEGACY_WARNING
#undef GAME_LOG_LEGACY_ERROR

#if defined(QUILLMOOR_DEV_BUILD) || defined(ENABLE_GAME_LOGS)
#define GAME_LOGS_COMPILED 1
// (category, sourceClass, message)
#define GAME_LOG_VERBOSE(category, source, message) ::Tolme::Logging::GameLog::Verbose((category), (source), (message), __func__)
#define GAME_LOG_DEBUG(category, source, message) ::Tolme::Logging::GameLog::Debug((category), (source), (message), __func__)
#define GAME_LOG_INFO(category, source, message) ::Tolme::Logging::GameLog::Info((category), (source), (message), __func__)
#define GAME_LOG_WARNING(category, source, message) ::Tolme::Logging::GameLog::Warning((category), (source), (message), __func__)
#define GAME_LOG_ERROR(category, source, message) ::Tolme::Logging::GameLog::Error((category), (source), (message), __func__)
#define GAME_LOG_CRITICAL(category, source, message) ::Tolme::Logging::GameLog::Critical((category), (source), (message), __func__)
// (Type, category, message): the source class is Type's short name
#define GAME_LOG_VERBOSE_AS(Type, category, message) ::Tolme::Logging::GameLog::Verbose<Type>((category), (message), __func__)
#define GAME_LOG_DEBUG_AS(Type, category, message) ::Tolme::Logging::GameLog::Debug<Type>((category), (message), __func__)
#define GAME_LOG_INFO_AS(Type, category, message) ::Tolme::Logging::GameLog::Info<Type>((category), (message), __func__)
#define GAME_LOG_WARNING_AS(Type, category, message) ::Tolme::Logging::GameLog::Warning<Type>((category), (message), __func__)
#define GAME_LOG_ERROR_AS(Type, category, message) ::Tolme::Logging::GameLog::Error<Type>((category), (message), __func__)
#define GAME_LOG_CRITICAL_AS(Type, category, message) ::Tolme::Logging::GameLog::Critical<Type>((category), (message), __func__)
// (Type, category, exception, message)
#define GAME_LOG_EXCEPTION(Type, category, exception, message) ::Tolme::Logging::GameLog::Exception<Type>((category), (exception), (message), __func__)
// (channel, message)
#define GAME_LOG_LEGACY_DEBUG(channel, message) ::Tolme::Logging::GameLog::LegacyDebug((channel), (message), __func__)
#define GAME_LOG_LEGACY_INFO(channel, message) ::Tolme::Logging::GameLog::LegacyInfo((channel), (message), __func__)
#define GAME_LOG_LEGACY_WARNING(channel, message) ::Tolme::Logging::GameLog::LegacyWarning((channel), (message), __func__)
#define GAME_LOG_LEGACY_ERROR(channel, message) ::Tolme::Logging::GameLog::LegacyError((channel), (message), __func__)
#else
#define GAME_LOGS_COMPILED 0
#define GAME_LOG_VERBOSE(category, source, message) ((void)0)
#define GAME_LOG_DEBUG(category, source, message) ((void)0)
#define GAME_LOG_INFO(category, source, message) ((void)0)
#define GAME_LOG_WARNING(category, source, message) ((void)0)
#define GAME_LOG_ERROR(category, source, message) ((void)0)
#define GAME_LOG_CRITICAL(category, source, message) ((void)0)
#define GAME_LOG_VERBOSE_AS(Type, category, message) ((void)0)
#define GAME_LOG_DEBUG_AS(Type, category, message) ((void)0)
#define GAME_LOG_INFO_AS(Type, category, message) ((void)0)
#define GAME_LOG_WARNING_AS(Type, category, message) ((void)0)
#define GAME_LOG_ERROR_AS(Type, category, message) ((void)0)
#define GAME_LOG_CRITICAL_AS(Type, category, message) ((void)0)
#define GAME_LOG_EXCEPTION(Type, category, exception, message) ((void)0)
#define GAME_LOG_LEGACY_DEBUG(channel, message) ((void)0)
#define GAME_LOG_LEGACY_INFO(channel, message) ((void)0)
#define GAME_LOG_LEGACY_WARNING(channel, message) ((void)0)
#define GAME_LOG_LEGACY_ERROR(channel, message) ((void)0)
#endif
