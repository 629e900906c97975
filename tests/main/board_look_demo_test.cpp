// The board look's developer pages start headless and draw something on both pages.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "main/app_bootstrap.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

using namespace Quillmoor::Main;

namespace {

// Each page gets a whole run of the app, and its last frame is judged by how many different
// colours it holds, so no reference picture has to be kept.
TEST(BoardLookDemo, BothPagesDrawHeadless) {
    TestSupport::TempDir dir{"board-look"};
    for (const char* page : {"1", "2"}) {
        SCOPED_TRACE(page);
        const auto path = (dir / (std::string("board_look_") + page + ".png")).string();
        CommandLineOptions o;
        o.headless = true;
        o.frames = 40;
        o.screenshot = path;
        o.developer["--demo-board-look"] = "1";
        o.developer["--demo-page"] = page;
        ASSERT_EQ(RunApp(o), 0);
        // A run leaves process-wide state behind; page 2 has to boot from the same clean start as
        // page 1.
        Quillmoor::Testing::ResetAllStatics();
        SDL_Surface* s = IMG_Load(path.c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        std::set<std::uint32_t> colours;
        const auto* px = static_cast<const std::uint32_t*>(rgba->pixels);
        // Every 97th pixel is enough. A 720 by 1280 frame gives 9502 samples, and as 720 is no
        // multiple of 97 they shift sideways from row to row.
        for (int i = 0; i < rgba->w * rgba->h; i += 97) colours.insert(px[i]);
        EXPECT_GT(colours.size(), 20u);  // art and text, not an empty screen
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
        std::filesystem::remove(path);
    }
}

}  // namespace
