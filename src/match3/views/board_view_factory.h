#pragma once
// Where the puzzle controller and the level selector get their drawn board view: the
// presentation installs a maker at boot that puts a "BoardView" object carrying the view under
// the given parent and answers its component (which is an IBoardView), and a preparer the puzzle
// controller hands its camera to (the board camera's shake). Without a maker they play on a view
// that shows nothing.

#include <functional>

namespace Quillmoor::Platform {
class Camera;
class Component;
class SceneObject;
}  // namespace Quillmoor::Platform

namespace Quillmoor::Match3::View {

class IBoardView;

class BoardViewFactory {
public:
    using Maker = std::function<Platform::Component*(Platform::SceneObject& parent)>;
    using CameraPreparer = std::function<void(Platform::Camera& camera)>;

    static void Install(Maker maker) { MakerRef() = std::move(maker); }
    static bool Installed() { return static_cast<bool>(MakerRef()); }
    // nullptr without a maker.
    static Platform::Component* Create(Platform::SceneObject& parent) {
        return MakerRef() ? MakerRef()(parent) : nullptr;
    }

    static void InstallCameraPreparer(CameraPreparer preparer) { PreparerRef() = std::move(preparer); }
    static void PrepareCamera(Platform::Camera& camera) {
        if (PreparerRef()) PreparerRef()(camera);
    }

private:
    static CameraPreparer& PreparerRef() {
        static CameraPreparer preparer;
        return preparer;
    }
    static Maker& MakerRef() {
        static Maker maker;
        return maker;
    }
};

}  // namespace Quillmoor::Match3::View
