// The built-in look against what the board and the built-in levels ask of it, a broken look
// record, missing art, and the folder's reset point.

#include "core/audio/audio_data.h"
#include "core/logging/game_log.h"
#include "match3/editor/level_selector.h"
#include "match3/level/level_loader.h"
#include "match3/views/null_board_view.h"
#include "match3/views/board_view_data_loader.h"
#include "match3/views/i_grid_click_detector.h"
#include "match3_view/effects/animation_callbacks.h"
#include "match3_view/effects/camera_shake.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/look/look_check.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Json = nlohmann::ordered_json;
using Tolme::Logging::GameLog;

// Tests here change process-wide state such as the log sink, the asset root and the level library,
// so the fixture puts these back after each test and the next one starts from the built-in assets.
class LookRecord : public BoardLookTest {
protected:
    // The sink goes first: the tests install lambdas that hold references to their own local
    // variables, and those are gone by the time TearDown runs. A log line written during the later
    // resets would otherwise reach a dead string or vector.
    void TearDown() override {
        GameLog::SetConsoleSink(nullptr);
        Platform::Resources::ResetForTests();
        Level::LevelLibrary::ResetForTests();
        BoardLookTest::TearDown();
    }
    // Returns the record by value, so a test can spoil its copy without touching what the next
    // call returns.
    static Json BuiltInRecord() { return Platform::Resources::LoadJson(kBoardViewDataPath); }
};

// The campaign walk on this look is CampaignPlay.TheAutomaticPlayerWinsEveryBuiltInLevel: the
// level player hands the board the built-in look, as the puzzle controller does.
TEST_F(LookRecord, TheBuiltInLookHoldsEveryNameTheBoardAndTheBuiltInLevelsUse) {
    const BoardViewData& look = BuiltInLook();

    auto clips = HomeDesign::DataManagement::AudioData::LoadBuiltIn();
    ASSERT_NE(clips, nullptr);
    // A clip counts as present when the catalogue has an entry for the name and the file that
    // entry points to can be located. An entry whose file is gone is reported like a missing name.
    const auto names = Drawn::CheckLookNames(look, [&](std::string_view name) {
        auto* clip = clips->Find(name);
        return clip && Platform::Resources::Locate(clip->ClipPath).has_value();
    });
    EXPECT_TRUE(names.Ok()) << names.Report();

    std::vector<std::unique_ptr<BoardData>> levels;
    std::vector<const BoardData*> all;
    for (const auto& id : Level::LevelLibrary::Ids()) {
        auto loaded = Level::LevelLibrary::Load(id);
        ASSERT_TRUE(loaded.Ok()) << id << ": " << loaded.error;
        // The raw pointer is taken before the owner is moved into levels. Moving a unique_ptr
        // leaves the board where it is, so the pointers in all stay valid as long as levels lives.
        all.push_back(loaded.level.get());
        levels.push_back(std::move(loaded.level));
    }
    // With an empty or short list the look check below would pass without proving much, so the
    // test stops here.
    ASSERT_GE(all.size(), 40u);
    const auto used = Drawn::CheckLevels(look, all);
    EXPECT_TRUE(used.Ok()) << used.Report();
    EXPECT_TRUE(Drawn::CheckAgainstBuiltIns(look).Ok());

    for (const auto& name : Drawn::ArtNames(look))
        EXPECT_TRUE(Platform::Resources::Locate(std::string(Drawn::LookSprites::kArtFolder) + name + ".svg"))
            << "art \"" << name << "\"";

    // Every template and catalogue entry builds, with its own effect and real art.
    Drawn::LookPrototypes::Register(look.layerViewData);
    for (const auto& t : look.layerViewData.templates) {
        auto& shell = Platform::Instantiate(Drawn::LookPrototypes::TemplatePrototype(t.name));
        EXPECT_EQ(shell.layer(), Drawn::kBoardRenderLayer) << t.name;
    }
    // The parent is set before the pools are created, so it is known when they fill.
    auto& parent = MakeObject("grid");
    Drawn::EffectPools::SetParent(&parent);
    Drawn::LookPrototypes::CreateEffectPools(look.layerViewData);
    for (const auto& e : look.layerViewData.effects) {
        SCOPED_TRACE(e.id);
        Drawn::Effect* effect = Drawn::EffectPools::Get(e.id);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->id, e.id);
        // With a warm-up count of 3 the pool holds 3 objects and Get hands out one of them. With 0
        // the Get above has to build the first, so the total is 1, hence the max.
        EXPECT_EQ(Drawn::EffectPools::Find(e.id)->CountAll, std::max(e.poolWarmUpCount, 1));
        for (auto* r : effect->sceneObject().GetComponentsInChildren<Platform::SpriteRenderer>(true))
            EXPECT_FALSE(Drawn::LookSprites::IsPlaceholder(r->sprite.get()));
        for (auto* p : effect->sceneObject().GetComponentsInChildren<Platform::ParticleSystem>(true))
            EXPECT_FALSE(Drawn::LookSprites::IsPlaceholder(p->sprite.get()));
    }
    // A missing name is reported by name.
    BoardViewData thinner = look;
    // Works on a copy: the first effect, "collect", and the last tile are removed, and the lookup
    // denies the clip "Switch". The report must list the three in the order effect, tile, clip.
    // The tile's expected name is read from the untouched look.
    thinner.layerViewData.effects.erase(thinner.layerViewData.effects.begin());
    thinner.layerViewData.allTiles.pop_back();
    const auto missing = Drawn::CheckLookNames(thinner, [](std::string_view n) { return n != "Switch"; });
    EXPECT_EQ(missing.missing, (std::vector<std::string>{"effect \"collect\"", "tile \"" + look.layerViewData.allTiles.back().name + "\"",
                                                         "clip \"Switch\""}));
}

