/*
 * Passes each call straight on to the SceneTree that SceneTree::Require() returns at that moment,
 * and keeps no state of its own. Names, modes and indexes go through unchecked, so the tree
 * decides what happens to a bad one.
 */
#pragma once
// SceneManager: static facade over the running engine's SceneTree, for game code and components.
//   RegisterScene, LoadScene / LoadSceneAsync (by name or build index), UnloadSceneAsync, GetActiveScene,
//   SetActiveScene, GetSceneByName, sceneCount, GetSceneAt, sceneLoaded(), sceneUnloaded(),
//   activeSceneChanged()
// Every call needs a running engine (std::logic_error otherwise).

#include "platform/scene/scene_tree.h"

namespace Quillmoor::Platform {

class SceneManager {
public:
    // The other members all reach the tree through here. Nothing is cached, so a call follows
    // whichever tree Require() returns; a reference stored by the caller would not.
    static SceneTree& Tree() { return SceneTree::Require(); }

    static void RegisterScene(std::string name, SceneBuilder builder) {
        Tree().RegisterScene(std::move(name), std::move(builder));
    }
    // Hands back an operation object just as LoadSceneAsync does, so the return type does not tell
    // the two apart. Mode defaults to Single in all four load calls.
    static std::shared_ptr<AsyncOperation> LoadScene(std::string_view name,
                                                     LoadSceneMode mode = LoadSceneMode::Single) {
        return Tree().LoadScene(name, mode);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single) {
        return Tree().LoadSceneAsync(name, mode);
    }
    static std::shared_ptr<AsyncOperation> LoadScene(int buildIndex,
                                                     LoadSceneMode mode = LoadSceneMode::Single) {
        return Tree().LoadScene(buildIndex, mode);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                          LoadSceneMode mode = LoadSceneMode::Single) {
        return Tree().LoadSceneAsync(buildIndex, mode);
    }
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name) {
        return Tree().UnloadSceneAsync(name);
    }
    static Scene* GetActiveScene() { return Tree().GetActiveScene(); }
    static bool SetActiveScene(Scene& scene) { return Tree().SetActiveScene(scene); }
    static Scene* GetSceneByName(std::string_view name) { return Tree().GetSceneByName(name); }
    static std::size_t sceneCount() { return Tree().sceneCount(); }
    static Scene& GetSceneAt(std::size_t index) { return Tree().GetSceneAt(index); }
    // The three event accessors return references to the tree's own members, so handlers are added
    // to that tree and not to this class.
    static Event<Scene&, LoadSceneMode>& sceneLoaded() { return Tree().sceneLoaded; }
    static Event<Scene&>& sceneUnloaded() { return Tree().sceneUnloaded; }
    static Event<Scene*, Scene*>& activeSceneChanged() { return Tree().activeSceneChanged; }
};

}  // namespace Quillmoor::Platform
