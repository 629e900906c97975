// Bounded fuzzing: random and mutated input for the decoders and the frame reader. A fixed seed
// and a fixed number of executions keep it deterministic; any exception other than a clean
// decode failure, a crash or a hang fails it.
#include "legacy_net/messages.h"
#include "legacy_net/tcp_peer.h"
#include "platform/util/address_sanitizer.h"
#include "support/legacy_net/fake_legacy_server.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <random>

using namespace Wexor::Common;
using namespace Quillmoor::Networking;
using namespace Quillmoor::Testing;
namespace Wire = Quillmoor::Networking::Wire;
using SD = Wexor::Common::ServiceData::ServiceData;

namespace {

// This is the highest resident size the process has ever reached, so it never falls. The
// difference of two readings therefore shows memory that was needed for a moment as well as memory
// that was kept.
long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Valid messages to start from. Random bytes alone would mostly fail at the very beginning, while
// a slightly damaged message gets deep into the decoder. The entries therefore favour nested
// objects, optional lists and maps.
std::vector<Wire::Bytes> Corpus() {
    std::vector<Wire::Bytes> corpus;
    LoginArgs login;
    login.Version = "1.2.3";
    login.AuthKey = "k";
    corpus.push_back(login.Serialize());
    LoginRes res;
    res.Config.CdnRoot = "https://cdn";
    res.State = Wire::Bytes(40, 7);
    res.Services.emplace();
    // One service datum wrapped in another makes the decoder recurse through its own entry point.
    res.Services->emplace_back(
        1, std::make_shared<Wexor::Common::ServiceData::RedirectServiceData>(
               5, std::make_shared<Wexor::Common::ServiceData::DonationRequestCreatedServiceData>(
                      std::string("x"), 3u, 4, Wire::LegacyDateTime::FromUnixSeconds(1000))));
    auto clan = std::make_shared<Wexor::Common::ServiceData::ClanServiceData>();
    res.Services->emplace_back(2, clan);
    corpus.push_back(res.Serialize());
    PlayerInfoRes info;
    info.StateInfo = std::make_shared<PlayerInfo>();
    info.StateInfo->HeroNameLevel = std::make_shared<NameLevelPair>(std::string("hero"), 3u);
    info.StateInfo->DeckCardsNameLevelPair.emplace(2, std::make_shared<NameLevelPair>(std::string("c"), 1u));
    // A negative number and one above 32 bits (2 to the power of 40) bring differently sized
    // integer encodings into the corpus.
    info.StateInfo->ClanDonationTable.emplace(1, std::pair<int64_t, int64_t>{-1, 1LL << 40});
    corpus.push_back(info.Serialize());
    auto ban = std::make_shared<BanError>();
    ban->Reason = "r";
    corpus.push_back(Wire::Bytes{0x92, 8, 0x92, 1, 0x94, 0xa1, 'm', 0, 99, 0xa1, 'r'});
    Quillmoor::common::LiveOps::LiveOpRes live;
    live.data = std::make_shared<Quillmoor::common::LiveOps::LiveOpEventData>();
    live.data->ExtraInfo.emplace();
    live.data->ExtraInfo->emplace_back("a", Wire::LegacyValue(1.5));
    live.data->ExtraInfo->emplace_back("b", Wire::LegacyValue("t"));
    corpus.push_back(live.Serialize());
    ShopItemsRes shop;
    shop.Items.emplace(3, std::make_shared<ShopItem>());
    corpus.push_back(shop.Serialize());
    corpus.push_back(EchoArgs(-77777).Serialize());
    return corpus;
}

// All random choices of a test come from this one generator with its fixed seed, so a failure
// repeats exactly. Adding or removing a single draw changes all inputs after it.
struct Mutator {
    std::mt19937_64 rng{20261227};
    // The result is below the bound. A bound of 0 gives 0 and avoids a division by zero, but it is
    // not a valid index into an empty buffer, so callers check for that themselves.
    uint64_t Next(uint64_t bound) { return bound ? rng() % bound : 0; }

