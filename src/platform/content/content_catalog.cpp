/*
 * Turns catalogue text into a list of checked entries and answers queries on it. Parse drops bad
 * entries one at a time and keeps the rest in file order. The queries scan that list and return
 * pointers into it, so a result is valid only while its catalogue lives and is not assigned over.
 * Match picks entries by key or label, and WithDependencies widens such a result to what it needs.
 */
#include "platform/content/content_catalog.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/files/safe_join.h"
#include "platform/util/diag.h"

namespace Quillmoor::Platform::Content {

namespace {
constexpr std::string_view kDiag = "Content";

bool IsLowerHex64(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A missing or non-array member gives an empty list; elements that are not strings, or are empty,
// are skipped.
std::vector<std::string> Strings(const nlohmann::json& j, const char* name) {
    std::vector<std::string> out;
    auto it = j.find(name);
    if (it == j.end() || !it->is_array()) return out;
    for (auto& v : *it)
        if (v.is_string() && !v.get_ref<const std::string&>().empty()) out.push_back(v.get<std::string>());
    return out;
}
}  // namespace

bool CatalogEntry::HasLabel(std::string_view label) const {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool IsSafeRelativeFile(std::string_view file) {
    // The root is a placeholder: only the verdict on the file name is used.
    return SafeJoin("/content-root", file).Ok();
}

std::optional<ContentCatalog> ContentCatalog::Parse(std::string_view text, std::string* error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("entries") || !j["entries"].is_array()) {
        if (error) *error = "not a content catalogue";
        return std::nullopt;
    }
    ContentCatalog catalog;
    std::set<std::string> keys;
    for (auto& e : j["entries"]) {
        if (!e.is_object()) continue;
        CatalogEntry entry;
        entry.key = e.value("key", std::string());
        entry.type = e.value("type", std::string());
        entry.file = e.value("file", std::string());
        entry.sha256 = e.value("sha256", std::string());
        auto size = e.find("size");
        // A missing or fractional size becomes -1, which the size check below refuses; 0 is
        // accepted.
        entry.size = (size != e.end() && size->is_number_integer()) ? size->get<std::int64_t>() : -1;
        entry.labels = Strings(e, "labels");
        entry.dependencies = Strings(e, "dependencies");
        std::string why;
        if (entry.key.empty())
            why = "no key";
        else if (keys.count(entry.key))
            why = "repeated key";
        else if (entry.type.empty())
            why = "no type";
        else if (!IsSafeRelativeFile(entry.file))
            why = "unsafe file name";
        else if (!IsLowerHex64(entry.sha256))
            why = "bad sha256";
        else if (entry.size < 0)
            why = "bad size";
        if (!why.empty()) {
            Diag::Warn(kDiag, "catalogue entry '" + entry.key + "' refused: " + why);
            continue;
        }
        // Only accepted keys are recorded, so a good entry may follow a refused one with the same
        // key.
        keys.insert(entry.key);
        catalog.entries_.push_back(std::move(entry));
    }
    return catalog;
}

const CatalogEntry* ContentCatalog::Find(std::string_view key) const {
    for (auto& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

std::vector<const CatalogEntry*> ContentCatalog::Match(std::string_view keyOrLabel) const {
    // A key wins over a label of the same name.
    if (auto* e = Find(keyOrLabel)) return {e};
    std::vector<const CatalogEntry*> out;
    for (auto& e : entries_)
        if (e.HasLabel(keyOrLabel)) out.push_back(&e);
    return out;
}

std::vector<const CatalogEntry*> ContentCatalog::Match(const std::vector<std::string>& keys, MergeMode merge,
                                                       std::string_view type) const {
    std::vector<const CatalogEntry*> out;
    // The first key fills the list in both modes, since intersecting with an empty list would
    // leave nothing. With A giving {1, 2} and B giving {2, 3}, Union yields {1, 2, 3} and
    // Intersection {2}.
    bool first = true;
    for (auto& key : keys) {
        auto found = Match(key);
        if (merge == MergeMode::Union || first) {
            for (auto* e : found)
                if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
        } else {
            std::erase_if(out, [&](const CatalogEntry* e) {
                return std::find(found.begin(), found.end(), e) == found.end();
            });
        }
        first = false;
    }
    if (!type.empty()) std::erase_if(out, [&](const CatalogEntry* e) { return e->type != type; });
    return out;
}

std::optional<std::vector<const CatalogEntry*>> ContentCatalog::WithDependencies(
    const std::vector<const CatalogEntry*>& roots, std::string* error) const {
    std::vector<const CatalogEntry*> out;
    std::set<const CatalogEntry*> seen;
    bool ok = true;
    // Depth first, adding an entry after its dependencies: if a needs b, the order is b, a. If b
    // also needs a, the second visit to a returns at once and the order stays the same.
    std::function<void(const CatalogEntry*)> visit = [&](const CatalogEntry* e) {
        if (!ok || !seen.insert(e).second) return;  // seen first: cycles end here
        for (auto& dep : e->dependencies) {
            const CatalogEntry* d = Find(dep);
            if (!d) {
                ok = false;
                if (error) *error = "'" + e->key + "' depends on unknown '" + dep + "'";
                return;
            }
            visit(d);
        }
        out.push_back(e);
    };
    for (auto* r : roots) visit(r);
    // A partly filled list is dropped, so callers never get an incomplete set.
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace Quillmoor::Platform::Content
