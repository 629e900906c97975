/*
 * Checks the content catalogue under the asset root against the files it lists. The text is parsed
 * twice, once as plain JSON and once by ContentCatalog, and each parsed entry is then compared
 * with the bytes on disk by size and SHA-256. A label query at the end ties the catalogue to the
 * fallback key of the character cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/content/character_cache.h"
#include "platform/content/content_catalog.h"
#include "platform/content/content_system.h"
#include "platform/files/file_io.h"
#include "platform/resources/resources.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Content;

// The committed catalogue must describe the committed files (tools/content_catalog regenerates it).
TEST(ContentCatalogFilesTest, CommittedCatalogueMatchesTheFiles) {
    const auto root = Resources::AssetRoot() / "content";
    auto text = Files::ReadText(root / "catalog.json");
    ASSERT_TRUE(text) << root;
    auto raw = nlohmann::json::parse(*text);
    auto catalog = ContentCatalog::Parse(*text);
    ASSERT_TRUE(catalog);
    // The raw JSON count exposes an entry that Parse left out while still returning a catalogue;
    // the loop below would pass over it silently.
    ASSERT_EQ(catalog->Entries().size(), raw["entries"].size()) << "an entry was refused";
    for (const auto& e : catalog->Entries()) {
        auto bytes = Files::ReadBytes(root / e.file);
        ASSERT_TRUE(bytes) << e.file;
        EXPECT_EQ(static_cast<std::int64_t>(bytes->size()), e.size) << e.key << ": run tools/content_catalog";
        EXPECT_EQ(Sha256Hex(bytes->data(), bytes->size()), e.sha256)
            << e.key << ": run tools/content_catalog";
        EXPECT_TRUE(catalog->WithDependencies({&e})) << e.key;
    }
    auto characters = catalog->Match(std::vector<std::string>{"Characters"}, MergeMode::Union, "sprite");
    EXPECT_EQ(characters.size(), 12u);
    std::set<std::string> keys;
    for (auto* e : characters) keys.insert(e->key);
    EXPECT_TRUE(keys.count(std::string(Quillmoor::Core::AssetStreaming::CharacterCache::FallbackKey)));
}

}  // namespace