    // The input is taken by value, so the corpus entry it came from stays intact. One to four
    // changes are applied one after another, each to the result of the one before.
    Wire::Bytes Mutate(Wire::Bytes b, const std::vector<Wire::Bytes>& corpus) {
        int steps = 1 + static_cast<int>(Next(4));
        for (int s = 0; s < steps; ++s) {
            switch (Next(7)) {
                case 0:  // flip a bit
                    if (!b.empty()) b[Next(b.size())] ^= static_cast<uint8_t>(1u << Next(8));
                    break;
                case 1:  // interesting byte
                    if (!b.empty()) {
                        static const uint8_t special[] = {0x00, 0x7f, 0x80, 0xc0, 0xc1, 0xcc, 0xd2, 0xd6, 0xd7,
                                                          0xc7, 0xdc, 0xdd, 0xde, 0xdf, 0xd9, 0xdb, 0xc6, 0xff};
                        b[Next(b.size())] = special[Next(sizeof special)];
                    }
                    break;
                case 2:  // insert random bytes
                {
                    // The position may equal the size, which appends at the end and also works on
                    // an empty buffer.
                    auto at = Next(b.size() + 1);
                    auto n = 1 + Next(8);
                    for (uint64_t i = 0; i < n; ++i) b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
                    break;
                }
                case 3:  // erase a range
                    if (!b.empty()) {
                        auto at = Next(b.size());
                        // The length is limited by what is left after the position. With 10 bytes
                        // and position 7 the bound is 3, so 1 to 3 bytes go and the range ends at
                        // 10 at the latest.
                        auto n = 1 + Next(std::min<uint64_t>(8, b.size() - at));
                        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
                    }
                    break;
                case 4:  // truncate
                    // The new length runs from 0 to the current size, so the buffer may become
                    // empty, which the following steps have to cope with.
                    b.resize(Next(b.size() + 1));
                    break;
                case 5:  // splice another entry
                {
                    const auto& other = corpus[Next(corpus.size())];
                    auto at = Next(b.size() + 1);
                    // The start lies below the entry's size, so at least one byte is inserted. The
                    // source is a corpus entry and never the buffer being changed, since inserting
                    // a vector's own range into itself is not allowed.
                    auto from = Next(other.size());
                    b.insert(b.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from), other.end());
                    break;
                }
                default:  // fresh random bytes
                    // Between 0 and 31 bytes, replacing whatever the earlier steps had made.
                    b.assign(Next(32), 0);
                    for (auto& x : b) x = static_cast<uint8_t>(rng());
            }
        }
        return b;
    }
};

}  // namespace

TEST(Fuzz, DecodersRefuseBadInputCleanly) {
    const auto corpus = Corpus();
    Mutator m;
    // Read after the corpus is built, so that building it does not count as growth.
    const long rssBefore = MaxRssKb();
    constexpr int kExecutions = 200'000;
    int decoded = 0, refused = 0;
    for (int i = 0; i < kExecutions; ++i) {
        auto input = m.Mutate(corpus[m.Next(corpus.size())], corpus);
        try {
            // Odd executions go to the message decoder, even ones to the service data decoder.
            // Both share one random sequence.
            if (i % 2) {
                auto msg = Message::Deserialize(input);
                // What decodes, re-encodes into something that decodes again.
                Message::Deserialize(Message::Serialize(msg.get()));
            } else {
                auto data = SD::Deserialize(input);
                SD::Deserialize(SD::Serialize(data.get()));
            }
            ++decoded;
        } catch (const Wire::DecodeError&) {
            ++refused;
        } catch (const std::exception& e) {
            // FAIL ends the test at the first unexpected exception. With the fixed seed, the
            // execution number is enough to find the same input again.
            FAIL() << "unexpected " << typeid(e).name() << ": " << e.what() << " at execution " << i;
        }
    }
    EXPECT_EQ(decoded + refused, kExecutions);
    // Both counters have to move: if everything were refused or everything decoded, the run would
    // have exercised only one side of the decoders.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
    const long grownKb = MaxRssKb() - rssBefore;
#if !QUILL_ASAN  // the sanitizer's quarantine keeps freed memory on purpose
    // The limit is 64 MiB, as the readings are in KiB. A length field taken at its word and
    // allocated up front would show up here.
    EXPECT_LT(grownKb, 64 * 1024) << "memory grew";
#endif
    std::printf("[ fuzz ] decoders: %d executions, %d decoded, %d refused, peak memory +%ld KiB\n", kExecutions,
                decoded, refused, grownKb);
}