// A shown level is checked against the look as it is shown; each missing name is logged once a
// run, and the reset point lets it be logged again.
TEST_F(LookRecord, AShownLevelsMissingLooksAreLoggedOnceARun) {
    BoardViewData look = BuiltInLook();
    look.blockViewData.blockViewDatas.clear();  // no piece looks at all
    const auto ids = Level::LevelLibrary::Ids();
    ASSERT_FALSE(ids.empty());
    auto loaded = Level::LevelLibrary::Load(ids.front());
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    std::vector<std::string> lines;
    GameLog::SetConsoleSink([&](GameLog::ConsoleOutput, std::string_view text) { lines.emplace_back(text); });
    // Counts the log lines that carry the report's heading, so other messages reaching the sink do
    // not disturb the numbers.
    auto reports = [&] {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("The board look lacks:") != std::string::npos; });
    };

    Drawn::ReportLevelLookProblems(look, *loaded.level);
    // Asserted because the next line reads lines.back(), which is undefined on an empty vector.
    ASSERT_EQ(reports(), 1);
    EXPECT_NE(lines.back().find("piece look \""), std::string::npos) << lines.back();
    // The same look and level again: its missing names have been logged, so the count stays at 1.
    Drawn::ReportLevelLookProblems(look, *loaded.level);
    EXPECT_EQ(reports(), 1);
    Drawn::ReportLevelLookProblems(BuiltInLook(), *loaded.level);  // nothing lacks
    EXPECT_EQ(reports(), 1);
    // Forgetting clears the record of logged names, so the next call reports them again and the
    // count goes to 2.
    Drawn::ForgetLookReport();
    Drawn::ReportLevelLookProblems(look, *loaded.level);
    EXPECT_EQ(reports(), 2);
}

