// The update evaluator and the preload update prompt: when an update is due, the prompt's close
// button, one store button per allowed source, the single-button fallback, and a rebuild per raise.
#include "server/app_update/preload_update_prompt.h"

#include "server/hub_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_manager.h"

namespace {

using namespace HubTest;
using namespace Brassloft::Kettlerun::AppUpdate;
using Nakama::AppUpdate::PreloadUpdatePrompt;
using Platform::Task;

// The version is optional so that rows can tell a missing version from an empty one. Both make the
// evaluator report nothing.
ReleaseInfo Release(std::optional<std::string> version, int build = 0, bool force = false) {
    ReleaseInfo r;
    r.version = std::move(version);
    r.buildVersion = build;
    r.isForceUpdate = force;
    return r;
}

TEST(AppUpdateEvaluator, Table) {
    // The version is compared as exact text, not by order: 1.1.0 against an installed 1.2.0 is
    // due, and so is a difference in case alone. The build matters only for equal versions with
    // compare set, as with 9 against 5. Only the first release is considered, so an empty first
    // version gives no result even when a forced 9.0.0 follows.
    const struct {
        const char* name;
        std::vector<ReleaseInfo> releases;
        const char* app;
        int build;
        bool compare;
        bool due, forced;
    } rows[] = {
        {"same version", {Release("1.2.0", 9)}, "1.2.0", 5, false, false, false},
        {"same version, newer build, compared", {Release("1.2.0", 9)}, "1.2.0", 5, true, true, false},
        {"same version, same build, compared", {Release("1.2.0", 5)}, "1.2.0", 5, true, false, false},
        {"older record", {Release("1.1.0")}, "1.2.0", 5, false, true, false},
        {"forced", {Release("2.0.0", 0, true)}, "1.2.0", 5, false, true, true},
        {"case counts", {Release("1.2.0-RC")}, "1.2.0-rc", 5, false, true, false},
        {"empty first version", {Release(""), Release("9.0.0", 99, true)}, "1.2.0", 5, true, false, false},
        {"no first version", {Release(std::nullopt), Release("9.0.0")}, "1.2.0", 5, true, false, false},
        {"no releases", {}, "1.2.0", 5, true, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        UpdateData data;
        data.releases = r.releases;
        auto result = NakamaAppUpdateEvaluator::Evaluate(data, r.app, r.build, r.compare);
        ASSERT_EQ(result.has_value(), r.due);
        if (result) {
            EXPECT_EQ(result->isForceUpdate, r.forced);
            // front() is valid here because a result exists only for rows that have a release.
            EXPECT_EQ(result->latestRelease.version, r.releases.front().version);
        }
    }
    // No update data at all means no update, not an error.
    EXPECT_FALSE(NakamaAppUpdateEvaluator::Evaluate(std::nullopt, "1.0", 0, true));
}

TEST(AppUpdateEvaluator, ParseFillsListsAndRefusesWrongShapes) {
    // A null note reads as absent, and lists missing from the text come out empty, so users of the
    // data can loop without checking first.
    auto data = ParseUpdateData(R"({"releases":[{"version":"1","releaseNote":null},{"version":"0"}]})");
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->sourceUpdateUrls.empty());
    ASSERT_EQ(data->releases.size(), 2u);
    EXPECT_TRUE(data->releases[0].downloadUrls.empty());
    EXPECT_FALSE(data->releases[0].releaseNote);
    // Two kinds of failure are kept apart. Blank text or JSON that is not an object counts as no
    // data and returns an empty optional; broken JSON or a member of the wrong type throws, so
    // callers must be ready for both. 99999999999 throws because it does not fit a 32-bit int.
    for (const char* absent : {"", "  ", "null", "5", "[]", "\"text\""})
        EXPECT_FALSE(ParseUpdateData(absent)) << absent;
    for (const char* bad :
         {"{", R"({"releases":{}})", R"({"releases":[5]})", R"({"releases":[{"buildVersion":"7"}]})",
          R"({"releases":[{"buildVersion":99999999999}]})", R"({"releases":[{"downloadUrls":[{"url":1}]}]})"})
        EXPECT_THROW(ParseUpdateData(bad), std::runtime_error) << bad;
}

TEST(AppUpdateEvaluator, StoreLinksThatOpen) {
    // The scheme is matched without regard to case, but the text is not trimmed or repaired: a
    // leading space or a line break inside refuses the link.
    const struct {
        const char* url;
        bool opens;
    } rows[] = {
        {"https://store.example/app", true},
        {"HTTPS://store.example", true},
        {"bazaar://details?id=x", true},
        {"myket://details?id=x", true},
        {"http://store.example", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://x#Intent;end", false},
        {"https://", false},
        {" https://x", false},
        {"https://x\ny", false},
        {"", false},
    };
    for (const auto& r : rows) EXPECT_EQ(PreloadUpdatePrompt::IsAllowedStoreUrl(r.url), r.opens) << r.url;
}

class PromptTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // The engine is created after the hub fixture and released before it, so the prompt never
        // outlives the hub it listens to.
        host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{});
    }
    void TearDown() override {
        host.reset();
        HubFixture::TearDown();
    }
    template <typename T>
    T Await(Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
    PreloadUpdatePrompt& Prompt() {
        // Filled in when the scene is built. The builder captures this local by reference, so it
        // is valid only for the load made inside this function.
        PreloadUpdatePrompt* built = nullptr;
        host->engine().scenes().RegisterScene(
            "Preload", [&](Platform::Scene& s) { built = &PreloadUpdatePrompt::BuildInScene(s); });
        host->engine().scenes().LoadScene("Preload");
        // Runs one frame so the new prompt has started before a test looks at it.
        host->Step();
        return *built;
    }
    static std::vector<std::string> ButtonLabels(PreloadUpdatePrompt& p) {
        std::vector<std::string> out;
        auto* parent = p.storeButtonsParent.Get();
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            auto& c = parent->GetChild(i);
            // Inactive children are skipped, so the labels are those a player could see, in child
            // order.
            if (!c.activeSelf()) continue;
            out.push_back(c.GetComponentInChildren<Platform::UI::TextLabel>(true)->text());
        }
        return out;
    }
    static Platform::UI::Button* ButtonAt(PreloadUpdatePrompt& p, std::size_t n) {
        auto* parent = p.storeButtonsParent.Get();
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            auto& c = parent->GetChild(i);
            // n drops only for active children, because && stops before n-- on the others. With n
            // = 1 the first active child lowers it to 0 and the second is returned; with too few
            // the result is null.
            if (c.activeSelf() && n-- == 0) return c.GetComponentInChildren<Platform::UI::Button>(true);
        }
        return nullptr;
    }
    std::unique_ptr<Platform::HeadlessHost> host;
};

