// Stage scene files and stage records: what they build, and what bad input makes inert.

#include "home_design/stage_scene/stage_scene_file.h"

#include <fstream>

#include "home_design/debug/home_stage_debug.h"
#include "home_design/luxury/luxury_view.h"
#include "home_design/stage_records.h"
#include "home_fixture.h"
#include "platform/render/svg_sprite_cache.h"
#include "platform/resources/resources.h"
#include "profile/json_codec.h"
#include "support/temp_dir.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::Platform;

namespace {

// Gives each test a temporary folder with one good and one bad sprite, and a way to turn a JSON
// root into a loaded scene. Sprite names in the tests are relative to that folder.
class SceneFileTest : public Testing::HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(dir.Path() / "box.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#E8505B"/></svg>)";
        // This file exists but holds no SVG, which separates a sprite that does not rasterise from
        // one that is missing.
        std::ofstream(dir.Path() / "bad.svg") << "not an svg";
    }
    void TearDown() override {
        // Static state is reset while the engine of the base fixture still stands.
        Quillmoor::Testing::ResetAllStatics();
        HomeFixture::TearDown();
    }
    // Writes the file and loads it as the scene "Room"; gives the build's problems.
    std::vector<std::string> LoadRoom(const std::string& rootJson) {
        // Every call overwrites the same file and wraps the given root in a valid header, so a
        // test has just the root to write.
        std::ofstream(dir.Path() / "scene.json")
            << R"({"format": "stage-scene", "version": 1, "root": )" << rootJson << "}";
        std::string error;
        // A GoogleTest ASSERT cannot be used in a function that returns a value, so a failed
        // registration is reported here and the function goes on.
        EXPECT_TRUE(StageScenes::Register("Room", dir.Path() / "scene.json", &error)) << error;
        scenes().LoadScene("Room");
        // The problems are read after one frame, when the scene has been loaded and built.
        Step();
        return StageScenes::LastProblems("Room");
    }
    // Matches part of a line, so tests fix the telling words and leave the rest of the message
    // free.
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    TestSupport::TempDir dir;
};

// One variant of a spot. The index goes into both the name and ItemData: 2 gives an object M2 with
// Index 2. The order in which a test joins these models is thus the order of their indexes.
std::string ModelJson(int index, const std::string& sprite = "box.svg") {
    return R"({"name": "M)" + std::to_string(index) +
           R"(", "components": [{"type": "SpriteRenderer", "sprite": ")" + sprite +
           R"(", "size": [1, 1]}, {"type": "BoxCollider", "size": [1, 1, 0.5]}, {"type": "ClickableObject"},
              {"type": "ItemData", "Index": )" +
           std::to_string(index) + R"(}, {"type": "Item"}]})";
}
// The object name and Info are separate, so two objects can claim the same spot name. The models
// are a comma-separated list that goes inside the children brackets. The extra text is pasted into
// ActionSetData right after the price, so it has to start with a comma, as in , "LuxCamera":
// "Cameras/Lux". Nothing is escaped.
std::string SpotJson(const std::string& name, const std::string& info, const std::string& models,
                     const std::string& extra = "") {
    return R"({"name": ")" + name +
           R"(", "position": [1, 2, 3], "components": [{"type": "ActionSetData", "Info": ")" + info +
           R"(", "DecorType": "GameObjChanger", "GroupNo": 2, "Icon": "Sofa", "Price": 120)" + extra +
           R"(}, {"type": "ActionSet"}, {"type": "GameObjChanger"}], "children": [)" + models + "]}";
}

