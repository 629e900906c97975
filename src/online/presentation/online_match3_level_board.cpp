/*
 * Turns a level id and the server's configuration into a board record, and that record into the
 * presentation board. EnsureBoardForLevel comes first: it loads the record or builds a plain grid,
 * hands it to the board view and clips it. SetupPresentationBoard then builds on that record, and
 * asks for the load itself when none has happened. The session reaches these steps through the
 * hand-offs filled by Attach, and its level configuration and mirror state are written here as
 * well. Reset drops both boards.
 */
#include "online/presentation/online_match3_level_board.h"

#include "match3/level/level_loader.h"
#include "match3/modules/feature_modules.h"
#include "online/online_log.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_board_framing.h"
#include "online/presentation/online_match3_gameplay_presentation.h"

namespace Quillmoor::Online {

using Match3::BoardData;
using Match3::Cells::Cell;
using Match3::Cells::Point;

namespace {
constexpr std::int32_t kDefaultSide = 8;

// A side the server sent, when it is usable; a present but unusable one is warned about.
std::optional<std::int32_t> ServerSide(const Json& config, std::string_view key) {
    if (auto side = ReadBoardSide(&config, key)) return side;
    if (const Json* raw = JsonRead::Member(config, key); raw && !raw->is_null())
        OnlineLog::Warn("Level config \"" + std::string(key) + "\" " + raw->dump() + " is out of 1.." +
                        std::to_string(Match3::Level::LevelLoader::kMaxSide) + "; it is ignored.");
    return std::nullopt;
}

// Brings a side from the session's own configuration into range: 12 stays 12, while 0 and 33 both
// become 8.
std::int32_t UsableSide(std::int32_t side) {
    return side >= 1 && side <= Match3::Level::LevelLoader::kMaxSide ? side : kDefaultSide;
}

// The mask when it is an array (warned about when it is ragged or holds other than booleans).
std::optional<Json> ReadMask(const Json& config) {
    const Json* raw = JsonRead::Member(config, "playableMask");
    if (!raw || raw->is_null()) return std::nullopt;
    if (!raw->is_array()) {
        OnlineLog::Warn("Level config \"playableMask\" is not an array; every cell is playable.");
        return std::nullopt;
    }
    bool ragged = false, foreign = false;
    for (const Json& column : *raw) {
        // Each column is measured against the first, so lengths 8, 8 and 7 count as ragged. An
        // empty array does not enter the loop, so element 0 exists when it is read.
        if (!column.is_array() || column.size() != (*raw)[0].size()) ragged = true;
        if (column.is_array())
            for (const Json& entry : column) foreign = foreign || !entry.is_boolean();
    }
    if (ragged || foreign)
        OnlineLog::Warn("Level config \"playableMask\" is ragged or holds other than booleans; those cells are not "
                        "playable.");
    // A faulty mask is still returned whole: dropping it would make every cell playable instead of
    // losing just the bad ones.
    return *raw;
}
}  // namespace

OnlineMatch3LevelBoard::~OnlineMatch3LevelBoard() = default;

// Explicit ASCII ranges keep the test independent of the locale. "level_12" passes; an empty id,
// one of 65 characters, or "a/b" does not.
bool OnlineMatch3LevelBoard::IsAcceptedLevelId(std::string_view levelId) {
    if (levelId.empty() || levelId.size() > 64) return false;
    for (char c : levelId) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

OnlineMatch3Controller* OnlineMatch3LevelBoard::Controller() const { return controller.Get(); }

void OnlineMatch3LevelBoard::Attach(OnlineMatch3Controller& session) {
    controller = &session;
    // The hand-offs can outlive this component, so they capture a ref and not the bare pointer.
    Platform::Ref<OnlineMatch3LevelBoard> self(this);
    OnlineMatch3Handoffs& h = session.Handoffs();
    h.ensureLevelBoard = [self](const std::string& levelId, const Json* levelConfig) {
        if (auto* board = self.Get()) board->EnsureBoardForLevel(levelId, levelConfig);
    };
    h.setUpPresentationBoard = [self] {
        if (auto* board = self.Get()) board->SetupPresentationBoard();
    };
    h.refreshClip = [self] {
        if (auto* board = self.Get()) board->RefreshBoardViewClip();
    };
    h.tryEnterPresentation = [self](const Json& levelConfig) {
        auto* board = self.Get();
        return board && board->TryEnterPresentation(levelConfig);
    };
    h.setEnvironment = [](const Json* visualBoard) { OnlineMatch3GameplayPresentation::SetEnvironment(visualBoard); };
    h.releaseBoard = [self] {
        if (auto* board = self.Get()) board->Reset();
    };
    h.disposeBoardView = [self] {
        auto* board = self.Get();
        if (auto* view = board && board->boardView ? board->boardView->Board() : nullptr) view->Dispose();
    };
    h.clearClip = [self] {
        auto* board = self.Get();
        if (board && board->boardView) board->boardView->ClearClipMask();
    };
}

void OnlineMatch3LevelBoard::EnsureBoardForLevel(const std::string& levelId, const Json* levelConfig) {
    if (!boardView || levelId.empty()) return;
    // Snapshots can repeat the level id. Returning here keeps the presentation board and its
    // blocks; it also means the configuration is read only when a level is loaded.
    if (loadedLevelId == levelId && boardViewBootstrapped) return;
    // The presentation board shares its cells with the record, so both go together. Leaving it in
    // place would also make SetupPresentationBoard return early and keep the old level.
    if (presentationBoard) presentationBoard->Dispose();
    presentationBoard.reset();
    loadedBoardData.reset();

    OnlineMatch3Controller* session = Controller();
    // The id names a resource: only plain ids are looked up.
    std::unique_ptr<BoardData> found;
    if (IsAcceptedLevelId(levelId)) {
        static const OnlineMatch3LevelCatalog kBuiltIn;
        found = (session ? session->LevelCatalog() : kBuiltIn).LoadBoardData(levelId);
    }
    if (found) {
        // Stored before the configuration is applied, because that step takes missing sides from
        // the record and changes its offset.
        loadedBoardData = std::move(found);
        ApplyLevelConfigFromServer(levelConfig);
    } else {
        OnlineLog::Warn("Level " + levelId + " not found — using fallback grid.");
        loadedBoardData = CreateFallbackBoardData(levelConfig);
    }
    ++boardLoads;
    if (auto* view = boardView->Board()) {
        static const Match3::View::BoardViewData kNoLook;
        view->SetViewData(session ? session->BoardViewData() : kNoLook, nullptr);
        view->SetBoardData(*loadedBoardData);
    }
    RefreshBoardViewClip();
    boardViewBootstrapped = true;
    loadedLevelId = levelId;
}

// Fields the server left out keep their value, except the sides, which fall back to the record.
// The target score also goes to the mirror state. Without a session nothing is applied, the mask
// included.
void OnlineMatch3LevelBoard::ApplyLevelConfigFromServer(const Json* levelConfig) {
    OnlineMatch3Controller* session = Controller();
    if (!levelConfig || !session) return;
    const Json& config = *levelConfig;
    OnlineMatch3LevelConfig& asset = session->LevelConfig();
    if (auto id = JsonRead::String(config, "id")) asset.levelId = *id;
    const BoardData* level = loadedBoardData.get();
    // The server's side wins over the record's: 10 sent for a record of 8 gives 10, and nothing
    // sent gives 8.
    if (auto width = ServerSide(config, "width"))
        asset.width = *width;
    else if (level)
        asset.width = level->width;
    if (auto height = ServerSide(config, "height"))
        asset.height = *height;
    else if (level)
        asset.height = level->height;
    if (auto types = JsonRead::Int(config, "blockTypeCount")) asset.blockTypeCount = *types;
    if (auto turns = JsonRead::Int(config, "turnsPerPlayer")) asset.turnsPerPlayer = *turns;
    OnlineMatch3State& mirror = session->State();
    // A target of 0 or below counts as not sent: with 500 configured, a sent 0 leaves the
    // configuration at 500 and puts 500 in the mirror.
    if (auto target = JsonRead::Int(config, "targetScore"); target && *target > 0) {
        asset.targetScore = *target;
        mirror.TargetScore = *target;
    } else if (asset.targetScore > 0) {
        mirror.TargetScore = asset.targetScore;
    }
    playableMask = ReadMask(config);
    if (const Json* offset = JsonRead::Member(config, "boardOffset")) {
        if (!offset->is_object()) {
            OnlineLog::Warn("Level config \"boardOffset\" is not an object; it is ignored.");
        } else if (loadedBoardData) {
            // Each axis falls back by itself: an offset holding just x = 2, on a record at (1, 3),
            // gives (2, 3).
            loadedBoardData->boardOffset = Point(JsonRead::Int(*offset, "x").value_or(loadedBoardData->boardOffset.x),
                                                 JsonRead::Int(*offset, "y").value_or(loadedBoardData->boardOffset.y));
        }
    }
}

std::unique_ptr<BoardData> OnlineMatch3LevelBoard::CreateFallbackBoardData(const Json* levelConfig) const {
    OnlineMatch3Controller* session = Controller();
    std::int32_t width = session ? UsableSide(session->LevelConfig().width) : kDefaultSide;
    std::int32_t height = session ? UsableSide(session->LevelConfig().height) : kDefaultSide;
    if (levelConfig) {
        if (auto w = ServerSide(*levelConfig, "width")) width = *w;
        if (auto h = ServerSide(*levelConfig, "height")) height = *h;
    }
    auto board = std::make_unique<BoardData>();
    board->width = width;
    board->height = height;
    board->boardOffset = Point(0, 0);
    board->boardTutorialPrefabs.clear();
    // Cells lie row by row, the order in which InitializeFromBoardData reads them: with width 8,
    // cell (3, 2) is at 3 + 2 * 8 = 19.
    Match3::CellList cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            cells[static_cast<std::size_t>(x + y * width)] = CreateVisibleEmptyCell(x, y);
    board->cells = std::move(cells);
    return board;
}

std::shared_ptr<Cell> OnlineMatch3LevelBoard::CreateVisibleEmptyCell(std::int32_t x, std::int32_t y) {
    auto cell = std::make_shared<Cell>();
    cell->position = Point(x, y);
    cell->AddModule<Match3::Cells::Modules::VisibleModule>()->Setup("cell");
    cell->IsVisible = true;
    return cell;
}

// A missing session reads as 0, which becomes the default side, as does a configured side below 1.
std::int32_t OnlineMatch3LevelBoard::MaskWidth() const {
    OnlineMatch3Controller* session = Controller();
    const std::int32_t width = session ? session->LevelConfig().width : 0;
    return width < 1 ? kDefaultSide : width;
}

std::int32_t OnlineMatch3LevelBoard::MaskHeight() const {
    OnlineMatch3Controller* session = Controller();
    const std::int32_t height = session ? session->LevelConfig().height : 0;
    return height < 1 ? kDefaultSide : height;
}

void OnlineMatch3LevelBoard::SetupPresentationBoard() {
    if (!boardView) {
        OnlineLog::Error(NoBoardViewError);
        return;
    }
    // Later calls keep the board that is there, and presentationBoardReady is not told again.
    if (presentationBoard) return;
    OnlineMatch3Controller* session = Controller();
    // With an empty level id this loads nothing, and the plain grid below is used.
    if (!loadedBoardData && session) EnsureBoardForLevel(session->State().LevelId, nullptr);
    presentationBoard = std::make_unique<OnlinePresentationBoard>();
    if (loadedBoardData) {
        presentationBoard->InitializeFromBoardData(boardView.get(), *loadedBoardData);
    } else {
        // A copy, so bounding the sides does not change the session's configuration.
        OnlineMatch3LevelConfig size = session ? session->LevelConfig() : OnlineMatch3LevelConfig{};
        size.width = UsableSide(size.width);
        size.height = UsableSide(size.height);
        presentationBoard->Initialize(boardView.get(), size);
    }
    if (presentationBoardReady) {
        static const Match3::View::BoardViewData kNoLook;
        presentationBoardReady(*presentationBoard, session ? session->BoardViewData() : kNoLook);
    }
}

void OnlineMatch3LevelBoard::RefreshBoardViewClip() {
    if (!boardView) return;
    OnlineMatch3Controller* session = Controller();
    // The session's latest configuration is preferred because it brings its own mask and size;
    // without it, the mask and the record kept here serve. With neither a configuration nor a
    // record the clip stays as it is.
    if (const Json* config = session ? session->LastLevelConfig() : nullptr) {
        OnlineMatch3GameplayPresentation::RefreshClip(boardView.get(), config, loadedBoardData.get());
    } else if (loadedBoardData) {
        OnlineMatch3BoardViewClip::Apply(boardView.get(), PlayableMask(), loadedBoardData->width,
                                         loadedBoardData->height, loadedBoardData.get());
    }
}

bool OnlineMatch3LevelBoard::TryEnterPresentation(const Json& levelConfig) {
    Platform::Camera* camera = nullptr;
    return OnlineMatch3GameplayPresentation::TryEnter(boardView, &levelConfig, loadedBoardData.get(), camera);
}

// The board view and the session stay attached, so a later EnsureBoardForLevel can start over;
// clearing the id and the flag lets it load the same level again.
void OnlineMatch3LevelBoard::Reset() {
    if (presentationBoard) presentationBoard->Dispose();
    presentationBoard.reset();
    loadedBoardData.reset();
    loadedLevelId.clear();
    boardViewBootstrapped = false;
}

void OnlineMatch3LevelBoard::OnDestroy() { Reset(); }

}  // namespace Quillmoor::Online
