#pragma once
// FakeEconomyServer: the economy's server functions written in C++ on a FakeNakamaServer, for tests
// that need a server-owned coin balance without the Lua module. Per user: balance and sequence
// (every change raises the sequence by 1); "requestId" answers repeat the first answer.
//   SetWallet(user, balance, seq)  - the server's state
//   publishStep                    - a publish moves the balance at most this far (partial publishes)
//   NextReply(rpc, text)           - the next call of that function answers this text instead
//   failPublishes                  - publishes answer TRANSACTION_FAILED while above 0 (counts down)
//   Calls(rpc), ClearCalls()       - the payloads that came in, in order
// Prices: direct message 5, group message 2, group 500; a profile edit costs the tier of its avatar
// id (1..5: 0/300/600/1200/2000).

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_nakama_server.h"

namespace Quillmoor::Economy::Testing {

class FakeEconomyServer {
public:
    explicit FakeEconomyServer(Quillmoor::Testing::FakeNakamaServer& server);

    void SetWallet(const std::string& userId, std::uint32_t balance, std::int64_t seq);
    std::pair<std::uint32_t, std::int64_t> Wallet(const std::string& userId) const;
    void NextReply(const std::string& rpc, std::string reply);
    std::vector<std::string> Calls(const std::string& rpc) const;
    void ClearCalls();

    std::optional<std::uint32_t> publishStep;
    int failPublishes = 0;

private:
    struct UserWallet {
        std::uint32_t balance = 0;
        std::int64_t seq = 0;
    };
    std::string Handle(const std::string& rpc, const std::string& userId, const std::string& payload);
    std::string Reply(bool success, const UserWallet& w, const std::string& extraKey = {}, const std::string& extraValue = {},
                      const std::string& errorCode = {});

    mutable std::mutex mutex_;
    std::map<std::string, UserWallet> wallets_;
    std::map<std::string, std::string> nextReplies_;
    std::map<std::string, std::string> answered_;  // user + request id -> first answer
    std::vector<std::pair<std::string, std::string>> calls_;
    int nextId_ = 1;
};

}  // namespace Quillmoor::Economy::Testing
