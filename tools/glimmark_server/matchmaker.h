#pragma once
// The matchmaker: tickets wait in a pool and matches form only on interval ticks, run on the
// core's clock. A ticket's query is checked one way, against the other ticket's properties, and
// a ticket short of its max_count waits up to max_intervals ticks before it settles for min_count.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "wire.h"

namespace GlimmarkServer {

struct MatchmakerProperties {
    std::map<std::string, std::string> strings;
    std::map<std::string, double> numbers;
};

// A query of the server's query-string form: "*", or terms apart by spaces, each `+` (must),
// `-` (must not) or bare (should): `properties.NAME:VALUE`, `properties.NAME:"text"`,
// `properties.NAME:>=N` (and >, <, <=). A VALUE that reads as a number also matches a numeric
// property equal to it; `*` and `?` in a VALUE are wildcards, parentheses plain characters.
// Boosts and fuzzy marks are taken and ignored; a regular expression (/…/) is taken and matches
// nothing here.
class MatchmakerQuery {
public:
    // Nothing when the text is not a query; `why` then says what is wrong.
    static std::optional<MatchmakerQuery> Parse(std::string_view text, std::string* why = nullptr);
    // The score of a match (how many terms held), or nothing when it does not match.
    std::optional<int> Score(const MatchmakerProperties& properties) const;
    // The score of a match where every term that can hold holds.
    int TopScore() const;

private:
    enum class Occur { Must, MustNot, Should };
    enum class Kind { All, Text, Range, Nothing };
    struct Term {
        Occur occur = Occur::Should;
        Kind kind = Kind::Text;
        std::string property;  // without "properties."
        std::string text;
        std::optional<double> number;  // `text` read as a number
        double low = 0, high = 0;
        bool lowIncluded = true, highIncluded = true;
        bool wildcard = false;  // `text` holds `*` and `?` marks
    };
    bool Holds(const Term& term, const MatchmakerProperties& properties) const;
    std::vector<Term> terms_;
};

struct MatchmakerPresence {
    std::string userId, sessionId, username;
};

// One matched user as the push and the matched hook see it.
struct MatchmakerEntry {
    std::string ticket;
    MatchmakerPresence presence;
    MatchmakerProperties properties;
};

class Matchmaker {
public:
    struct Settings {
        int intervalSec = 15;
        int maxIntervals = 2;
        int maxTickets = 3;  // per session
    };
    struct Hooks {
        std::function<int64_t()> nowMillis;
        std::function<bool()> clockFixed;  // while true, ticks run only through RunDueTicks
        std::function<void(const std::string& sessionId, const std::string& text)> push;
        // The matched hook: a match id, or nothing for a token. May throw; the push then carries a token.
        std::function<std::optional<std::string>(const std::vector<MatchmakerEntry>&)> matched;
        std::string tokenKey;  // signs the tokens of matches without a match id
    };

    Matchmaker(Settings settings, Hooks hooks);
    ~Matchmaker();
    // Ends the tick thread; later calls still work.
    void Stop();

    // The new ticket. Throws std::invalid_argument for a query that is not one or a session
    // that holds its maximum of tickets.
    std::string Add(const MatchmakerPresence& who, const std::string& query, int minCount, int maxCount,
                    int countMultiple, MatchmakerProperties properties);
    // False when the session holds no such ticket (never had it, matched or removed).
    bool Remove(const std::string& sessionId, const std::string& ticket);
    void SessionClosed(const std::string& sessionId);

    // One interval: forms what matches it can, pushes them, and answers them.
    std::vector<std::vector<MatchmakerEntry>> Process();
    // Runs every interval due by the core's clock.
    size_t RunDueTicks();
    size_t TicketCount() const;
    const Settings& Config() const { return settings_; }

private:
    struct Ticket;
    std::vector<std::vector<MatchmakerEntry>> FormMatches();
    void Announce(const std::vector<MatchmakerEntry>& entries);
    // Ticks due now by the schedule, moving it on; the schedule starts at the first look.
    size_t DueTicks();
    void TickLoop();

    Settings settings_;
    Hooks hooks_;
    mutable std::mutex mutex_;  // guards the pool, the schedule and the thread's flag
    std::list<std::shared_ptr<Ticket>> pool_;  // in the order they came
    std::map<std::string, std::shared_ptr<Ticket>> byTicket_;
    std::map<std::string, int> ticketsOfSession_;
    uint64_t nextSeq_ = 0;
    std::optional<int64_t> nextTickMs_;
    bool scheduleOnFixedClock_ = false;
    std::mutex processMutex_;  // one interval at a time
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread ticker_;
};

}  // namespace GlimmarkServer
