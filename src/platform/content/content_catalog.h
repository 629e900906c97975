#pragma once
// ContentCatalog: what the remote content holds, read from "catalog.json" at the content source.
//   {"version": 1, "entries": [{"key": "Kelvra_Excited", "type": "sprite", "file":
//   "characters/Kelvra_Excited.svg",
//     "size": 1234, "sha256": "<64 hex>", "labels": ["Characters"], "dependencies": ["..."]}]}
// Types: "sprite" (SVG or PNG), "record" (JSON), "bytes", "scene" (a record {"scene": "<registered scene>"},
// or scene data with a "format" that a handler builds, see ContentSystem::SetSceneDataHandler).
// Content is data only. An entry is refused (left out, reported through diag) when its key is empty or
// repeated, its file is not a plain relative path (see SafeJoin), its hash is not 64 hex digits or its
// size is negative; a dependency on an unknown key makes every query that reaches it fail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Platform::Content {

struct CatalogEntry {
    std::string key;
    std::string type;
    std::string file;  // relative path at the source
    std::int64_t size = 0;
    std::string sha256;  // lower-case hex
    std::vector<std::string> labels;
    std::vector<std::string> dependencies;

    bool HasLabel(std::string_view label) const;
};

// One catalogue location: an entry reached through a key or a label.
struct ResourceLocation {
    std::string primaryKey;  // the entry's key
    std::string type;
    std::string internalId;  // the entry's file
    bool operator==(const ResourceLocation&) const = default;
};

enum class MergeMode { Union, Intersection };

class ContentCatalog {
public:
    // Nothing (with the reason in error) when the text is not a catalogue at all.
    static std::optional<ContentCatalog> Parse(std::string_view json, std::string* error = nullptr);

    const std::vector<CatalogEntry>& Entries() const { return entries_; }
    const CatalogEntry* Find(std::string_view key) const;

    // Entries a key names: the entry of that key, else every entry with that label (in catalogue order).
    std::vector<const CatalogEntry*> Match(std::string_view keyOrLabel) const;
    // The entries of several keys, merged; `type` (when not empty) keeps only entries of that type.
    std::vector<const CatalogEntry*> Match(const std::vector<std::string>& keys, MergeMode merge,
                                           std::string_view type = {}) const;
    // The entries plus everything they depend on (each once, dependencies first). Nothing when a
    // dependency is unknown.
    std::optional<std::vector<const CatalogEntry*>> WithDependencies(
        const std::vector<const CatalogEntry*>& roots, std::string* error = nullptr) const;

private:
    std::vector<CatalogEntry> entries_;
};

// A plain relative file name as the catalogue must use it (what SafeJoin accepts).
bool IsSafeRelativeFile(std::string_view file);

}  // namespace Quillmoor::Platform::Content
