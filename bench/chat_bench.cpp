// The chat's hot paths. Mapping a typical channel message (30 Persian characters, an RFC 3339
// time), target at most 5 us; translating a 200-character English error that matches no rule,
// target at most 2 us.
#include <benchmark/benchmark.h>

#include <string>

#include "chat/infrastructure/chat_message_mapper.h"
#include "economy/chat_error_translator.h"
#include "economy/chat_ui_strings.h"

namespace {

using namespace Quillmoor;

void BM_FromApiTypicalMessage(benchmark::State& state) {
    Chat::Infrastructure::ChatApiChannelMessage api;
    api.ChannelId = "4.0b6f3e2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b.9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a.";
    api.MessageId = "5e1c9a70-3b2d-4f6e-9a8b-7c6d5e4f3a2b";
    api.SenderId = "0b6f3e2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b";
    api.Username = "reza_karimi";
    api.Content = R"({"v":1,"text":"سلام دوست من، امروز بازی کنیم؟","edited":false,"deleted":false})";
    api.CreateTime = "2026-12-27T19:27:49Z";
    for (auto _ : state) {
        auto model = Chat::Infrastructure::ChatMessageMapper::FromApi(&api, "9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a");
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_FromApiTypicalMessage);

void BM_TranslateUnmatchedEnglishText(benchmark::State& state) {
    (void)Chat::Application::ChatUiStrings::ErrorGeneric();  // the table is loaded once, before timing
    std::string text;
    while (text.size() < 200) text += "The server could not complete the request you made just now. ";
    text.resize(200);
    for (auto _ : state) {
        auto translated = Chat::Infrastructure::ChatErrorTranslator::TranslateMessage(text);
        benchmark::DoNotOptimize(translated);
    }
}
BENCHMARK(BM_TranslateUnmatchedEnglishText);

}  // namespace

BENCHMARK_MAIN();
