// The matchmaker's pool, its queries and its interval ticks.
#include "matchmaker.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/device/device.h"
#include "platform/util/diag.h"
#include "tokens.h"

namespace GlimmarkServer {

namespace Diag = Quillmoor::Platform::Diag;
using OJson = nlohmann::ordered_json;

namespace {

// The whole text has to be a number: from_chars stops at the first byte it can't use, so "12abc"
// gives nothing, as do a leading space or plus sign. It ignores the locale, so the decimal mark is
// a dot on each machine.
std::optional<double> ReadNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// `*` any run, `?` one byte; without recursion, so a long pattern stays linear per star.
bool Glob(std::string_view pattern, std::string_view text) {
    // `star` is the last star met and `mark` the text position its run currently reaches; a
    // mismatch later on returns to these two instead of recursing.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // Mismatch after a star: let that star swallow one more byte and try the rest of the
            // pattern again from there.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// JSON has no NaN or infinity, so these go out as strings. Whole values are written as integers
// (5.0 becomes 5, 2.5 stays 2.5); the bound keeps the cast well inside int64_t.
OJson NumberJson(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (std::trunc(d) == d && std::fabs(d) < 1e15) return static_cast<int64_t>(d);
    return d;
}

// Empty property maps are left out of the object altogether, so a reader has to take a missing
// member as no properties.
OJson EntryJson(const MatchmakerEntry& e) {
    OJson j;
    j["presence"] = OJson{{"user_id", e.presence.userId}, {"session_id", e.presence.sessionId}, {"username", e.presence.username}};
    if (!e.properties.strings.empty()) j["string_properties"] = e.properties.strings;
    if (!e.properties.numbers.empty()) {
        OJson& numbers = j["numeric_properties"] = OJson::object();
        for (const auto& [k, v] : e.properties.numbers) numbers[k] = NumberJson(v);
    }
    return j;
}

}  // namespace

// ---- queries ----

std::optional<MatchmakerQuery> MatchmakerQuery::Parse(std::string_view text, std::string* why) {
    // `why` is optional and written only on failure; each failing path returns through here.
    auto fail = [&](std::string reason) -> std::optional<MatchmakerQuery> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    MatchmakerQuery q;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        // One term: up to a space outside quotes.
        size_t start = i;
        // Quotes keep spaces inside a term, so properties.name:"a b" is one term and not two.
        bool quoted = false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                // Steps over the escaped byte, so an escaped quote doesn't toggle `quoted` and an
                // escaped space doesn't end the term.
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
                break;
            }
        }
        if (quoted) return fail("a quote is not closed");
        std::string_view raw = text.substr(start, i - start);
        Term term;
        if (raw[0] == '+' || raw[0] == '-') {
            term.occur = raw[0] == '+' ? Occur::Must : Occur::MustNot;
            raw.remove_prefix(1);
        }
        // The sign was cut off above, so a lone "+" or "-" ends up empty here. raw[0] itself is
        // sound, since a term starts at a byte that is not a space.
        if (raw.empty()) return fail("an operator without a term");
        if (raw == "*") {
            term.kind = Kind::All;
            q.terms_.push_back(std::move(term));
            continue;
        }
        // The field ends at the first colon that is not escaped or quoted.
        size_t colon = std::string_view::npos;
        for (size_t k = 0, inQuote = 0; k < raw.size(); ++k) {
            if (raw[k] == '\\') ++k;
            else if (raw[k] == '"') inQuote ^= 1;
            else if (raw[k] == ':' && !inQuote) {
                colon = k;
                break;
            }
        }
        // Without a colon the whole term is the value and the field stays empty; such a term
        // parses, but becomes Kind::Nothing at the prefix test below.
        std::string_view field = colon == std::string_view::npos ? std::string_view() : raw.substr(0, colon);
        std::string_view value = colon == std::string_view::npos ? raw : raw.substr(colon + 1);
        if (colon != std::string_view::npos && field.empty()) return fail("a term without a field");
        if (value.empty()) return fail("a field without a value");
        bool wildcard = false;
        if (value.front() == '"') {
            if (value.size() < 2 || value.back() != '"') return fail("text after a quoted value");
            value = value.substr(1, value.size() - 2);
            // Drops the backslashes and keeps the bytes behind them. A quoted value leaves both
            // `wildcard` and term.number unset, so "7" in quotes is compared with string
            // properties alone and a star in it is a plain star.
            for (size_t k = 0; k < value.size(); ++k) {
                if (value[k] == '\\' && k + 1 < value.size()) ++k;
                term.text += value[k];
            }
        } else if (value.front() == '>' || value.front() == '<') {
            bool greater = value.front() == '>';
            value.remove_prefix(1);
            bool included = !value.empty() && value.front() == '=';
            if (included) value.remove_prefix(1);
            auto n = ReadNumber(value);
            if (!n) return fail("a range needs a number");
            term.kind = Kind::Range;
            // One side is the number and the other is unbounded: ">=10" gives low 10, included,
            // and high HUGE_VAL; "<3" gives low -HUGE_VAL and high 3, not included.
            term.low = greater ? *n : -HUGE_VAL;
            term.high = greater ? HUGE_VAL : *n;
            (greater ? term.lowIncluded : term.highIncluded) = included;
        } else if (value.size() > 1 && value.front() == '/' && value.back() == '/') {
            // A regular expression: taken, but this server matches nothing with it.
            term.kind = Kind::Nothing;
        } else {
            // A boost ("^2") weighs the term and a fuzzy mark ("~", "~1") widens it; this server
            // does neither, so both go.
            if (size_t mark = value.find_last_of("^~"); mark != std::string_view::npos && mark > 0 &&
                                                        (mark + 1 == value.size() || ReadNumber(value.substr(mark + 1))))
                value = value.substr(0, mark);
            for (size_t k = 0; k < value.size(); ++k) {
                char c = value[k];
                if (c == '\\' && k + 1 < value.size()) {
                    term.text += value[++k];
                    continue;
                }
                // A bare quote or a second colon is refused, not guessed at; escaped ones were
                // taken by the branch above, so a\:b reads as a:b.
                if (c == '"' || c == ':') return fail(std::string("'") + c + "' inside a value");
                if (c == '*' || c == '?') wildcard = true;
                term.text += c;
            }
            // A bare value that reads as a number is kept both ways: properties.rank:7 holds for
            // the string "7" and for the number 7.
            if (!wildcard) term.number = ReadNumber(term.text);
        }
        // The term stays in the query although it can't hold: with "+" it makes Score refuse
        // everyone, with "-" it excludes no one.
        if (term.kind == Kind::Nothing) {
            q.terms_.push_back(std::move(term));
            continue;
        }
        if (term.kind != Kind::Range) term.kind = Kind::Text;
        if (wildcard) term.number.reset();
        // Only properties are searched; a term on anything else matches nothing.
        constexpr std::string_view prefix = "properties.";
        // The name after the prefix must not be empty; "properties." alone falls to Kind::Nothing
        // like any other field.
        if (field.substr(0, prefix.size()) == prefix && field.size() > prefix.size()) {
            term.property = std::string(field.substr(prefix.size()));
        } else {
            term.kind = Kind::Nothing;
        }
        term.wildcard = wildcard;
        q.terms_.push_back(std::move(term));
    }
    // Reached with text of nothing but spaces, too. Add turns an empty query into "*" before
    // parsing, so that case doesn't fail.
    if (q.terms_.empty()) return fail("an empty query");
    return q;
}

