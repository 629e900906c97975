/*
 * Turns a JSON room description into a live tree of scene objects and keeps a table of rooms by
 * address. The text is checked as a whole first; Build then walks the checked JSON parent first
 * and hands every component entry to the reader registered for its type. One StageBuildContext
 * travels through a build and carries the root, the sprite source, the problem list and the queued
 * reference steps, which run after the last child is made. A registered address keeps its parsed
 * document inside a scene callback, so each run of that callback builds a fresh tree and stores
 * the problems of that run in the table.
 */
#include "home_design/stage_scene/stage_scene_file.h"

#include <set>
#include <sstream>

#include "core/content/builtin_stage_scene_keys.h"
#include "home_design/home_log.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/render/svg_sprite_cache.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/app/engine.h"
#include "platform/content/content_system.h"

namespace Quillmoor::HomeDesign {

using namespace Quillmoor::Platform;
namespace fs = std::filesystem;

// The spot checks that need the whole tree (stage_scene_components.cpp).
void CheckStageSpots(SceneObject& root, StageBuildContext& ctx);

// ---- build context ----

void StageBuildContext::Problem(std::string line) {
    HomeLog::Error(line);
    _problems.push_back(std::move(line));
}

// An empty path gives null without a problem line, so an unset optional reference stays quiet.
// `from` is used only to name the referring object in the message.
SceneObject* StageBuildContext::Resolve(std::string_view path, std::string_view from) {
    if (path.empty() || !root) return nullptr;
    // The test is on the text, not on the tree: "A/../B" is refused although it would end inside
    // the scene. Only a whole ".." segment counts, so an object named "..Lamp" can still be
    // reached.
    const bool leaves = path.front() == '/' || path == ".." || path.starts_with("../") ||
                        path.find("/../") != std::string_view::npos || path.ends_with("/..");
    if (leaves) {
        Problem("Reference '" + std::string(path) + "' on '" + std::string(from) + "' leaves the scene");
        return nullptr;
    }
    SceneObject* found = root->FindChild(path);
    if (!found) Problem("Reference '" + std::string(path) + "' on '" + std::string(from) + "' is not in the scene");
    return found;
}

// An empty file name gives null quietly; the other failures give null plus one problem line, so
// readers have to cope with a null sprite. A set `files` map decides the source, and the asset
// folder is then not consulted.
std::shared_ptr<Platform::Sprite> StageBuildContext::Sprite(std::string_view file, Vector2 worldSize, Vector2 pivot,
                                                            std::string_view from) {
    if (file.empty()) return nullptr;
    if (!sprites || !renderer) {
        Problem("No sprite cache for '" + std::string(file) + "' on '" + std::string(from) + "'");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Platform::Sprite> s;
    if (files) {
        // The same name rules as on disk, then the bundle's bytes.
        const SafeJoinResult joined = SafeJoin("/bundle", file);
        // "/bundle" only gives the name check a base. The lookup uses the name as written, so a
        // bundle key has to match the spelling in the JSON. A refused name leaves `it` at end(),
        // which is why the refusal is tested before the missing case.
        auto it = joined ? files->find(std::string(file)) : files->end();
        if (!joined) error = "'" + std::string(file) + "' refused: " + joined.error;
        else if (it == files->end()) error = "missing sprite '" + std::string(file) + "'";
        else s = sprites->GetFromBytes(*renderer, file, it->second, worldSize, pixelsPerUnit, pivot, &error);
    } else {
        s = sprites->Get(*renderer, assetFolder, file, worldSize, pixelsPerUnit, pivot, &error);
    }
    if (!s) Problem("Sprite on '" + std::string(from) + "': " + error);
    return s;
}

void StageBuildContext::RunDeferred() {
    // The list is moved out before it runs, because a step may call Defer and growing the vector
    // under the loop would invalidate it. Steps added that way wait for the next call.
    auto steps = std::move(_deferred);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    _deferred.clear();
    for (auto& s : steps) s();
}

// ---- registry ----

namespace {
// The table is made on first use, so registration from another static initialiser works in
// whatever order those run. The transparent comparator lets Find look up a string_view without
// building a string.
std::map<std::string, StageSceneComponents::Reader, std::less<>>& Readers() {
    static std::map<std::string, StageSceneComponents::Reader, std::less<>> readers;
    return readers;
}
}  // namespace

// A second registration under the same type replaces the first reader.
void StageSceneComponents::Register(std::string type, Reader reader) { Readers()[std::move(type)] = std::move(reader); }

// The built-in readers are loaded only if the table is still empty at the lookup. The returned
// pointer stays valid when more types are added, since map nodes do not move.
const StageSceneComponents::Reader* StageSceneComponents::Find(std::string_view type) {
    if (Readers().empty()) RegisterBuiltins();
    auto it = Readers().find(type);
    return it == Readers().end() ? nullptr : &it->second;
}

// ---- parsing ----

namespace {

// Recursive check that stops at the first error. It covers what the builders later read without
// testing: the name, the vectors, "active", and the shape of both lists. "tag" and "layer" are
// left out because the build ignores them when their type is wrong, and the other component fields
// are left to the readers.
bool CheckObject(const StageJson& o, const std::string& at, std::string& error) {
    if (!o.is_object()) {
        error = at + ": an object must be a JSON object";
        return false;
    }
    if (!o.contains("name") || !o["name"].is_string()) {
        error = at + ": an object needs a text \"name\"";
        return false;
    }
    // The path grows with the depth, so a bad scale on Sofa under Room is reported as "/Room/Sofa:
    // ...".
    const std::string here = at + "/" + o["name"].get<std::string>();
    for (const char* key : {"position", "rotation", "scale"}) {
        if (!o.contains(key)) continue;
        const auto& v = o[key];
        if (!v.is_array() || v.size() < 2 || v.size() > 3) {
            error = here + ": \"" + key + "\" must be a list of two or three numbers";
            return false;
        }
        for (const auto& n : v)
            if (!n.is_number()) {
                error = here + ": \"" + key + "\" must be a list of two or three numbers";
                return false;
            }
    }
    if (o.contains("active") && !o["active"].is_boolean()) {
        error = here + ": \"active\" must be true or false";
        return false;
    }
    if (o.contains("components")) {
        if (!o["components"].is_array()) {
            error = here + ": \"components\" must be a list";
            return false;
        }
        for (const auto& c : o["components"])
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error = here + ": every component needs a text \"type\"";
                return false;
            }
    }
    if (o.contains("children")) {
        if (!o["children"].is_array()) {
            error = here + ": \"children\" must be a list";
            return false;
        }
        for (const auto& c : o["children"])
            if (!CheckObject(c, here, error)) return false;
    }
    return true;
}

// Relies on CheckObject having seen a list of two or three numbers. With two, z comes from the
// fallback: a scale of [2, 2] becomes {2, 2, 1}, a position of [3, 4] becomes {3, 4, 0}.
Vector3 Vec3(const StageJson& o, const char* key, Vector3 fallback) {
    if (!o.contains(key)) return fallback;
    const auto& v = o[key];
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : fallback.z};
}

// Makes one object with its components, then calls itself for the children. `path` is the parent's
// path and serves only the messages, as in "Room/Sofa".
void BuildObject(const StageJson& o, SceneObject* parent, StageBuildContext& ctx, const std::string& path,
                 SceneObject** made) {
    SceneObject& obj = SceneObject::Create(o["name"].get<std::string>(), parent);
    if (made) *made = &obj;
    if (!ctx.root) ctx.root = &obj;
    if (o.contains("tag") && o["tag"].is_string()) obj.SetTag(o["tag"].get<std::string>());
    if (o.contains("layer") && o["layer"].is_number_integer()) obj.SetLayer(o["layer"].get<int>());
    obj.SetLocalPosition(Vec3(o, "position", {0, 0, 0}));
    obj.SetLocalEulerAngles(Vec3(o, "rotation", {0, 0, 0}));
    obj.SetLocalScale(Vec3(o, "scale", {1, 1, 1}));
    const std::string here = path.empty() ? obj.name() : path + "/" + obj.name();
    if (o.contains("components")) {
        for (const auto& c : o["components"]) {
            const std::string type = c["type"].get<std::string>();
            const auto* reader = StageSceneComponents::Find(type);
            // An unknown type costs only this entry; the object, its other components and its
            // children are still built.
            if (!reader) {
                ctx.Problem("Unknown component type '" + type + "' on '" + here + "'");
                continue;
            }
            // Readers convert fields that were not checked, and the JSON library throws on a wrong
            // type. Catching here keeps the damage to one component; whatever the reader had
            // already done to the object stays.
            try {
                (*reader)(obj, c, ctx);
            } catch (const std::exception& e) {
                ctx.Problem("Component '" + type + "' on '" + here + "' has unreadable fields: " + e.what());
            }
        }
    }
    if (o.contains("children"))
        for (const auto& c : o["children"]) BuildObject(c, &obj, ctx, here, nullptr);
    // Inactive last, so the children are made under a live parent and wake when it is shown.
    if (o.contains("active") && !o["active"].get<bool>()) obj.SetActive(false);
}

}  // namespace