TEST_F(SceneFileTest, ARoomIsBuiltWithItsComponentsReferencesAndSprites) {
    // The camera reference is a path below the root, so it leaves out the root's own name, Stage.
    auto problems = LoadRoom(R"({"name": "Stage", "children": [
        {"name": "Cameras", "children": [{"name": "Lux", "components": [{"type": "Camera"}, {"type": "LuxCamera"}]}]},
        )" + SpotJson("Sofa", "Sofa", ModelJson(1) + "," + ModelJson(2), R"(, "LuxCamera": "Cameras/Lux")") +
                             "]}");
    // GoogleTest evaluates the streamed message when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    SceneObject* spot = SceneObject::Find("Stage/Sofa");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->position(), Vector3(1, 2, 3));
    auto* data = spot->GetComponent<ActionSetData>();
    EXPECT_EQ(data->Price, 120);
    EXPECT_EQ(data->GroupNo, 2);
    EXPECT_EQ(data->Icon, DecorSetIcon::Sofa);
    // The JSON gives no list of items; the two entries come from the two model children.
    EXPECT_EQ(data->ItemsData.size(), 2u);
    ASSERT_TRUE(data->LuxCamera);
    EXPECT_EQ(data->LuxCamera->sceneObject().name(), "Lux");
    auto* sprite = spot->GetChild(0).GetComponent<SpriteRenderer>()->sprite.get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture()->width(), 100) << "rasterised at the drawn size, 100 pixels a unit";
    // The same file at the same size is rasterised once, and the cache goes with the scene.
    EXPECT_EQ(spot->GetChild(1).GetComponent<SpriteRenderer>()->sprite.get(), sprite);
    EXPECT_EQ(SceneObject::FindObjectOfType<SvgSpriteCache>()->count(), 1u);
}

TEST_F(SceneFileTest, BadPartsAreInertWithAClearLine) {
    // Each child carries one flaw of its own. Lost names a file that does not exist, Broken one
    // that is no SVG, and Escape and Absolute are refused for their paths. Shuffled lists variant
    // 2 before 1, Wander refers to a camera outside the scene, and First and Second share the spot
    // name Twin.
    auto problems =
        LoadRoom(R"({"name": "Stage", "children": [
        {"name": "Odd", "components": [{"type": "Teleporter"}, {"type": "BoxCollider"}]},
        {"name": "Lost", "components": [{"type": "SpriteRenderer", "sprite": "nowhere.svg"}]},
        {"name": "Broken", "components": [{"type": "SpriteRenderer", "sprite": "bad.svg"}]},
        {"name": "Escape", "components": [{"type": "SpriteRenderer", "sprite": "../outside.svg"}]},
        {"name": "Absolute", "components": [{"type": "SpriteRenderer", "sprite": "/etc/passwd"}]},
        )" + SpotJson("Shuffled", "Shuffled", ModelJson(2) + "," + ModelJson(1)) +
                 "," + SpotJson("Wander", "Wander", ModelJson(1), R"(, "LuxCamera": "../Other/Cam")") + "," +
                 SpotJson("First", "Twin", ModelJson(1)) + "," + SpotJson("Second", "Twin", ModelJson(1)) +
                 "]}");
    EXPECT_TRUE(Has(problems, "Unknown component type 'Teleporter' on 'Stage/Odd'"));
    // The collider comes after the unknown type in the list, so the builder has to go on past the
    // bad component.
    EXPECT_NE(SceneObject::Find("Stage/Odd")->GetComponent<BoxCollider>(), nullptr)
        << "the rest of the object is built";
    EXPECT_TRUE(Has(problems, "missing sprite 'nowhere.svg'"));
    EXPECT_TRUE(Has(problems, "'bad.svg' does not rasterise"));
    EXPECT_TRUE(Has(problems, "'../outside.svg' refused"));
    EXPECT_TRUE(Has(problems, "'/etc/passwd' refused"));
    // The renderer itself is still built; what it lacks is the sprite.
    for (const char* name : {"Lost", "Broken", "Escape", "Absolute"})
        EXPECT_EQ(SceneObject::Find(std::string("Stage/") + name)->GetComponent<SpriteRenderer>()->sprite,
                  nullptr)
            << name;
    EXPECT_TRUE(Has(problems, "Variant models of 'Stage/Shuffled' are out of index order"));
    EXPECT_TRUE(Has(problems, "Reference '../Other/Cam' on 'Stage/Wander' leaves the scene"));
    // The spot that comes first in the file keeps the name, and the later one is reported and made
    // inert.
    EXPECT_TRUE(Has(problems, "Duplicate spot name 'Twin' on 'Stage/Second'"));

    // The refused spots stay inert; the good ones work.
    Step();
    // Init is called on the refused spots as well, so the checks below show that it does not bring
    // them to life.
    for (auto* set : SceneObject::FindObjectsOfType<ActionSet>(true)) set->Init();
    auto* shuffled = SceneObject::Find("Stage/Shuffled")->GetComponent<ActionSet>();
    auto* first = SceneObject::Find("Stage/First")->GetComponent<ActionSet>();
    auto* second = SceneObject::Find("Stage/Second")->GetComponent<ActionSet>();
    EXPECT_TRUE(shuffled->IsInert());
    EXPECT_TRUE(second->IsInert());
    EXPECT_FALSE(first->IsInert());
    // A bad camera reference costs the spot just that reference, unlike a wrong variant order or a
    // duplicate name, which switch the whole spot off.
    EXPECT_FALSE(SceneObject::Find("Stage/Wander")->GetComponent<ActionSet>()->IsInert());
}