bool MatchmakerQuery::Holds(const Term& term, const MatchmakerProperties& properties) const {
    switch (term.kind) {
        case Kind::All: return true;
        case Kind::Nothing: return false;
        // A missing number fails the range, and strings are not converted: a property stored as
        // the string "12" doesn't satisfy ">=10".
        case Kind::Range: {
            auto it = properties.numbers.find(term.property);
            if (it == properties.numbers.end()) return false;
            double v = it->second;
            return (term.lowIncluded ? v >= term.low : v > term.low) && (term.highIncluded ? v <= term.high : v < term.high);
        }
        case Kind::Text: {
            // Strings and numbers live in separate maps, so one name can be in both; a string that
            // doesn't fit still leaves the number to be tried.
            if (auto it = properties.strings.find(term.property); it != properties.strings.end()) {
                if (term.wildcard ? Glob(term.text, it->second) : it->second == term.text) return true;
            }
            if (term.number) {
                auto it = properties.numbers.find(term.property);
                if (it != properties.numbers.end() && it->second == *term.number) return true;
            }
            return false;
        }
    }
    return false;
}

// The highest value Score can return: one point for each term that isn't a MustNot. FormMatches
// relies on this bound to handle top hits during its scan. Terms of Kind::Nothing count as well,
// so a query with one never reaches its top.
int MatchmakerQuery::TopScore() const {
    return static_cast<int>(std::count_if(terms_.begin(), terms_.end(), [](const Term& t) { return t.occur != Occur::MustNot; }));
}

