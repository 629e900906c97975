#pragma once
// Scene: one loaded scene and its root objects (built by a registered C++ function, see scene_tree.h).
//   name(), handle(), isLoaded(), IsPersistent() (the scene DontDestroyOnLoad moves objects into),
//   rootCount(), GetRootObjects(), CreateObject(name) (a new root here)

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Platform {

class SceneObject;
class SceneTree;

class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    bool IsPersistent() const { return persistent_; }
    std::size_t rootCount() const { return roots_.size(); }
    std::vector<SceneObject*> GetRootObjects() const;
    SceneObject& CreateObject(std::string name);
    SceneTree& tree() const { return *tree_; }

private:
    friend class SceneTree;
    friend class SceneObject;
    Scene(SceneTree* tree, std::string name, int handle);

    SceneTree* tree_;
    std::string name_;
    int handle_;
    bool loaded_ = false;
    bool persistent_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace Quillmoor::Platform