TEST_F(LookRecord, AMalformedRecordFailsWithAnErrorNamingTheEntry) {
    // One way to spoil the record, with the fragments that the error text must contain. They name
    // the entry and the reason, so a message that just says the record is bad would fail.
    struct Row {
        const char* name;
        std::function<void(Json&)> spoil;
        std::vector<std::string> mentions;
    };
    // The positions refer to the built-in record: templates[2] is "BucketView", and effects 0, 1
    // and 6 are "collect", "collect-counter" and "bucket-active". Reordering that record means
    // changing these rows too.
    const Row rows[] = {
        {"missing section", [](Json& j) { j.erase("layerViewData"); }, {"missing section \"layerViewData\""}},
        {"missing list", [](Json& j) { j["layerViewData"].erase("effects"); }, {"missing section \"effects\""}},
        {"duplicate block type",
         [](Json& j) {
             // Appends a second copy of the third piece look, so the parser meets "simple-cyan"
             // twice.
             auto& looks = j["blockViewData"]["blockViewDatas"];
             looks.push_back(looks[2]);
         },
         {"\"simple-cyan\"", "duplicate block type"}},
        {"unknown template kind", [](Json& j) { j["layerViewData"]["templates"][2]["kind"] = "sparkle"; },
         {"templates[2] (\"BucketView\")", "unknown kind \"sparkle\""}},
        {"unknown effect kind", [](Json& j) { j["layerViewData"]["effects"][0]["kind"] = "fireworks"; },
         {"effects[0] (\"collect\")", "unknown kind \"fireworks\""}},
        {"wrong member type", [](Json& j) { j["layerViewData"]["effects"][1]["clearDuration"] = "slow"; },
         {"(\"collect-counter\")", "\"clearDuration\" has the wrong type"}},
        {"bad colour", [](Json& j) { j["layerViewData"]["effects"][6]["colors"][0] = "red"; },
         {"(\"bucket-active\")", "colour"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Loaded again for each row, so the damage of one row does not carry over into the next.
        Json record = BuiltInRecord();
        row.spoil(record);
        try {
            ParseBoardViewData(record);
            // Reached when parsing did not throw. ADD_FAILURE does not end the test, so the
            // remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const BoardViewDataError& e) {
            for (const auto& m : row.mentions) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
}

TEST_F(LookRecord, ABrokenLookStopsTheLevelFromStarting) {
    auto level = Level::LevelLibrary::Load("1");
    ASSERT_TRUE(level.Ok());
    // Ownership passes from the loader's unique_ptr to a shared_ptr, because both selectors below
    // are given the same level.
    auto playable = std::shared_ptr<BoardData>(level.level.release());
    TestSupport::TempDir root("board-look");
    // The path the look record is read from below the asset root. It is empty at first, which
    // gives the case without a record.
    const auto folder = root.Path() / "records" / "Match3" / "StaticAssets";
    std::filesystem::create_directories(folder);
    Platform::Resources::SetAssetRoot(root.Path());
    std::string lines;
    GameLog::SetConsoleSink([&](GameLog::ConsoleOutput, std::string_view text) { lines += std::string(text) + "\n"; });

    NullBoardView view;
    EXPECT_THROW(HandBoardLook(view, nullptr), BoardViewDataError);  // no record at all
    // The text stops after the first key. The stream is a temporary, so the file is closed and
    // complete on disk before the load below.
    std::ofstream(folder / "board-view-data.json") << "{ \"blockViewData\": ";
    try {
        LoadBoardViewData();
        ADD_FAILURE() << "loaded";
    } catch (const BoardViewDataError& e) {
        EXPECT_NE(std::string(e.what()).find("is not valid JSON"), std::string::npos) << e.what();
    }
    // The Try form turns the exception into false and logs its message.
    EXPECT_FALSE(TryHandBoardLook(view, nullptr));
    EXPECT_NE(lines.find("is not valid JSON"), std::string::npos) << lines;

    LevelSelector selector;
    selector.SetLevels({playable});
    selector.SetBoardView(&view);
    selector.Begin();
    selector.InitGame();
    // The selector gets through InitGame without throwing, but no board is created.
    EXPECT_EQ(selector.CurrentBoard(), nullptr);

    // The same level on a sound look starts.
    Platform::Resources::ResetForTests();
    LevelSelector sound;
    sound.SetLevels({playable});
    sound.SetBoardView(&view);
    sound.Begin();
    sound.InitGame();
    EXPECT_NE(sound.CurrentBoard(), nullptr);
    // Starting the level also handed the look to the view, which the failed attempts had not done.
    EXPECT_FALSE(view.GetBlockViewData().blockViewData.blockViewDatas.empty());
}

TEST_F(LookRecord, MissingArtDrawsAPlaceholderAndIsLoggedOnce) {
    std::vector<std::string> lines;
    GameLog::SetConsoleSink([&](GameLog::ConsoleOutput, std::string_view text) { lines.emplace_back(text); });
    auto piece = Drawn::LookSprites::Get("simple-red");
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(Drawn::LookSprites::IsPlaceholder(piece.get()));
    // Sprite sizes are measured in cells, so "simple-red" is 1 by 1 and "sofa_rect" below is 2 by
    // 1.
    EXPECT_EQ(piece->size(), (Platform::Vector2{1, 1}));  // one cell
    EXPECT_EQ(piece->texture()->height(), Drawn::LookSprites::CellPixels());
    EXPECT_EQ(Drawn::LookSprites::Get("sofa_rect")->size(), (Platform::Vector2{2, 1}));

    auto missing = Drawn::LookSprites::Get("no-such-art");
    auto again = Drawn::LookSprites::Get("no-such-art");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(Drawn::LookSprites::IsPlaceholder(missing.get()));
    // The placeholder is kept under the missing name, so the second request returns the same
    // object and does not log again.
    EXPECT_EQ(again, missing);
    const auto mentions = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("art/match3/no-such-art.svg") != std::string::npos;
    });
    EXPECT_EQ(mentions, 1);

    // A template drawn with missing art still shows something.
    LayerViewData look;
    EffectTemplate burst;
    burst.id = "odd";
    burst.particles.push_back(ParticleLook{});
    // A name without art reaches the particle system as a placeholder; the sprite pointer must not
    // stay null, since the check below looks at it.
    burst.particles.back().sprite = "fx-missing";
    look.effects.push_back(burst);
    Drawn::LookPrototypes::Register(look);
    auto& made = Platform::Instantiate(Drawn::LookPrototypes::EffectPrototype("odd"));
    EXPECT_TRUE(Drawn::LookSprites::IsPlaceholder(made.GetComponent<Platform::ParticleSystem>()->sprite.get()));
}

TEST_F(LookRecord, TheResetPointForgetsPoolsSpritesCamerasAndListeners) {
    // Puts something into each piece of shared state that is checked after the reset: a pool, a
    // cached sprite and its cell size, a camera and two listeners. The prototype is registered
    // first, under the name the pool is then given.
    Platform::Prototypes::Register("Test/Fx", [](Platform::SceneObject& root) { root.AddComponent<Drawn::Effect>().id = "fx"; });
    Drawn::EffectPools::Register("fx", "Test/Fx", 1);
    Drawn::LookSprites::SetCellPixels(64);
    Drawn::LookSprites::Get("box");
    MakeObject("camera").AddComponent<Drawn::CameraShake>();
    Drawn::AnimationCallbacks::EnterState().Subscribe([](auto&, auto&, auto&) {});
    IGridClickDetector::OnClick().Subscribe([](Cells::Point) {});

    // A single call has to clear all of them. State that survived would leak into whichever test
    // runs next in the same process.
    Quillmoor::Testing::ResetAllStatics();
    EXPECT_FALSE(Drawn::EffectPools::Has("fx"));
    EXPECT_EQ(Drawn::LookSprites::Count(), 0u);
    EXPECT_EQ(Drawn::LookSprites::CellPixels(), Drawn::LookSprites::kDefaultCellPixels);
    EXPECT_EQ(Drawn::CameraShake::Instance(), nullptr);
    EXPECT_TRUE(Drawn::AnimationCallbacks::EnterState().Empty());
    EXPECT_TRUE(IGridClickDetector::OnClick().Empty());
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
