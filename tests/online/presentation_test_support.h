#pragma once
// The presentation tests' fixture: every static reset, the registry configured with the default
// online level and a small look, a recording online board view and board services, and the
// online log lines captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match3/views/view_data.h"
#include "online/online_match3_level_config.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_presentation_board.h"
#include "platform/util/diag.h"
#include "support/match3/recording_views.h"
#include "support/online/recording_online_board_view.h"
#include "support/reset_statics.h"

namespace Quillmoor::Online::Testing {

// Six simple colours; the yellow one refuses swaps, and a meter of red stands before the simple red.
inline Match3::View::BoardViewData SmallLook() {
    Match3::View::BoardViewData look;
    auto add = [&](const char* id, Match3::BlockColor c, Match3::ActionType refused = Match3::NoAction) {
        auto e = std::make_shared<Match3::View::BlockViewData>();
        e->blockType = Match3::BlockType(id, c);
        e->restrictionType = refused;
        look.blockViewData.blockViewDatas.push_back(e);
    };
    using C = Match3::BlockColor;
    add("meter", C::Red);
    for (C c : {C::Red, C::Green, C::Cyan, C::Purple, C::Orange}) add("simple", c);
    add("simple", C::Yellow, Match3::ActionType::Swap);
    return look;
}

inline Match3::BlockType Simple(Match3::BlockColor c) {
    return Match3::BlockType("simple", c);
}

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) {
            logLines.emplace_back(m);
        });
        services = std::make_unique<Match3::Testing::RecordingBoardServices>();
        look = SmallLook();
        OnlineBlockTypeRegistry::Configure(config, look);
    }
    void TearDown() override {
        board.reset();
        services.reset();
        Platform::Diag::SetSink(nullptr);
        Quillmoor::Testing::ResetAllStatics();
    }

    // A plain board of that size on the recording view, the log cleared.
    OnlinePresentationBoard& Plain(std::int32_t width, std::int32_t height) {
        OnlineMatch3LevelConfig size = config;
        size.width = width;
        size.height = height;
        board = std::make_unique<OnlinePresentationBoard>();
        board->Initialize(&view, size);
        view.Calls().Clear();
        return *board;
    }
    Match3::Testing::ViewLog& Calls() { return view.Calls(); }
    bool Logged(std::string_view text) const {
        for (const auto& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    OnlineMatch3LevelConfig config;
    Match3::View::BoardViewData look;
    RecordingOnlineBoardView view;
    std::unique_ptr<Match3::Testing::RecordingBoardServices> services;
    std::unique_ptr<OnlinePresentationBoard> board;
    std::vector<std::string> logLines;
};

}  // namespace Quillmoor::Online::Testing