// Nothing means no hit, which differs from a score of 0: a query of MustNot terms alone gives 0
// for everyone it doesn't exclude, and 0 is its top score. For "+properties.mode:duel
// properties.rank:>=10", mode duel with rank 12 scores 2, with rank 5 scores 1, and another mode
// gives nothing.
std::optional<int> MatchmakerQuery::Score(const MatchmakerProperties& properties) const {
    int score = 0, shoulds = 0, musts = 0, shouldHeld = 0;
    for (const Term& t : terms_) {
        bool held = Holds(t, properties);
        switch (t.occur) {
            case Occur::Must:
                if (!held) return std::nullopt;
                ++musts;
                ++score;
                break;
            case Occur::MustNot:
                if (held) return std::nullopt;
                break;
            case Occur::Should:
                ++shoulds;
                if (held) {
                    ++shouldHeld;
                    ++score;
                }
                break;
        }
    }
    // Without a must, one of the shoulds has to hold; beside a must they only weigh.
    if (musts == 0 && shoulds > 0 && shouldHeld == 0) return std::nullopt;
    return score;
}

// ---- the pool ----

struct Matchmaker::Ticket {
    std::string id;
    MatchmakerPresence presence;
    MatchmakerQuery query;
    // Counts are of the whole match, the searching ticket included; the final size must also
    // divide by countMultiple.
    int minCount = 2, maxCount = 2, countMultiple = 1;
    MatchmakerProperties properties;
    // Order of arrival, given under the lock in Add; a lower value has waited longer.
    uint64_t seq = 0;
    // Passes in which this ticket searched for itself. Being looked at as another ticket's hit
    // doesn't count.
    int intervals = 0;
    bool active = true;  // still searches; after its last interval it only waits to be found
    // Set once the ticket is matched or removed. FormMatches works on a copy of the pool, so this
    // flag is what keeps a ticket out of a second match in the same pass.
    bool gone = false;
};

Matchmaker::Matchmaker(Settings settings, Hooks hooks) : settings_(settings), hooks_(std::move(hooks)) {
    // The limits are raised to at least 1 before the thread starts. With an interval of 0,
    // nextTickMs_ would not get past the current time and TickLoop would run ticks without a
    // pause.
    settings_.intervalSec = std::max(1, settings_.intervalSec);
    settings_.maxIntervals = std::max(1, settings_.maxIntervals);
    settings_.maxTickets = std::max(1, settings_.maxTickets);
    ticker_ = std::thread([this] { TickLoop(); });
}

Matchmaker::~Matchmaker() { Stop(); }