std::optional<StageSceneFile> StageSceneFile::Parse(std::string_view text, fs::path assetFolder, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<StageSceneFile> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The last argument turns exceptions off, so broken text comes back as a discarded value
    // instead of a throw.
    StageJson j = StageJson::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return fail("the scene file is not JSON");
    if (!j.is_object()) return fail("the scene file is not a JSON object");
    // A "format" that is not text compares unequal too, so it needs no type test of its own.
    if (!j.contains("format") || j["format"] != "stage-scene") return fail("the scene file is not a stage scene (\"format\")");
    if (!j.contains("root")) return fail("the scene file has no \"root\" object");
    std::string why;
    if (!CheckObject(j["root"], "", why)) return fail("the scene file cannot be read: " + why);
    StageSceneFile f;
    // The document becomes shared and constant only after it passed the checks. Copies of a
    // StageSceneFile share it, and Build can rely on its structure.
    f._json = std::make_shared<const StageJson>(std::move(j));
    f._assetFolder = std::move(assetFolder);
    return f;
}

std::optional<StageSceneFile> StageSceneFile::Load(const fs::path& file, std::string* error) {
    const auto text = Platform::Files::ReadText(file);
    if (!text) {
        if (error) *error = "cannot open the scene file " + file.string();
        return std::nullopt;
    }
    // The scene file's own folder becomes the asset folder, so sprite names are relative to the
    // JSON that uses them.
    return Parse(*text, file.parent_path(), error);
}

