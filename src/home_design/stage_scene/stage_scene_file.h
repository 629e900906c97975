#pragma once
// Stage scene files: a room as data. One JSON file holds the object tree and names the SVG files
// next to it:
//   {"format": "stage-scene", "version": 1, "root": <object>}
//   object: {"name": "Sofa", "active": true, "tag": "...", "layer": 0, "position": [x, y, z],
//            "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//            "components": [{"type": "SpriteRenderer", <fields>}, ...], "children": [<object>, ...]}
// Component types are registered by name with a reader of their fields (StageSceneComponents);
// references to other objects are paths from the root object ("Cameras/Lux_Sofa") and are
// resolved once the whole tree exists; sprite files are joined onto the file's folder (SafeJoin).
//
// Checking: Parse refuses a file whose structure cannot be read (not JSON, no root object, a name
// that is not a text, children or components that are not lists, a component without a type),
// so nothing half-built ever appears. Build makes only the part concerned inert, with a log line,
// for an unknown component type, a missing or unreadable sprite, a reference that leaves the scene
// or a file name that leaves the folder, a spot whose variant models are out of index order, and a
// spot whose name repeats an earlier one (the first keeps it).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/sprite.h"
#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {
class Renderer;
class Scene;
class SceneObject;
class SvgSpriteCache;
}  // namespace Quillmoor::Platform

namespace Quillmoor::HomeDesign {

using StageJson = nlohmann::json;

// What a component reader gets while a scene file is built.
class StageBuildContext {
public:
    Platform::SceneObject* root = nullptr;
    std::filesystem::path assetFolder;
    Platform::SvgSpriteCache* sprites = nullptr;
    Platform::Renderer* renderer = nullptr;
    float pixelsPerUnit = 100;
    // A downloaded room's files by name (instead of the folder).
    const std::map<std::string, std::vector<std::uint8_t>>* files = nullptr;

    // Logs and keeps the line (tests and the developer scene read them).
    void Problem(std::string line);
    const std::vector<std::string>& problems() const { return _problems; }
    // Runs after the whole tree is built (references).
    void Defer(std::function<void()> step) { _deferred.push_back(std::move(step)); }
    // A path from the root object; nullptr (with a problem line) when missing or leaving the scene.
    Platform::SceneObject* Resolve(std::string_view path, std::string_view from);
    std::shared_ptr<Platform::Sprite> Sprite(std::string_view file, Platform::Vector2 worldSize,
                                             Platform::Vector2 pivot, std::string_view from);
    void RunDeferred();

private:
    std::vector<std::string> _problems;
    std::vector<std::function<void()>> _deferred;
};

class StageSceneComponents {
public:
    // Adds the component to the object from its fields.
    using Reader = std::function<void(Platform::SceneObject& object, const StageJson& fields, StageBuildContext& ctx)>;
    static void Register(std::string type, Reader reader);
    static const Reader* Find(std::string_view type);
    // The home game's components and the engine's (sprites, colliders, cameras, particles).
    static void RegisterBuiltins();
};

class StageSceneFile {
public:
    // Nothing, with the reason in `error`, when the structure cannot be read.
    static std::optional<StageSceneFile> Parse(std::string_view text, std::filesystem::path assetFolder,
                                               std::string* error = nullptr);
    static std::optional<StageSceneFile> Load(const std::filesystem::path& file, std::string* error = nullptr);
    // A downloaded room: the scene file and its files by name (data only).
    static std::optional<StageSceneFile> ParseBundle(std::string_view text, std::map<std::string, std::vector<std::uint8_t>> files,
                                                     std::string* error = nullptr);

    const StageJson& json() const { return *_json; }
    const std::filesystem::path& assetFolder() const { return _assetFolder; }

    // Builds the tree as a root of the scene being built (or under `parent`) with a sprite cache on
    // its root; gives the root. Problems go to `ctx` (made here when none is given).
    Platform::SceneObject& Build(Platform::SceneObject* parent = nullptr, StageBuildContext* ctx = nullptr) const;

private:
    std::shared_ptr<const StageJson> _json;
    std::filesystem::path _assetFolder;
    std::shared_ptr<const std::map<std::string, std::vector<std::uint8_t>>> _files;
};

// Stage scenes registered by address ("Level_1"): the scene of that name builds the file.
class StageScenes {
public:
    // The built-in rooms of BuiltinStageSceneKeys.
    static void RegisterBuiltins();
    // Registers (or replaces) the scene `address` built from the file; false with the reason when
    // the file cannot be read. A downloaded room uses the same call with its bundle folder.
    static bool Register(const std::string& address, const std::filesystem::path& file, std::string* error = nullptr);
    // A downloaded room (a content bundle): the same checks, its sprites from the bundle's bytes.
    static bool RegisterBundle(const std::string& address, std::string_view text,
                               std::map<std::string, std::vector<std::uint8_t>> files, std::string* error = nullptr);
    // Installs RegisterBundle as the content system's builder of scene data; the scene is named
    // after the entry's key.
    static void UseForContentScenes();
    static std::optional<std::filesystem::path> FileOf(std::string_view address);
    // The built-in file of an address ("<assets>/rooms/Level_1/scene.json"); empty for an address
    // that is not one plain folder name.
    static std::filesystem::path BuiltinFile(std::string_view address);
    // Problems of the last build of each address.
    static std::vector<std::string> LastProblems(std::string_view address);
    static void ResetForTests();
};

}  // namespace Quillmoor::HomeDesign