TEST(Fuzz, FrameReaderSurvivesRandomStreams) {
    const auto corpus = Corpus();
    Mutator m;
    FakeLegacyServer server;
    FrameEventDispatcher dispatcher;
    TcpPeer::Options options;
    // Frames are limited to 65536 bytes. Damaged heads can announce far larger lengths.
    options.maxFrameLength = 64 << 10;
    TcpPeer peer(dispatcher, options);
    int disconnects = 0, events = 0;
    // The event counts are printed at the end and not checked, since they depend on where the
    // damaged streams break off.
    auto sub = peer.Disconnected().Subscribe([&] { ++disconnects; });
    peer.Subscribe<EchoArgs>([&](const std::shared_ptr<EchoArgs>&) { ++events; });
    peer.Subscribe<LoginRes>([&](const std::shared_ptr<LoginRes>&) { ++events; });
    peer.Subscribe<BanError>([&](const std::shared_ptr<BanError>&) { ++events; });
    constexpr int kStreams = 300;
    int frames = 0;
    for (int s = 0; s < kStreams; ++s) {
        // A damaged stream may have cost the connection, so a new one is made when needed;
        // otherwise the next stream follows on the same connection.
        if (!peer.IsConnected()) {
            bool ok = false, failed = false;
            // The count is read before connecting, so the wait below is for this very connection.
            // Sending before the server has accepted it would have no client to go to.
            int accepted = server.Accepted();
            peer.Connect("127.0.0.1", server.Port(), [&] { ok = true; }, [&](ErrorPtr) { failed = true; });
            // Callbacks run from the dispatcher's tick on this thread, so waiting without ticking
            // would never end well.
            ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return ok || failed; }));
            ASSERT_TRUE(ok);
            ASSERT_TRUE(server.WaitForAccepted(accepted + 1));
        }
        Wire::Bytes stream;
        int count = 1 + static_cast<int>(m.Next(6));
        for (int f = 0; f < count; ++f, ++frames) {
            // Three bodies in four are mutated, the rest go out unchanged, so that good frames
            // also follow bad ones in a stream.
            auto body = m.Next(4) ? m.Mutate(corpus[m.Next(corpus.size())], corpus) : corpus[m.Next(corpus.size())];
            auto frame = FakeLegacyServer::Frame(static_cast<int32_t>(m.rng()), body);
            if (m.Next(5) == 0) frame = m.Mutate(frame, corpus);  // break the head too
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        // All frames go out in one piece, so the reader has to find the borders between them
        // itself.
        server.Send(stream);
        // Let the reader take it in: it either keeps reading or drops the connection.
        for (int i = 0; i < 3; ++i) {
            dispatcher.Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // In about a third of the rounds the server hangs up, possibly in the middle of a frame.
        // The round then waits until the peer has noticed, so that the next one starts with a new
        // connection.
        if (m.Next(3) == 0 && peer.IsConnected()) {
            server.CloseClient();
            PumpUntil([&] { dispatcher.Tick(); }, [&] { return !peer.IsConnected(); });
        }
    }
    // Still sound afterwards: a fresh connection answers an echo.
    server.SetEchoReplies(true);
    bool ok = false;
    peer.Connect("127.0.0.1", server.Port(), [&] { ok = true; }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return ok; }));
    int32_t echoed = -1;
    // A failed request passes no result and leaves the value at -1. The wait below then runs out
    // and fails the test.
    peer.Request<EchoArgs, EchoRes>(std::make_shared<EchoArgs>(41), [&](ErrorPtr, std::shared_ptr<EchoRes> r) {
        if (r) echoed = r->Data;
    });
    ASSERT_TRUE(PumpUntil([&] { dispatcher.Tick(); }, [&] { return echoed == 41; }));
    std::printf("[ fuzz ] frame reader: %d streams, %d frames, %d disconnects, %d events\n", kStreams, frames,
                disconnects, events);
}
