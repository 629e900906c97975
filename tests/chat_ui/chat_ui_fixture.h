#pragma once
// The chat screens' fixture: a headless engine, an asset folder of its own that shares the real
// fonts and art but starts without the theme records (a test writes or copies the ones it wants),
// the warnings logged meanwhile, and small builders of bare UI objects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/image_decoder.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"
#include "support/temp_dir.h"

namespace Quillmoor::ChatUiTests {

class ChatUiFixture : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        Testing::ResetAllStatics();
        realRoot_ = Platform::Resources::AssetRoot();
        HeadlessFixture::SetUp();
        namespace fs = std::filesystem;
        fs::create_directory_symlink(realRoot_ / "fonts", root_ / "fonts");
        fs::create_directory_symlink(realRoot_ / "art", root_ / "art");
        fs::create_directories(root_ / "records" / "Ui" / "Theme");
        Platform::Resources::SetAssetRoot(root_.Path());
        Platform::Diag::SetSink([this](Platform::Diag::Level level, std::string_view, std::string_view message) {
            if (level == Platform::Diag::Level::Warning) warnings_.emplace_back(message);
        });
    }

    void TearDown() override {
        Platform::Diag::SetSink(nullptr);
        Platform::UI::UiScreen::SetSizeProvider(nullptr);
        HeadlessFixture::TearDown();
        Testing::ResetAllStatics();
    }

    void WriteRecord(const std::string& recordPath, const std::string& text) {
        std::ofstream(root_.Path() / "records" / (recordPath + ".json")) << text;
    }
    // The theme records the game ships.
    void UseShippedRecord(const std::string& recordPath) {
        std::filesystem::copy_file(realRoot_ / "records" / (recordPath + ".json"),
                                   root_.Path() / "records" / (recordPath + ".json"));
    }

    int WarningsContaining(const std::string& part) const {
        int n = 0;
        for (const auto& w : warnings_)
            if (w.find(part) != std::string::npos) ++n;
        return n;
    }

    // A bare object with a rectangle, under `parent` when given.
    Platform::SceneObject& Ui(const std::string& name, Platform::SceneObject* parent = nullptr) {
        Platform::SceneObject& o = parent ? parent->CreateChild(name) : MakeObject(name);
        Platform::UI::EnsureRectTransform(o);
        return o;
    }
    static Platform::UI::RectTransform& Rect(Platform::SceneObject& o) { return Platform::UI::EnsureRectTransform(o); }

    // A root canvas of the given size (no frame runs before the test reads it).
    Platform::SceneObject& CanvasOf(Platform::Vector2 size) {
        Platform::SceneObject& o = Ui("Canvas");
        o.AddComponent<Platform::UI::Canvas>();
        auto& rt = Rect(o);
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt.SetSizeDelta(size);
        return o;
    }

    std::vector<std::string> warnings_;
    // The game's own asset folder (its parent holds docs/).
    const std::filesystem::path& RealAssetRoot() const { return realRoot_; }

    // The screen's frame against its picture in docs/, RGB only, so a layout change shows as a
    // picture; GLIMMARK_UPDATE_DOCS=1 writes the picture first.
    void ExpectFrameIsDocPicture(const std::string& name) {
        const Platform::Image frame = host().CaptureFrame();
        ASSERT_FALSE(frame.empty());
        const auto picture = RealAssetRoot().parent_path() / "docs" / name;
        if (std::getenv("GLIMMARK_UPDATE_DOCS")) {
            ASSERT_TRUE(frame.SavePng(picture.string()));
        }
        auto expected = Platform::LoadImageFile(picture.string());
        ASSERT_TRUE(expected.has_value()) << picture;
        ASSERT_EQ(expected->width(), frame.width());
        ASSERT_EQ(expected->height(), frame.height());
        int differing = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const Platform::Color a = frame.GetPixel(x, y), b = expected->GetPixel(x, y);
                differing += a.R8() != b.R8() || a.G8() != b.G8() || a.B8() != b.B8();
            }
        EXPECT_EQ(differing, 0) << name;
    }

private:
    TestSupport::TempDir root_{"chat-ui"};
    std::filesystem::path realRoot_;
};

}  // namespace Quillmoor::ChatUiTests
