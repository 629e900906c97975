/*
 * Holds the stage progress, game-wide settings and configuration names as plain records with their
 * starting values. Each record has a VisitFields template that passes position, name and reference
 * of its members to a visitor, and Self lets one list serve both const records being written and
 * mutable ones being read. GameState nests StageState by key, which in turn nests the action and
 * dialogue states.
 */
#pragma once
// The home game's state inside the profile, and the player's configuration choice.

#include "platform/time/date_time.h"
#include "profile/home_saved_records.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Quillmoor::Profile {

template <class T>
using Nullable = std::optional<T>;  // a stored value that may be none (nil / null)

struct StageState {
    // Two levels can be none here: the map itself and each entry in it. A fresh stage has an empty
    // map, so code must test both before it reads a state.
    Nullable<std::map<std::string, Nullable<HomeDesign::ActionSetState>>> ActionStates =
        std::map<std::string, Nullable<HomeDesign::ActionSetState>>{};
    Nullable<std::map<std::string, Nullable<HomeDesign::DlgBlockState>>> DlgBlockStates =
        std::map<std::string, Nullable<HomeDesign::DlgBlockState>>{};
    bool IsLevelCompleted = false;
    bool IsLevelOpen = false;
    Nullable<std::string> Name;
    bool IsBlueprintShown = false;
    std::int32_t Index = 0;
    bool IsLevelExpired = false;
    Nullable<std::string> LastDialogueBlockPlayed;
    bool IsChallenge = false;
    bool HasFinishedStageFlow = false;

    // The JSON form finds members by name, and the position goes to the visitor beside it. Moving
    // a number to another member would make position-keyed saves land in the wrong field, so a new
    // member takes the next free one, here 11.
    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ActionStates", s.ActionStates);
        v(1, "DlgBlockStates", s.DlgBlockStates);
        v(2, "IsLevelCompleted", s.IsLevelCompleted);
        v(3, "IsLevelOpen", s.IsLevelOpen);
        v(4, "Name", s.Name);
        v(5, "IsBlueprintShown", s.IsBlueprintShown);
        v(6, "Index", s.Index);
        v(7, "IsLevelExpired", s.IsLevelExpired);
        v(8, "LastDialogueBlockPlayed", s.LastDialogueBlockPlayed);
        v(9, "IsChallenge", s.IsChallenge);
        v(10, "HasFinishedStageFlow", s.HasFinishedStageFlow);
    }
};

struct GameState {
    bool IsInitialized = false;
    Nullable<std::string> LatestLoadedLevel = std::string();
    Nullable<std::map<std::string, Nullable<StageState>>> StageStates = std::map<std::string, Nullable<StageState>>{};
    std::int32_t LastMatch3LevelWon = 0;
    bool IsMusicOn = true;
    bool IsSfxOn = true;
    Platform::DateTime EnergyCollectStartTime;
    Platform::DateTime InfiniteEnergyEndTime;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "IsInitialized", s.IsInitialized);
        v(1, "LatestLoadedLevel", s.LatestLoadedLevel);
        v(2, "StageStates", s.StageStates);
        v(3, "LastMatch3LevelWon", s.LastMatch3LevelWon);
        v(4, "IsMusicOn", s.IsMusicOn);
        v(5, "IsSfxOn", s.IsSfxOn);
        v(6, "EnergyCollectStartTime", s.EnergyCollectStartTime);
        v(7, "InfiniteEnergyEndTime", s.InfiniteEnergyEndTime);
    }
};

struct UserConfig {
    // Text that lacks this member keeps "Default", while a strict JSON null turns it into none.
    Nullable<std::string> ShopName = std::string("Default");
    Nullable<std::string> GameDataName = std::string("Default");  // selects the game's tuning record

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "ShopName", s.ShopName);
        v(1, "GameDataName", s.GameDataName);
    }
};

}  // namespace Quillmoor::Profile
