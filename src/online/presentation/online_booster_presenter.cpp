/*
 * Maps booster names through two fixed tables, one to the module type shown in a cell and one to
 * the sound and effects of an activation. The attach and remove methods change a cell's modules at
 * once, while PlayActivation runs as a chain of effect callbacks: at its longest origin effect,
 * travel to the targets, end effect, then onDone. The stages hold the view as a raw pointer, so it
 * must outlive the effects in flight. Nothing is kept between calls.
 */
#include "online/presentation/online_booster_presenter.h"

#include <memory>

namespace Quillmoor::Online {

using Match3::Cells::Modules::BlockModule;
using Match3::Cells::Modules::BoosterModule;

namespace {

struct NamedBooster {
    std::string_view name;
    Match3::Cells::Modules::BoosterType type;
};

// "jumbo" is left out because it marks a block and is no booster type; AttachBoosterVisual tests
// for it before it looks here.
constexpr NamedBooster kBoosterNames[] = {
    {"horizontal", Match3::Cells::Modules::BoosterType::Horizontal},
    {"vertical", Match3::Cells::Modules::BoosterType::Vertical},
    {"square", Match3::Cells::Modules::BoosterType::Square},
    {"cross", Match3::Cells::Modules::BoosterType::Cross},
    {"rainbow", Match3::Cells::Modules::BoosterType::Rainbow},
    {"bomb", Match3::Cells::Modules::BoosterType::Bomb},
};

char Lower(char c) {
    // Only A to Z change, whatever the locale: 'B' - 'A' + 'a' gives 'b'. Other bytes pass
    // through.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares ASCII letters without case; no copy of a name that may be long.
bool SameName(std::string_view name, std::string_view lower) {
    // Equal lengths keep lower[i] in range. Only name is folded, so the second argument has to be
    // lower-case already.
    if (name.size() != lower.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Lower(name[i]) != lower[i]) return false;
    return true;
}

// The activation look of each name: its sound, its effect and whether it travels to the targets.
struct ActivationLook {
    std::string_view name;
    const char* sound;
    // nullptr here sends PlayActivation straight to the travel stage, so such an entry needs a
    // trail.
    const char* effect;  // at the origin; the square's first stage
    const char* trail;   // nullptr: no travel stage
    const char* endEffect;
};

constexpr ActivationLook kActivations[] = {
    {"square", "StarBusterAction", "star-start", "star-trail", "star-end"},
    {"rainbow", "RainbowAction", nullptr, "trail", nullptr},
    {"horizontal", "LaiserBusterAction", "horizontal", nullptr, nullptr},
    {"vertical", "LaiserBusterAction", "vertical", nullptr, nullptr},
    {"cross", "LaiserBusterAction", "cross", nullptr, nullptr},
    {"jumbo", "JumboBlockExplotion", "jumbo", nullptr, nullptr},
    {"bomb", "JumboBlockExplotion", "chaghbombexplosion", nullptr, nullptr},
};

bool Continues(const OnlineBoosterPresenter::ContinueCheck& check) {
    return !check || check();
}

void PlayAt(IOnlineBoardView* view, Match3::Cells::Point at, const std::string& effect,
            OnlineBoosterPresenter::Completion onClear) {
    // Without a board the completion runs at once, so a chain of stages still goes on to its end.
    if (auto* board = view->Board())
        board->PlayEffect(at, effect, std::move(onClear));
    else if (onClear)
        onClear();
}

// Sends one effect to each affected cell but the origin and calls onDone after the last has
// cleared. With origin (1, 1) and affected (1, 1), (2, 1), (3, 1) the count starts at 2. A
// repeated cell is sent and counted twice.
void PlayTravel(IOnlineBoardView* view, const ActivationLook& look, Match3::Cells::Point origin,
                const std::vector<Match3::Cells::Point>& affected, OnlineBoosterPresenter::Completion onDone,
                OnlineBoosterPresenter::ContinueCheck canContinue) {
    std::vector<Match3::Cells::Point> targets;
    for (const auto& p : affected)
        if (p != origin) targets.push_back(p);
    // No callback would ever count down here, so onDone has to be called directly.
    if (targets.empty()) {
        if (onDone) onDone();
        return;
    }
    // Shared by the callbacks, which may outlive this call. It holds the full number before the
    // first effect starts, since an effect may complete at once.
    auto pending = std::make_shared<std::size_t>(targets.size());
    auto countDown = [pending, onDone] {
        if (*pending == 0) return;
        if (--*pending == 0 && onDone) onDone();
    };
    for (const auto& target : targets) {
        view->PlayTravelEffect(origin, target, look.trail,
                               [view, target, end = look.endEffect, countDown, canContinue] {
                                   // A stop leaves the count above zero, so onDone does not run at
                                   // all.
                                   if (!Continues(canContinue)) return;
                                   if (!end) {
                                       countDown();
                                       return;
                                   }
                                   PlayAt(view, target, end, [countDown, canContinue] {
                                       if (Continues(canContinue)) countDown();
                                   });
                               });
    }
}

}  // namespace

OnlineBoosterPresenter::BoosterType OnlineBoosterPresenter::ParseBoosterType(std::string_view name) {
    for (const auto& entry : kBoosterNames)
        if (SameName(name, entry.name)) return entry.type;
    return BoosterType::None;
}

bool OnlineBoosterPresenter::IsJumboName(std::string_view name) {
    return SameName(name, "jumbo");
}

void OnlineBoosterPresenter::AttachBoosterVisual(Cell* cell, std::string_view name,
                                                 Match3::View::IBoardView* boardView, bool playSound) {
    if (!cell || name.empty() || !boardView) return;
    if (IsJumboName(name)) {
        AttachJumboVisual(cell, 1);
        return;
    }
    const BoosterType type = ParseBoosterType(name);
    if (type == BoosterType::None) return;
    cell->EnforceBoosterExclusiveOccupancy();
    auto* booster = cell->GetModule<BoosterModule>();
    // An existing booster and its view are reused, so attaching again changes the type without
    // adding a second module.
    if (!booster) booster = cell->AddModule<BoosterModule>();
    if (!booster->view) boardView->CreateView(*booster, cell->position);
    // Before the block goes: a rainbow remembers the colour of the block it replaces.
    booster->SetData(type, cell->position, playSound, cell, true, true);
    // Online taps go through the input gate.
    booster->SuppressOfflinePointerRouting = true;
    // Repeated because a booster added above was not yet in the cell at the first call.
    cell->EnforceBoosterExclusiveOccupancy();
}

void OnlineBoosterPresenter::AttachJumboVisual(Cell* cell, std::int32_t count) {
    if (!cell) return;
    if (auto* block = cell->GetModule<BlockModule>()) block->ApplyJumboCount(count);
}

void OnlineBoosterPresenter::RemoveBoosterVisual(Cell* cell) {
    if (!cell) return;
    if (auto* booster = cell->GetModule<BoosterModule>()) {
        booster->Dispose();
        cell->RemoveModule<BoosterModule>();
    }
    if (auto* block = cell->GetModule<BlockModule>(); block && block->IsJumbo) block->ClearJumboFlag();
}

std::vector<OnlineBoosterPresenter::Point> OnlineBoosterPresenter::ParseAffectedCells(const Json* cells) {
    std::vector<Point> out;
    if (!cells || !cells->is_array()) return out;
    for (const Json& entry : *cells) {
        // [[1, 2], [3], [5, 6, 7]] gives (1, 2) and (5, 6). The points are not checked against a
        // board size.
        if (!entry.is_array() || entry.size() < 2) continue;
        auto x = JsonRead::AsInt(entry[0]);
        auto y = JsonRead::AsInt(entry[1]);
        if (x && y) out.emplace_back(*x, *y);
    }
    return out;
}

void OnlineBoosterPresenter::PlayActivation(IOnlineBoardView* view, std::string_view boosterName,
                                            Point origin, const std::vector<Point>& affected,
                                            Completion onDone, ContinueCheck canContinue) {
    // Without a view, or for an unknown name, onDone still runs and canContinue is not asked, so
    // the caller is not left waiting.
    if (!view) {
        if (onDone) onDone();
        return;
    }
    const ActivationLook* look = nullptr;
    for (const auto& entry : kActivations)
        if (SameName(boosterName, entry.name)) look = &entry;
    if (!look) {
        if (onDone) onDone();
        return;
    }
    view->PlayAudio(look->sound);
    if (!look->effect) {
        PlayTravel(view, *look, origin, affected, std::move(onDone), std::move(canContinue));
        return;
    }
    // One-stage looks such as "horizontal" end with the origin effect; affected is not used.
    if (!look->trail) {
        PlayAt(view, origin, look->effect,
               [onDone = std::move(onDone), canContinue = std::move(canContinue)] {
                   if (Continues(canContinue) && onDone) onDone();
               });
        return;
    }
    // Only a look with both effect and trail gets here, which is the square. The affected list is
    // copied into the callback, as the caller's may be gone by then.
    PlayAt(view, origin, look->effect,
           [view, look, origin, affected, onDone = std::move(onDone), canContinue] {
               if (Continues(canContinue)) PlayTravel(view, *look, origin, affected, onDone, canContinue);
           });
}

void OnlineBoosterPresenter::PlayCombo(IOnlineBoardView* view, std::string_view nameA, std::string_view nameB,
                                       Point origin, Completion onDone) {
    if (!view) {
        if (onDone) onDone();
        return;
    }
    view->PlayAudio("JumboBlockExplotion");
    // The order of the names does not matter, and the other booster's name has no influence.
    const bool rainbow = nameA == "rainbow" || nameB == "rainbow";
    PlayAt(view, origin, rainbow ? "trail" : "cross", std::move(onDone));
}

}  // namespace Quillmoor::Online
