#pragma once
// A board view that shows nothing: every animation completes at once. Headless runs and
// levels played without a presentation use it; drawing, where there is any, reads the board.

#include "match3/views/i_board_view.h"

namespace Quillmoor::Match3::View {

class NullBoardView : public IBoardView {
public:
    bool HasTutorial() const override { return false; }
    const BoardViewData& GetBlockViewData() const override { return _data; }
    void SetViewData(const BoardViewData& data, Core::Modules::Audio::AudioPlayer*) override { _data = data; }
    void SetBoardData(const BoardData&) override {}
    void Dispose() override {}
    void CreateCellView(Cells::Cell&) override {}
    void CreateView(Cells::Modules::BaseModule&, Cells::Point) override {}
    void ShowNextTutorial() override {}
    void Hide() override {}
    void Show(Completion onShown) override {
        if (onShown) onShown();
    }
    void PlayEffect(Cells::Point, const std::string&, Completion onComplete) override {
        if (onComplete) onComplete();
    }
    void PlayCollectCounter() override {}
    void PlayBucketBlockEffect(Cells::Point, Cells::Point, const BlockType&, Completion onComplete) override {
        if (onComplete) onComplete();
    }
    void PlayFlowerBlockEffect(Cells::Point, Cells::Point, const BlockType&, Completion onComplete) override {
        if (onComplete) onComplete();
    }
    bool IsValidSwap(Cells::Point, Direction) override { return true; }
    void Reshuffle() override {}
    void PlayFingerBoosterEffect() override {}
    void ReleaseFingerBoosterEffect() override {}

private:
    BoardViewData _data;
};

}  // namespace Quillmoor::Match3::View
