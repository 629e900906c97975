// The text a failed paid call shows the player: one Persian text for every kind of failure, never
// the server's English and never an empty box.
#include "economy/chat_error_translator.h"

#include <gtest/gtest.h>

namespace Quillmoor::Economy::Testing {
namespace {

using Chat::Infrastructure::ChatErrorTranslator;

TEST(ChatErrorTranslator, EveryFailedEconomyReplyReadsAsTheGenericText) {
    EconomyRpcResult lowCoins;
    lowCoins.ErrorCode = "INSUFFICIENT_COINS";
    lowCoins.ErrorMessage = "not enough coins";
    EconomyRpcResult blank;
    blank.ErrorMessage = "   ";
    EconomyRpcResult server;
    server.ErrorMessage = "Not connected.";
    EXPECT_EQ(ChatErrorTranslator::TranslateEconomy(nullptr), "بارگذاری نشد. دوباره تلاش کنید.");
    for (const EconomyRpcResult* reply : {&lowCoins, &blank, &server})
        EXPECT_EQ(ChatErrorTranslator::TranslateEconomy(*reply), ChatErrorTranslator::ErrorGeneric);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