TEST_F(PromptTest, PendingUpdateShownAtOnceWithOneButtonPerAllowedSource) {
    auto& h = MakeHub();
    // The hub looks for the update record under this user, so it must equal the owner written
    // below and be set before connecting.
    h.adminUserId = "7a1d3c55-2f4e-4b8a-9c61-0d5e8f2a4b10";
    GlimmarkServer::StorageWrite w;
    w.collection = "Global";
    w.key = "update";
    w.userId = h.adminUserId;
    // In Nakama, 2 makes the record publicly readable. The player does not own it and could not
    // fetch it otherwise.
    w.permissionRead = 2;
    w.value = nlohmann::json::parse(
        R"({"releases":[{"version":"9.9.9","releaseNote":"<b>new</b> rooms","downloadUrls":[
        {"sourceName":"Bazaar","url":"bazaar://details?id=g"},
        {"sourceName":"","url":"https://store.example/g"},
        {"sourceName":"Site","url":""},
        {"sourceName":"Old","url":"http://store.example/g"}]}]})");
    // Written before the connection, so the hub finds the record when it connects and evaluates
    // it.
    server.Core().Data().WriteObjects(std::nullopt, {w});
    ASSERT_TRUE(Await(h.ConnectLocalAsync()));
    Advance(300ms);
    // The prompt does not exist yet, so it misses the hub's event and has to pick up the pending
    // update itself. ASSERT also protects the dereference further down.
    ASSERT_TRUE(h.Storage().PendingUpdate());

    auto& p = Prompt();
    ASSERT_TRUE(p.panelRoot->activeSelf()) << "enabled after the hub evaluated: shown at once";
    EXPECT_EQ(p.releaseNoteText->text(), "<b>new</b> rooms");
    // Rich text is off, so tags in the server's note appear as plain characters.
    EXPECT_FALSE(p.releaseNoteText->richText());
    EXPECT_TRUE(p.closeButton->sceneObject().activeSelf());
    // Four sources leave two buttons: the one without a name is labelled with its link, and those
    // with an empty or plain http link get none.
    EXPECT_EQ(ButtonLabels(p), (std::vector<std::string>{"Bazaar", "https://store.example/g"}));
    EXPECT_FALSE(p.singleStoreButton->sceneObject().activeSelf());
    ButtonAt(p, 1)->Press();
    EXPECT_EQ(device->OpenedUrls(), (std::vector<std::string>{"https://store.example/g"}));

    p.closeButton->Press();
    EXPECT_FALSE(p.panelRoot->activeSelf());
    EXPECT_TRUE(p.sceneObject().activeSelf()) << "closing hides only the panel";

    // A second raise rebuilds the buttons; a forced one has no close button.
    UpdateResult forced = *h.Storage().PendingUpdate();
    forced.isForceUpdate = true;
    h.Storage().OnAppUpdateRequired.Raise(forced);
    host->Step();
    EXPECT_TRUE(p.panelRoot->activeSelf());
    EXPECT_FALSE(p.closeButton->sceneObject().activeSelf());
    // Still two labels, so the old buttons were replaced and not added to.
    EXPECT_EQ(ButtonLabels(p), (std::vector<std::string>{"Bazaar", "https://store.example/g"}));

    // Disabled: no longer listening.
    p.ClosePanel();
    p.SetEnabled(false);
    h.Storage().OnAppUpdateRequired.Raise(forced);
    EXPECT_FALSE(p.panelRoot->activeSelf());
}

