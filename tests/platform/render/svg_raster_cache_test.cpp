// The on-disk cache of rasterised SVG pictures: a hit gives the very pixels a fresh raster gives
// and draws nothing; a damaged, cut, foreign or stale entry is drawn again (and rewritten), never
// shown.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/image_decoder.h"
#include "platform/render/svg_raster_cache.h"
#include "support/temp_dir.h"

using namespace Quillmoor::Platform;
using TestSupport::TempDir;

namespace {

// Builds a small SVG in memory in which only the circle's fill varies, so two results differ in a
// few bytes but have the same natural size. The circle is translucent, so alpha is part of every
// pixel comparison.
std::vector<std::uint8_t> Svg(const std::string& fill) {
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20' viewBox='0 0 40 20'>"
        "<circle cx='10' cy='10' r='9' fill='" + fill + "' fill-opacity='0.6'/><rect x='22' y='3' width='15' height='14' fill='#204080'/></svg>";
    return {text.begin(), text.end()};
}

// Reads a whole file; one that cannot be opened gives an empty vector, which then fails the
// comparison with the expected bytes.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. Truncating matters for the shortened entries: without it the old tail
// would remain and the file would keep its length.
void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The picture as the rasteriser draws it with no cache at all.
Image Fresh(const std::vector<std::uint8_t>& svg, int w, int h) {
    // Switches the cache off for one raster and puts the former folder back, so it can be called
    // in the middle of a test. It neither reads nor writes an entry, but it does add to the count
    // behind Drawn().
    const auto folder = SvgRasterCache::Folder();
    SvgRasterCache::UseFolder({});
    auto image = RasterizeSvg(svg, w, h);
    SvgRasterCache::UseFolder(folder);
    EXPECT_TRUE(image);
    return image ? std::move(*image) : Image();
}

// Points the cache at a folder of its own for one test. The destructor turns the cache off before
// the dir member is destroyed, so the cache is never left set to a folder that is gone.
struct CacheFolder {
    TempDir dir{"svg-cache"};
    CacheFolder() { SvgRasterCache::UseFolder(dir.Path() / "svg"); }
    ~CacheFolder() { SvgRasterCache::UseFolder({}); }
};

// A running total over the whole process, so tests compare it before and after a call and never
// look at its absolute value.
std::uint64_t Drawn() { return GetSvgRasterTotals().count; }

}  // namespace

TEST(SvgRasterCache, AReturningRunReadsThePixelsBackAndDrawsNothing) {
    CacheFolder cache;
    const auto svg = Svg("#e03010");
    // Zeros are passed on as they are, for both sides or for the height alone. The expected size
    // comes from the uncached raster, and each request has its own entry, which makes the three
    // files counted at the end.
    for (auto [w, h] : {std::pair{80, 40}, std::pair{0, 0}, std::pair{33, 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Image fresh = Fresh(svg, w, h);
        auto first = RasterizeSvg(svg, w, h);
        ASSERT_TRUE(first);
        EXPECT_TRUE(std::filesystem::exists(SvgRasterCache::EntryPath(svg, w, h)));
        // Taken after the uncached and the first raster, both of which draw, so only the repeated
        // call is measured.
        const auto before = Drawn();
        auto again = RasterizeSvg(svg, w, h);
        ASSERT_TRUE(again);
        EXPECT_EQ(Drawn(), before);
        EXPECT_EQ(again->width(), fresh.width());
        EXPECT_EQ(again->height(), fresh.height());
        EXPECT_EQ(again->pixels(), fresh.pixels());
    }
    // Nothing but the entries is left behind (no side files).
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.dir.Path() / "svg")) {
        EXPECT_EQ(entry.path().extension(), ".rgba") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 3);
}