// Unlike a bad part, which leaves the rest of the room standing, an error in the structure makes
// Parse give nothing at all and report one reason.
TEST_F(SceneFileTest, AnUnreadableStructureIsRefusedWhole) {
    const struct {
        const char* text;
        // A piece of the expected error. The row with a nameless component also expects the path
        // /A/B, so the message has to say where the error is. No text here has a version, and
        // those with a format still get the message for their own flaw.
        const char* why;
    } cases[] = {
        {"{not json", "not JSON"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"root": {"name": "A"}})", "not a stage scene"},
        {R"({"format": "stage-scene"})", "no \"root\""},
        {R"({"format": "stage-scene", "root": {"name": 5}})", "needs a text \"name\""},
        {R"({"format": "stage-scene", "root": {"name": "A", "children": {"name": "B"}}})",
         "\"children\" must be a list"},
        {R"({"format": "stage-scene", "root": {"name": "A", "children": [{"name": "B", "components": [{"Info": 1}]}]}})",
         "/A/B: every component needs a text \"type\""},
        {R"({"format": "stage-scene", "root": {"name": "A", "position": [1, "x"]}})", "\"position\" must be"},
        {R"({"format": "stage-scene", "root": {"name": "A", "active": "yes"}})", "\"active\" must be"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(StageSceneFile::Parse(c.text, dir.Path(), &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    // Index 5 is the row whose children are an object and not a list, so a row inserted above it
    // would change what is tested. Its root has a valid name, which means a builder could have
    // started on it before the error came up.
    std::ofstream(dir.Path() / "broken.json") << cases[5].text;
    std::string error;
    EXPECT_FALSE(StageScenes::Register("Broken", dir.Path() / "broken.json", &error));
    EXPECT_FALSE(scenes().HasScene("Broken")) << "no half-built scene";
    // A file that does not exist is reported through the result, like a bad one, and not by an
    // exception.
    EXPECT_FALSE(StageScenes::Register("Missing", dir.Path() / "none.json", &error));
}

TEST_F(SceneFileTest, BothRoomsAndTheirRecordsMeetTheirRules) {
    for (const char* address : {"Level_1", "Level_2"}) {
        std::string error;
        auto file = StageSceneFile::Load(StageScenes::BuiltinFile(address), &error);
        ASSERT_TRUE(file) << error;
    }
    auto stages = StageRecords::All();
    // Stops the test here, because the first two records are read by index below.
    ASSERT_GE(stages.size(), 2u);
    EXPECT_EQ(stages[0].Title, std::optional<std::string>("Stage_1"));
    // The first record has to be the stage that the game data names as its start, so reordering or
    // renaming the records means changing both.
    EXPECT_EQ(stages[0].Title, Profile::GameData::Load().StartingStage);
    EXPECT_EQ(stages[1].Title, std::optional<std::string>("Stage_2"));
    EXPECT_EQ(stages[0].Address, std::optional<std::string>("Level_1"));
    EXPECT_EQ(stages[1].Address, std::optional<std::string>("Level_2"));
    EXPECT_GT(stages[1].StageIndex, stages[0].StageIndex);
    EXPECT_NE(stages[1].ChapterIndex, stages[0].ChapterIndex);
    for (const auto& s : stages) {
        ASSERT_TRUE(s.StageProgressPrizeDatas);
        EXPECT_GE(s.StageProgressPrizeDatas->size(), 2u);
        bool energy = false;
        for (const auto& p : *s.StageProgressPrizeDatas) {
            std::string why;
            auto earnings = StageRecords::Earnings(p, &why);
            ASSERT_TRUE(earnings) << why;
            // One energy earning among all the prizes of a stage is enough; the flag is gathered
            // over both loops.
            for (auto& e : *earnings) energy |= e.CurrencyToGet == Economy::CurrencyName::Energy;
        }
        EXPECT_TRUE(energy) << *s.Title;
        // Pointers avoid copying the fields, and the braced list works because all four have the
        // same type.
        for (auto* field : {&s.ShowTitle, &s.Description, &s.StagePhoto, &s.BluePrintImage})
            EXPECT_TRUE(*field);
        ASSERT_TRUE(s.ActionsDataList);
    }
}

TEST_F(SceneFileTest, EachRoomHasEightSpotsOfAllFourKindsInThreeGroups) {
    for (const char* address : {"Level_1", "Level_2"}) {
        ASSERT_TRUE(StageScenes::Register(address, StageScenes::BuiltinFile(address)));
        // Level_2 is loaded after Level_1 in the same test. The exact count of 13 effect templates
        // has to hold in both passes, so the first room's templates must be gone by the second.
        scenes().LoadScene(address);
        Step();
        EXPECT_TRUE(StageScenes::LastProblems(address).empty()) << StageScenes::LastProblems(address).front();
        auto sets = SceneObject::FindObjectsOfType<ActionSet>(true);
        EXPECT_GE(sets.size(), 8u) << address;
        // Sets drop repeats: many spots may share a group, yet each group counts once.
        std::set<DecorType> kinds;
        std::set<int> groups;
        std::set<std::string> names;
        for (auto* set : sets) {
            auto* d = set->Data();
            kinds.insert(d->DecorType);
            groups.insert(d->GroupNo);
            names.insert(d->Info);
            EXPECT_EQ(set->GetComponent<DecorChanger>() != nullptr, true);
            int variants = 0, placeholders = 0;
            for (std::size_t i = 0; i < set->sceneObject().childCount(); ++i) {
                auto* item = set->sceneObject().GetChild(i).GetComponent<ItemData>();
                // A child without ItemData is no variant but a placeholder.
                if (!item) {
                    ++placeholders;
                    continue;
                }
                EXPECT_NE(item->Thumbnail, nullptr) << d->Info;
                // The comparison adds 1 or 0, so an index outside 1 to 3 adds nothing. Children
                // with the indexes 1, 2 and 3 give the expected count of 3.
                variants += item->Index >= 1 && item->Index <= 3;
            }
            EXPECT_EQ(variants, 3) << d->Info;
            // Compares two truth values, so it works both ways: a SceneCleaner must have no
            // placeholder, and every other kind must have at least one.
            EXPECT_EQ(placeholders > 0, d->DecorType != DecorType::SceneCleaner) << d->Info;
            EXPECT_GE(d->XScreenPosition, 0);
            EXPECT_LE(d->XScreenPosition, 100);
        }
        EXPECT_EQ(kinds.size(), 4u) << address;
        EXPECT_GE(groups.size(), 3u) << address;
        if (std::string(address) == "Level_1") {
            // The names are the Info texts of the spots and not the names of their objects. They
            // are required in the first room and not in the second.
            for (const char* tutorial : {"Sofa", "Wall", "SingleSofa"}) EXPECT_TRUE(names.count(tutorial)) << tutorial;
        }
        // Thirteen effect templates: every type but the cleaner's, which comes with the home hub.
        EXPECT_EQ(SceneObject::FindObjectsOfType<VfxParticle>(true).size(), 13u);
    }
}

TEST_F(SceneFileTest, BadStageRecordsAndEarningsAreRefusedWithTheReason) {
    const auto records = dir.Path() / "assets/records/HomeLevelData";
    std::filesystem::create_directories(records);
    std::ofstream(records / "Good.json") << R"({"Title": "Good", "StageIndex": 2})";
    // Valid JSON with a text where a number belongs, while the next file is not even complete
    // JSON. They fail at different stages of reading.
    std::ofstream(records / "Bad.json") << R"({"Title": "Bad", "StageIndex": "two"})";
    std::ofstream(records / "Broken.json") << "{";
    Resources::SetAssetRoot(dir.Path() / "assets");
    auto all = StageRecords::All();
    // The asset root is global. It is put back before the first ASSERT, which could leave the test
    // early with the temporary folder still in place.
    Resources::ResetForTests();
    // Three files give one record: a refused file does not stop the others from being read.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].Title, std::optional<std::string>("Good"));
    // The log names the record by its resource path, without the file extension.
    EXPECT_TRUE(Logged("Stage record 'HomeLevelData/Bad' refused"));

    // In order: an object where a list belongs, a missing amount, a negative amount, a number that
    // stands for no currency, and a currency given as text.
    const struct {
        const char* json;
        const char* why;
    } cases[] = {{R"({"CurrencyToGet": 0})", "expected"},
                 {R"([{"CurrencyToGet": 0}])", "needs an AmountToGet"},
                 {R"([{"CurrencyToGet": 0, "AmountToGet": -5}])", "Earnings[0].AmountToGet"},
                 {R"([{"CurrencyToGet": 99, "AmountToGet": 5}])", "names no currency"},
                 {R"([{"CurrencyToGet": "Coin", "AmountToGet": 5}])", "Earnings[0].CurrencyToGet"}};
    for (const auto& c : cases) {
        // Earnings read as the prize record's JSON form; what that form refuses never reaches a prize.
        Profile::StageProgressPrizeData prize;
        std::string why;
        try {
            // A value can be refused at two levels. The codec throws when the JSON has the wrong
            // form; what it accepts has to be refused by Earnings, which gives its reason through
            // the pointer.
            Profile::JsonCodec::RecordFromJson(nlohmann::ordered_json{{"Earnings", nlohmann::ordered_json::parse(c.json)}}, prize);
            EXPECT_FALSE(StageRecords::Earnings(prize, &why)) << c.json;
        } catch (const Profile::JsonCodec::JsonFormatError& e) {
            // Either way the reason ends up in one string, so a single check serves both. If
            // neither level gave a reason, the string would stay empty and the check would fail.
            why = e.what();
        }
        EXPECT_NE(why.find(c.why), std::string::npos) << c.json << ": " << why;
    }
}

TEST(DevProfileTest, ParsesItsListAndRefusesBadEntries) {
    auto p = DevProfile::Parse("level=12,coins=5000,gems=3,coupons=0");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->level, 12);
    EXPECT_EQ(p->coins, 5000);
    EXPECT_EQ(p->gems, 3);
    // Zero is accepted as a value, while a negative number is refused below.
    EXPECT_EQ(p->coupons, 0);
    // In order: an unknown key, a negative number, a key without a value, and a number followed by
    // other characters.
    for (const char* bad : {"lives=3", "coins=-1", "coins", "coins=12x"}) {
        std::string error;
        EXPECT_FALSE(DevProfile::Parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace

// ---- a downloaded room ----

#include "platform/content/content_system.h"
#include "support/reset_statics.h"

namespace {

// Builds one catalogue entry. Size and hash come from the body, so the body must be the same text
// that is written to the file. The dependencies are the keys of other entries and not file names.
nlohmann::json Entry(const std::string& key, const std::string& type, const std::string& file,
                     const std::string& body, std::vector<std::string> deps = {}) {
    return {{"key", key},
            {"type", type},
            {"file", file},
            {"size", body.size()},
            {"sha256", Content::Sha256Hex(body.data(), body.size())},
            {"labels", nlohmann::json::array()},
            {"dependencies", deps}};
}

// Takes a room the whole way from a content folder through catalogue and cache to built objects,
// and expects the same problem lines as for a room registered from a file.
TEST_F(SceneFileTest, ADownloadedRoomIsBuiltFromItsBundleWithTheSameChecks) {
    const std::string box =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#5B8DEF"/></svg>)";
    // The text after the spot closes the list of children, the root and the document, in that
    // order.
    const std::string scene =
        R"({"format": "stage-scene", "version": 1, "root": {"name": "Stage_9", "children": [
        {"name": "Ok", "components": [{"type": "SpriteRenderer", "sprite": "box.svg"}]},
        {"name": "Away", "components": [{"type": "SpriteRenderer", "sprite": "../Level_1/backdrop.svg"}]},
        {"name": "Odd", "components": [{"type": "Teleporter"}]},
        )" +
        SpotJson("Shuffled", "Shuffled", ModelJson(2) + "," + ModelJson(1)) + "]}}";
    auto root = dir.Path() / "content";
    std::filesystem::create_directories(root / "stages/Level_9");
    std::ofstream(root / "stages/Level_9/scene.json") << scene;
    std::ofstream(root / "stages/Level_9/box.svg") << box;
    // The scene names its sprite's entry as a dependency, so that the bytes of the box come with
    // the scene.
    nlohmann::json catalog = {
        {"version", 1},
        {"entries",
         {Entry("Level_9", "scene", "stages/Level_9/scene.json", scene, {"Level_9_box"}),
          Entry("Level_9_box", "bytes", "stages/Level_9/box.svg", box)}}};
    std::ofstream(root / "catalog.json") << catalog.dump();

    auto system = std::make_shared<Content::ContentSystem>(
        std::make_shared<Content::FolderContentSource>(root), dir.Path() / "cache");
    // Has to be in place before the scene is loaded, since it makes StageScenes the builder for
    // scenes that come from content.
    StageScenes::UseForContentScenes();
    auto wait = [&](const Content::ContentHandle& h) {
        // Ends after 600 frames at the latest. An operation that hangs then returns a status other
        // than success, and the ASSERT stops the test. A handle that is already done costs no
        // frame.
        for (int i = 0; i < 600 && !h.IsDone(); ++i) Step();
        return h.Status();
    };
    ASSERT_EQ(wait(system->InitializeAsync()), Content::OperationStatus::Succeeded);
    // Key, type and file are the same three values as in the catalogue entry of the scene.
    auto load =
        system->LoadSceneAsync({"Level_9", "scene", "stages/Level_9/scene.json"}, LoadSceneMode::Single);
    ASSERT_EQ(wait(load), Content::OperationStatus::Succeeded) << load.Error();
    Step();
    // The handler is static and would outlast this test, so it is taken out as soon as the scene
    // is built.
    Content::ContentSystem::SetSceneDataHandler(nullptr);

    SceneObject* ok = SceneObject::Find("Stage_9/Ok");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(ok->GetComponent<SpriteRenderer>()->sprite, nullptr) << "drawn from the bundle's bytes";
    // The path climbs out of the bundle's own folder into that of another stage, so it is refused
    // and the renderer stays without a sprite.
    EXPECT_EQ(SceneObject::Find("Stage_9/Away")->GetComponent<SpriteRenderer>()->sprite, nullptr);
    // Problems are filed under the address Level_9, while the object paths inside them start with
    // the root's name, Stage_9.
    auto problems = StageScenes::LastProblems("Level_9");
    EXPECT_TRUE(Has(problems, "'../Level_1/backdrop.svg' refused"));
    EXPECT_TRUE(Has(problems, "Unknown component type 'Teleporter'"));
    EXPECT_TRUE(Has(problems, "Variant models of 'Stage_9/Shuffled' are out of index order"));
}

}  // namespace