TEST_F(PromptTest, SingleButtonWithoutTemplate) {
    MakeHub();
    auto& p = Prompt();
    // Without a template no button per source can be made, so the prompt falls back to its single
    // button and the first source.
    p.storeLinkButtonTemplate = nullptr;
    // The label is the source's name, or a default text when the name is blank. An empty or
    // refused link keeps its label but opens nothing when pressed.
    const struct {
        std::vector<DownloadUrl> sources;
        const char* label;
        std::vector<std::string> opened;
    } rows[] = {
        {{{"https://store.example/g", "Bazaar", ""}, {"https://other", "Other", ""}},
         "Bazaar",
         {"https://store.example/g"}},
        {{{"https://store.example/g", " ", ""}}, "رفتن به استور", {"https://store.example/g"}},
        {{{"", "Site", ""}}, "Site", {}},
        {{{"javascript:alert(1)", "Bad", ""}}, "Bad", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        device->SetOpenUrlResult(true);
        // The device's list grows over the rows, so each row compares only the links added after
        // this point.
        const auto before = device->OpenedUrls().size();
        UpdateResult result;
        result.latestRelease = Release("2.0");
        result.latestRelease.downloadUrls = r.sources;
        // Called directly, without the hub's event, so each row sets up the button afresh from its
        // own sources.
        p.HandleAppUpdateRequired(result);
        ASSERT_TRUE(p.singleStoreButton->sceneObject().activeSelf());
        EXPECT_EQ(p.singleStoreButtonLabel->text(), r.label);
        p.singleStoreButton->Press();
        const auto urls = device->OpenedUrls();
        EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<long>(before), urls.end()), r.opened);
    }
}

}  // namespace