void Matchmaker::Stop() {
    {
        // Set under the mutex, so the ticker can't test the flag, miss the change and then sleep
        // through the notify. The lock is let go before the join because TickLoop needs it to
        // finish.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The joinable test lets the destructor call Stop again after an explicit one. Call it from
    // another thread than the ticker, as a thread can't join itself.
    if (ticker_.joinable()) ticker_.join();
}

std::string Matchmaker::Add(const MatchmakerPresence& who, const std::string& query, int minCount, int maxCount,
                            int countMultiple, MatchmakerProperties properties) {
    std::string why;
    // Parsed before the lock is taken, so a bad query throws with the pool and the counts
    // unchanged.
    auto parsed = MatchmakerQuery::Parse(query.empty() ? std::string_view("*") : std::string_view(query), &why);
    if (!parsed) throw std::invalid_argument("invalid matchmaker query: " + why);
    auto t = std::make_shared<Ticket>();
    t->id = Quillmoor::Platform::NewRandomUuid();
    t->presence = who;
    t->query = std::move(*parsed);
    t->minCount = minCount;
    t->maxCount = maxCount;
    t->countMultiple = std::max(1, countMultiple);
    t->properties = std::move(properties);
    std::lock_guard lock(mutex_);
    DueTicks();  // starts the schedule on the clock in use, moves it on otherwise
    // operator[] creates a zero entry for a new session. As maxTickets is at least 1, a throw on
    // the next line can't leave that zero behind, and SessionClosed can take an entry to mean that
    // tickets exist.
    int& held = ticketsOfSession_[who.sessionId];
    if (held >= settings_.maxTickets) throw std::invalid_argument("too many matchmaker tickets");
    ++held;
    t->seq = nextSeq_++;
    byTicket_[t->id] = t;
    pool_.push_back(t);
    return t->id;
}

bool Matchmaker::Remove(const std::string& sessionId, const std::string& ticket) {
    std::lock_guard lock(mutex_);
    auto it = byTicket_.find(ticket);
    // An unknown ticket and one held by another session give the same answer, and neither changes
    // anything.
    if (it == byTicket_.end() || it->second->presence.sessionId != sessionId) return false;
    it->second->gone = true;
    // The pool entry goes first: erasing from byTicket_ invalidates `it`, which still supplies the
    // pointer here.
    pool_.remove(it->second);
    byTicket_.erase(it);
    if (--ticketsOfSession_[sessionId] <= 0) ticketsOfSession_.erase(sessionId);
    return true;
}

void Matchmaker::SessionClosed(const std::string& sessionId) {
    std::lock_guard lock(mutex_);
    // No count means no pooled tickets, so most closings can skip the walk through the pool.
    if (!ticketsOfSession_.erase(sessionId)) return;
    for (auto it = pool_.begin(); it != pool_.end();) {
        if ((*it)->presence.sessionId == sessionId) {
            (*it)->gone = true;
            byTicket_.erase((*it)->id);
            it = pool_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t Matchmaker::TicketCount() const {
    std::lock_guard lock(mutex_);
    return pool_.size();
}

// One pass over the pool, run with mutex_ held. Each active ticket in turn gathers hits into
// combos, and the first combo that settles becomes a match. Tickets taken are marked at once but
// leave pool_ at the end.
std::vector<std::vector<MatchmakerEntry>> Matchmaker::FormMatches() {
    std::vector<std::vector<MatchmakerEntry>> formed;
    // The copied pointers keep each Ticket alive while raw Ticket pointers to it sit in combos and
    // hits.
    const std::vector<std::shared_ptr<Ticket>> pool(pool_.begin(), pool_.end());
    auto take = [&](const std::vector<Ticket*>& group) {
        std::vector<MatchmakerEntry> entries;
        for (Ticket* m : group) {
            m->gone = true;
            entries.push_back({m->id, m->presence, m->properties});
            byTicket_.erase(m->id);
            if (--ticketsOfSession_[m->presence.sessionId] <= 0) ticketsOfSession_.erase(m->presence.sessionId);
        }
        formed.push_back(std::move(entries));
    };
    struct Hit {
        Ticket* ticket;
        int score;
    };
    std::vector<Hit> hits;
    for (const auto& owner : pool) {
        Ticket& t = *owner;
        if (t.gone || !t.active) continue;
        ++t.intervals;
        // With maxIntervals 3, a ticket for 2 to 4 players accepts only 4 in its first two
        // searches and takes 2 or 3 in the third. A ticket whose min equals its max gains nothing
        // by relaxing, so its first search is its last.
        const bool last = t.intervals >= settings_.maxIntervals || t.minCount == t.maxCount;
        if (last) t.active = false;

        std::vector<std::vector<Ticket*>> combos;
        // Puts a hit into the first combo with room and no clash; the combo's index, or nothing
        // when the hit is passed over.
        auto place = [&](Ticket& h) -> std::optional<size_t> {
            // A match below the other's max while it may still wait for a fuller one.
            if (t.maxCount < h.maxCount && h.intervals <= settings_.maxIntervals) return std::nullopt;
            if (h.presence.sessionId == t.presence.sessionId) return std::nullopt;
            for (size_t c = 0; c < combos.size(); ++c) {
                // A combo leaves out the searching ticket, hence +2: with maxCount 4, a combo of 2
                // takes this hit (2 + 1 + 1 = 4), a combo of 3 doesn't.
                if (static_cast<int>(combos[c].size()) + 2 > t.maxCount) continue;
                // A session may hold several tickets, but gets one seat per match.
                bool clash = std::any_of(combos[c].begin(), combos[c].end(),
                                         [&](Ticket* m) { return m->presence.sessionId == h.presence.sessionId; });
                if (clash) continue;
                combos[c].push_back(&h);
                return c;
            }
            combos.push_back({&h});
            return combos.size() - 1;
        };
        // Takes the combo with this ticket when it is full, or when this is the ticket's last
        // interval, the last hit, and the combo is enough.
        auto settle = [&](size_t at, bool lastHit) {
            // A copy, because trimming to the count multiple can still end in a refusal, and the
            // combo must then stay whole for later hits.
            std::vector<Ticket*> combo = combos[at];
            int size = static_cast<int>(combo.size()) + 1;
            if (!(size == t.maxCount || (last && size >= t.minCount && size <= t.maxCount && lastHit))) return false;
            // With maxCount 5 and countMultiple 2, a full 5 has rem 1: the ticket with the lowest
            // seq is dropped and 4 remain. With size 2 and multiple 3, rem is 2 but just one hit
            // can be dropped, so the combo is refused.
            if (int rem = size % t.countMultiple; rem != 0) {
                // Off the count multiple: the longest waiting go back to the pool, as the server does.
                std::sort(combo.begin(), combo.end(), [](Ticket* a, Ticket* b) { return a->seq < b->seq; });
                if (rem > static_cast<int>(combo.size())) return false;
                combo.erase(combo.begin(), combo.begin() + rem);
                size = static_cast<int>(combo.size()) + 1;
                if (size % t.countMultiple != 0) return false;
            }
            // Each member's own limits are tested against the final size: a ticket for exactly 2
            // blocks a match of 4. This covers t.minCount after a trim too, since the scan admits
            // no hit with a smaller minimum.
            bool fits = std::all_of(combo.begin(), combo.end(), [&](Ticket* m) {
                return m->minCount <= size && m->maxCount >= size && size % m->countMultiple == 0;
            });
            if (!fits) return false;
            combo.push_back(&t);
            take(combo);
            return true;
        };

        // Hits are taken the best first and, among equals, the longest waiting. Those with the
        // top score come first whatever follows, so they go through as the scan finds them: a
        // full match among them ends the scan early (the common case in a busy pool).
        const int top = t.query.TopScore();
        hits.clear();
        bool matched = false;
        std::optional<size_t> lastPlaced;  // the combo of the latest top hit, when it was placed
        for (const auto& other : pool) {
            Ticket& h = *other;
            // A hit's range has to lie within this ticket's: a 2 to 4 ticket can pick up a 2 to 2
            // one, but not the reverse. Only the searching ticket's query is tested against the
            // hit here.
            if (&h == &t || h.gone || h.minCount < t.minCount || h.maxCount > t.maxCount) continue;
            auto score = t.query.Score(h.properties);
            if (!score) continue;
            if (*score < top) {
                hits.push_back({&h, *score});
                continue;
            }
            lastPlaced = place(h);
            // Passed as not the last hit, since the scan can't know yet whether more follow; so
            // only a full match settles here.
            if (lastPlaced && settle(*lastPlaced, false)) {
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (hits.empty()) {
            // No lower hits exist, so the latest top hit was the last one after all. Settling
            // again with that known lets a ticket in its last interval accept a combo below its
            // maximum.
            if (lastPlaced) settle(*lastPlaced, true);
            continue;
        }
        // Stable, so equal scores keep the pool's order, which is the order of arrival. These hits
        // fill up the combos that the top hits began.
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
        for (size_t n = 0; n < hits.size(); ++n) {
            auto at = place(*hits[n].ticket);
            if (at && settle(*at, n + 1 == hits.size())) break;
        }
    }
    pool_.remove_if([](const std::shared_ptr<Ticket>& t) { return t->gone; });
    return formed;
}

// Turns one formed group into a push per entry. Process calls it after letting go of mutex_, so
// slow hooks don't hold up Add or Remove.
void Matchmaker::Announce(const std::vector<MatchmakerEntry>& entries) {
    std::optional<std::string> matchId;
    if (hooks_.matched) {
        try {
            matchId = hooks_.matched(entries);
        } catch (const std::exception& e) {
            // A hook that throws leaves matchId empty, so the players still get a token; their
            // tickets have already left the pool.
            Diag::Error("matchmaker", std::string("the matched hook failed: ") + e.what());
        }
    }
    std::string token;
    if (!matchId) {
        // Milliseconds to seconds plus 30: a clock at 1700000500 ms gives an expiry of 1700030.
        int64_t exp = hooks_.nowMillis() / 1000 + 30;
        // The dot with nothing behind it leaves the node part empty, the form of a relayed match's
        // id.
        token = SignMatchToken(Quillmoor::Platform::NewRandomUuid() + ".", exp, hooks_.tokenKey);
    }
    // Every push holds the same users; each is written once.
    std::vector<std::string> users;
    users.reserve(entries.size());
    std::string list = "[";
    for (const MatchmakerEntry& e : entries) {
        // Invalid UTF-8 in a name or property is replaced; by default dump would throw, and the
        // groups formed but not yet announced would go without their push.
        users.push_back(EntryJson(e).dump(-1, ' ', false, OJson::error_handler_t::replace));
        if (list.size() > 1) list += ',';
        list += users.back();
    }
    list += ']';
    const std::string id = matchId ? R"(,"match_id":)" + OJson(*matchId).dump(-1, ' ', false, OJson::error_handler_t::replace)
                                   : R"(,"token":)" + OJson(token).dump();
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        texts.push_back(R"({"matchmaker_matched":{"ticket":)" + OJson(entries[i].ticket).dump() + id + R"(,"users":)" + list +
                        R"(,"self":)" + users[i] + "}}");
    // Sent after all texts are built, so an error while building one reaches no player halfway.
    for (size_t i = 0; i < entries.size(); ++i) hooks_.push(entries[i].presence.sessionId, texts[i]);
}

std::vector<std::vector<MatchmakerEntry>> Matchmaker::Process() {
    // Held through the announcements, so two callers can't interleave their passes. Taken before
    // mutex_; keep that order.
    std::lock_guard once(processMutex_);
    std::vector<std::vector<MatchmakerEntry>> formed;
    {
        std::lock_guard lock(mutex_);
        formed = FormMatches();
    }
    for (const auto& entries : formed) Announce(entries);
    return formed;
}

// Needs mutex_ held. Counts the ticks that have come due and moves the schedule past them; running
// them is the caller's part.
size_t Matchmaker::DueTicks() {
    const int64_t now = hooks_.nowMillis();
    const bool fixed = hooks_.clockFixed();
    const int64_t interval = int64_t{settings_.intervalSec} * 1000;
    // The first call only sets the schedule. A switch between fixed and running clock starts it
    // afresh, since a time from one means nothing on the other.
    if (!nextTickMs_ || scheduleOnFixedClock_ != fixed) {
        nextTickMs_ = now + interval;
        scheduleOnFixedClock_ = fixed;
        return 0;
    }
    size_t due = 0;
    // A clock moved far on runs enough ticks for every wait to end, not one per interval missed.
    const size_t most = static_cast<size_t>(settings_.maxIntervals) + 1;
    // With 15 s intervals, a next tick at 15000 and now at 47000, three are due and the next is at
    // 60000.
    while (now >= *nextTickMs_ && due < most) {
        ++due;
        *nextTickMs_ += interval;
    }
    // Still behind after the cap: the remaining missed ticks are dropped. With maxIntervals 2 and
    // now at 100000 in that example, three run and the next is at 115000.
    if (now >= *nextTickMs_) nextTickMs_ = now + interval;
    return due;
}

size_t Matchmaker::RunDueTicks() {
    size_t due;
    {
        std::lock_guard lock(mutex_);
        due = DueTicks();
    }
    // Outside the lock, because Process takes mutex_ itself.
    for (size_t i = 0; i < due; ++i) Process();
    return due;
}

void Matchmaker::TickLoop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        std::chrono::milliseconds wait{1000};
        // On a fixed clock this thread runs no ticks and just looks again each second.
        if (!hooks_.clockFixed()) {
            size_t due = DueTicks();
            if (due) {
                lock.unlock();
                for (size_t i = 0; i < due; ++i) Process();
                lock.lock();
                // Goes back to the loop's test, as stop_ may have been set and more time passed
                // while the lock was free.
                continue;
            }
            // DueTicks has set nextTickMs_ by now. At least 1 ms avoids a busy loop; at most 1000
            // lets a changed clock be noticed within a second.
            wait = std::chrono::milliseconds(std::clamp<int64_t>(*nextTickMs_ - hooks_.nowMillis(), 1, 1000));
        }
        wake_.wait_for(lock, wait, [this] { return stop_; });
    }
}

}  // namespace GlimmarkServer