TEST(SvgRasterCache, DamagedOrForeignEntriesAreDrawnAgainAndRewritten) {
    CacheFolder cache;
    const auto svg = Svg("#10c040");
    const auto other = Svg("#ff00ff");
    const Image fresh = Fresh(svg, 80, 40);
    const auto path = SvgRasterCache::EntryPath(svg, 80, 40);
    // Makes a valid entry of the same size for other art, to be put under this picture's name
    // below.
    ASSERT_TRUE(RasterizeSvg(other, 80, 40));
    const auto foreign = Bytes(SvgRasterCache::EntryPath(other, 80, 40));
    ASSERT_TRUE(RasterizeSvg(svg, 80, 40));
    const auto good = Bytes(path);
    // An entry is a 40-byte header and four bytes per pixel: 40 + 80 * 40 * 4 = 12840 bytes.
    ASSERT_EQ(good.size(), 40 + 80 * 40 * 4u);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Each case spoils one thing. Some keep the file length, so length alone cannot be the check:
    // 40 by 80 has as many pixels as 80 by 40, and the other picture's entry is intact in itself
    // and only belongs to different art.
    const std::vector<Case> cases = {
        {"a pixel flipped", [](auto& b) { b[40 + 5000] ^= 0x10; }},
        {"the last byte flipped", [](auto& b) { b.back() ^= 1; }},
        {"cut short", [](auto& b) { b.resize(b.size() - 7); }},
        {"one byte more", [](auto& b) { b.push_back(0); }},
        {"only the header", [](auto& b) { b.resize(40); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"another magic", [](auto& b) { b[0] = 'X'; }},
        {"a newer format", [](auto& b) { b[8] += 1; }},
        {"another width", [](auto& b) { b[12] = 40, b[16] = 80; }},
        {"another picture's entry", [&](auto& b) { b = foreign; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the good bytes, so damage does not add up from one to the next.
        auto bytes = good;
        c.damage(bytes);
        Write(path, bytes);
        const auto before = Drawn();
        auto image = RasterizeSvg(svg, 80, 40);
        ASSERT_TRUE(image);
        EXPECT_EQ(Drawn(), before + 1);
        EXPECT_EQ(image->width(), 80);
        EXPECT_EQ(image->pixels(), fresh.pixels());
        // Equality also means that an entry depends on the art and the size alone: writing it
        // again gives the same bytes.
        EXPECT_EQ(Bytes(path), good);  // rewritten whole
    }
}

TEST(SvgRasterCache, ChangedArtOrSizeIsNeverServedTheOldPicture) {
    CacheFolder cache;
    const auto before = Svg("#e03010");
    ASSERT_TRUE(RasterizeSvg(before, 80, 40));
    // RasterizeSvg gets the bytes and no file name, so an edit can only show through the content.
    const auto after = Svg("#1030e0");  // the same file, edited
    auto image = RasterizeSvg(after, 80, 40);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(), Fresh(after, 80, 40).pixels());
    // Makes sure that the two fills really draw differently; otherwise the check above would pass
    // for a stale picture too.
    EXPECT_NE(image->pixels(), Fresh(before, 80, 40).pixels());
    // The 80 by 40 entry of the same art is there by now and must not be used for the larger size.
    auto bigger = RasterizeSvg(before, 160, 80);
    ASSERT_TRUE(bigger);
    EXPECT_EQ(bigger->width(), 160);
    EXPECT_EQ(bigger->pixels(), Fresh(before, 160, 80).pixels());
}

TEST(SvgRasterCache, WithoutAFolderNothingIsKept) {
    SvgRasterCache::UseFolder({});
    const auto svg = Svg("#e03010");
    // With no folder set there is no place for an entry, and the path is empty.
    EXPECT_EQ(SvgRasterCache::EntryPath(svg, 80, 40), std::filesystem::path());
    const auto before = Drawn();
    ASSERT_TRUE(RasterizeSvg(svg, 80, 40));
    ASSERT_TRUE(RasterizeSvg(svg, 80, 40));
    // Both calls draw: nothing is kept in memory between them either.
    EXPECT_EQ(Drawn(), before + 2);
}

TEST(SvgRasterCache, TheBuildsEntriesAreReadAndNeverWritten) {
    const auto svg = Svg("#30a0c0");
    const Image fresh = Fresh(svg, 80, 40);
    // The build's folder, made as the game's build makes it: by a run that drew the picture.
    TempDir built{"svg-built"};
    SvgRasterCache::UseFolder(built.Path());
    ASSERT_TRUE(RasterizeSvg(svg, 80, 40));
    // EntryPath follows the folder in use, so the path is taken before CacheFolder switches to the
    // player's.
    const auto shipped = SvgRasterCache::EntryPath(svg, 80, 40);
    const auto good = Bytes(shipped);
    CacheFolder cache;
    SvgRasterCache::UseShippedFolder(built.Path());

    auto before = Drawn();
    auto image = RasterizeSvg(svg, 80, 40);
    ASSERT_TRUE(image);
    // The player's folder has no entry yet, so a result without drawing can only come from the
    // build's folder.
    EXPECT_EQ(Drawn(), before);
    EXPECT_EQ(image->pixels(), fresh.pixels());
    EXPECT_FALSE(std::filesystem::exists(SvgRasterCache::EntryPath(svg, 80, 40))) << "copied into the player's cache";

    // A damaged entry of the build's is drawn, and the drawing kept in the player's own cache.
    auto damaged = good;
    damaged[40 + 100] ^= 0x40;
    Write(shipped, damaged);
    before = Drawn();
    image = RasterizeSvg(svg, 80, 40);
    ASSERT_TRUE(image);
    EXPECT_EQ(Drawn(), before + 1);
    EXPECT_EQ(image->pixels(), fresh.pixels());
    // The player's entry has the same bytes as the build's undamaged one, so both folders share
    // one format and one way of naming.
    EXPECT_EQ(Bytes(SvgRasterCache::EntryPath(svg, 80, 40)), good);
    EXPECT_EQ(Bytes(shipped), damaged) << "the build's folder is only read";
    before = Drawn();
    ASSERT_TRUE(RasterizeSvg(svg, 80, 40));
    // The build's entry is still damaged, yet nothing is drawn: the player's entry now answers.
    EXPECT_EQ(Drawn(), before);
    // CacheFolder resets only the player's folder, so this one is cleared here, before the build's
    // folder is destroyed.
    SvgRasterCache::UseShippedFolder({});
}