std::optional<StageSceneFile> StageSceneFile::ParseBundle(std::string_view text,
                                                         std::map<std::string, std::vector<std::uint8_t>> files,
                                                         std::string* error) {
    auto f = Parse(text, {}, error);
    // Even an empty map is stored, because a non-null pointer is what makes Sprite look in the
    // bundle instead of on disk.
    if (f) f->_files = std::make_shared<const std::map<std::string, std::vector<std::uint8_t>>>(std::move(files));
    return f;
}

// A given context has its root, folder, files and sprite cache overwritten, but keeps its
// renderer, its pixelsPerUnit and the problems gathered so far. The files pointer is borrowed from
// this object, so the context must not load sprites after the file is gone.
SceneObject& StageSceneFile::Build(SceneObject* parent, StageBuildContext* given) const {
    StageBuildContext own;
    StageBuildContext& ctx = given ? *given : own;
    ctx.root = nullptr;
    ctx.assetFolder = _assetFolder;
    ctx.files = _files.get();
    // Without a running engine the renderer stays null: the tree is still built, and each named
    // sprite becomes a problem line.
    if (!ctx.renderer)
        if (auto* e = Engine::Current()) ctx.renderer = &e->renderer();
    // The cache lives on a holder made first, so every sprite of the tree can use it.
    SceneObject* root = nullptr;
    // Indexing constant JSON requires the key to exist; Parse has made sure of "root".
    const StageJson& r = (*_json)["root"];
    // Build the root by hand to put the cache on it before its components are read.
    SceneObject& obj = SceneObject::Create(r["name"].get<std::string>(), parent);
    root = &obj;
    ctx.root = root;
    auto& cache = obj.AddComponent<SvgSpriteCache>();
    ctx.sprites = &cache;
    // The children are erased only from this copy, which is why the loop further down reads them
    // from `r`.
    StageJson shallow = r;
    shallow.erase("children");
    shallow.erase("name");
    // Root fields and components, then the children.
    if (shallow.contains("tag") && shallow["tag"].is_string()) obj.SetTag(shallow["tag"].get<std::string>());
    obj.SetLocalPosition(Vec3(shallow, "position", {0, 0, 0}));
    obj.SetLocalEulerAngles(Vec3(shallow, "rotation", {0, 0, 0}));
    obj.SetLocalScale(Vec3(shallow, "scale", {1, 1, 1}));
    if (shallow.contains("components")) {
        for (const auto& c : shallow["components"]) {
            const std::string type = c["type"].get<std::string>();
            const auto* reader = StageSceneComponents::Find(type);
            if (!reader) {
                ctx.Problem("Unknown component type '" + type + "' on '" + obj.name() + "'");
                continue;
            }
            try {
                (*reader)(obj, c, ctx);
            } catch (const std::exception& e) {
                ctx.Problem("Component '" + type + "' on '" + obj.name() + "' has unreadable fields: " + e.what());
            }
        }
    }
    if (r.contains("children"))
        for (const auto& c : r["children"]) BuildObject(c, root, ctx, root->name(), nullptr);
    // Queued references need the whole tree, and they run before the spot checks so that those
    // look at the finished result.
    ctx.RunDeferred();
    CheckStageSpots(*root, ctx);
    // Switched off only now, so components, references and checks have all worked on an active
    // root.
    if (r.contains("active") && !r["active"].get<bool>()) root->SetActive(false);
    return *root;
}

// ---- registered stages ----

namespace {
// `file` is empty for a bundle, and `problems` stays empty until the scene has been built once.
struct Registered {
    fs::path file;
    std::vector<std::string> problems;
};
std::map<std::string, Registered, std::less<>>& Stages() {
    static std::map<std::string, Registered, std::less<>> stages;
    return stages;
}
}  // namespace

fs::path StageScenes::BuiltinFile(std::string_view address) {
    // One folder name under rooms/: an address never walks elsewhere.
    if (address.find('/') != std::string_view::npos) return {};
    // "Level_1" gives rooms/Level_1/scene.json below the asset root. A refused name gives an empty
    // path, the same answer as for a slash.
    auto joined = SafeJoin(Resources::AssetRoot() / "rooms", std::string(address) + "/scene.json");
    return joined ? *joined.path : fs::path{};
}

namespace {
// Shared end of both registrations. A refused document returns before the table is touched, so an
// earlier registration of the address stays in force.
bool RegisterParsed(const std::string& address, std::optional<StageSceneFile> parsed, const fs::path& file,
                    const std::string& why, std::string* error) {
    if (!parsed) {
        HomeLog::Error("Stage scene '" + address + "' refused: " + why);
        if (error) *error = why;
        return false;
    }
    Stages()[address] = Registered{file, {}};
    // The callback outlives this call and may run many times, so it shares ownership of the
    // document. That also keeps alive the bundle bytes the context points to.
    auto doc = std::make_shared<StageSceneFile>(std::move(*parsed));
    SceneManager::RegisterScene(address, [doc, address](Scene&) {
        StageBuildContext ctx;
        doc->Build(nullptr, &ctx);
        // The entry is looked up again instead of being captured, because the table may have been
        // cleared since; the problems are then dropped.
        if (auto it = Stages().find(address); it != Stages().end()) it->second.problems = ctx.problems();
    });
    return true;
}
}  // namespace

bool StageScenes::Register(const std::string& address, const fs::path& file, std::string* error) {
    // The reason is collected locally so that it reaches the log even when the caller passes no
    // `error`.
    std::string why;
    auto parsed = StageSceneFile::Load(file, &why);
    return RegisterParsed(address, std::move(parsed), file, why, error);
}

bool StageScenes::RegisterBundle(const std::string& address, std::string_view text,
                                 std::map<std::string, std::vector<std::uint8_t>> files, std::string* error) {
    std::string why;
    auto parsed = StageSceneFile::ParseBundle(text, std::move(files), &why);
    // The empty path is stored as the file, so FileOf answers a bundle address with an empty path
    // and an unknown address with nothing.
    return RegisterParsed(address, std::move(parsed), {}, why, error);
}

void StageScenes::UseForContentScenes() {
    Content::ContentSystem::SetSceneDataHandler(
        [](const Content::ContentSceneData& data, std::string& error) -> std::optional<std::string> {
            if (!RegisterBundle(data.key, data.text, data.files, &error)) return std::nullopt;
            return data.key;
        });
}

void StageScenes::RegisterBuiltins() {
    for (auto address : Core::AssetStreaming::BuiltinStageSceneKeys::Addresses) {
        const std::string a(address);
        // No error is taken here: a room that cannot be read is logged and the loop goes on with
        // the next.
        Register(a, BuiltinFile(a));
    }
}

std::optional<fs::path> StageScenes::FileOf(std::string_view address) {
    auto it = Stages().find(address);
    if (it == Stages().end()) return std::nullopt;
    return it->second.file;
}

// An unknown address, a scene not built yet and a build without problems all give an empty list.
std::vector<std::string> StageScenes::LastProblems(std::string_view address) {
    auto it = Stages().find(address);
    return it == Stages().end() ? std::vector<std::string>{} : it->second.problems;
}

// Clears this table only; the callbacks already given to SceneManager remain and cope with a
// missing entry.
void StageScenes::ResetForTests() { Stages().clear(); }

}  // namespace Quillmoor::HomeDesign
