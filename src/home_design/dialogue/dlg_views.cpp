/*
 * Plays a dialogue block through callbacks handed from view to view: the controller waits for the
 * character cache, the bars' callback starts the first sequence, and each SequenceFinished makes
 * the controller start the next one or close the bars. Taps go from GoNext to the sequence view's
 * Next, which either hurries running tweens or moves on a line. Three flags, for moving bars, a
 * playing line and a running exit slide, decide what a tap or a skip may do, so the points where
 * they are set and cleared matter. Portraits load on their own routine and may arrive after the
 * text. BuildDialogueWindow wires the object tree that all this relies on.
 */
#include "home_design/dialogue/dlg_views.h"

#include <cstdio>

#include "core/content/character_cache.h"
#include "home_design/home_trace.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tween/shortcuts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/tween_shortcuts.h"

namespace Quillmoor::DialogueSystem {

using namespace Platform;
using Core::AssetStreaming::CharacterCache;

namespace {

// Accepts null, so callers can pass the Get() of a ref that may be empty.
void SetShown(Component* c, bool shown) {
    if (c) c->sceneObject().SetActive(shown);
}

// Text made only of blanks gives an empty string, which lets PortraitKey treat a blank address
// like a missing one. For " ab " the bounds are 1 and 2, so substr takes 2 - 1 + 1 = 2 characters.
std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    auto a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    auto b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

}  // namespace

// ---- DlgSingleView ----

void DlgSingleView::Awake() {
    // The box starts at zero scale and fades out almost at once; TweenDlgBoxIn later brings both
    // scale and alpha up to 1.
    if (UI::Image* box = _dlgBox.Get()) {
        box->sceneObject().SetLocalScale({0, 0, 0});
        _fadeTween = Tweens::Fade(*box, 0, 0.02f);
    }
    // Name and body stay hidden until the fade in TweenDlgBoxIn completes, so no text shows before
    // its box.
    SetShown(_charName.Get(), false);
    SetShown(_dialogueBody.Get(), false);
}

void DlgSingleView::ShowTexts(bool shown) {
    SetShown(_header.Get(), shown);
    SetShown(_charName.Get(), shown);
    SetShown(_dialogueBody.Get(), shown);
}

// Runs for the first line and again for each later one. On a box already at full size and alpha
// the tweens change nothing visible, but the fade's completion still turns the texts on.
void DlgSingleView::TweenDlgBoxIn() {
    UI::Image* box = _dlgBox.Get();
    if (!box) return;
    _scaleTween = Tweens::Scale(box->sceneObject(), 1.0f, 0.3f);
    // The fade may outlive the view, so its callback holds a Ref and checks it instead of trusting
    // a bare pointer.
    Ref<DlgSingleView> self(this);
    _fadeTween = Tweens::Fade(*box, 1, 0.3f).OnComplete([self] {
        if (self) self->ShowTexts(true);
    });
}

// The callback comes 0.05 + 0.05 + 0.3 = 0.4 seconds after the call. The sequence isn't kept in a
// member, so FinishTweens doesn't shorten it.
void DlgSingleView::TweenDlgBoxBlink(std::function<void()> callback) {
    UI::Image* box = _dlgBox.Get();
    if (!box) {
        // Without a box the callback still runs, at once; PlayLine depends on it to clear its
        // playing flag.
        if (callback) callback();
        return;
    }
    Sequence s = TweenManager::Default().CreateSequence();
    s.Append(Tweens::Scale(box->sceneObject(), 0.9f, 0.05f));
    s.Append(Tweens::Scale(box->sceneObject(), 1.0f, 0.05f));
    s.AppendInterval(0.3f);
    s.AppendCallback([callback] {
        if (callback) callback();
    });
}

// Hides everything at once with no tween, so the box is already invisible while the view slides
// out.
void DlgSingleView::TweenDlgBoxOff() {
    ShowTexts(false);
    if (UI::Image* box = _dlgBox.Get()) box->SetColor({1, 1, 1, 0});
}

void DlgSingleView::TweenDlgBoxOut() {
    UI::Image* box = _dlgBox.Get();
    if (!box) return;
    Sequence s = TweenManager::Default().CreateSequence();
    s.Append(Tweens::ScaleY(box->sceneObject(), 0.2f, 0.05f));
    s.Append(Tweens::Scale(box->sceneObject(), 0.2f, 0.05f));
    // The fade runs beside the scaling rather than after it: the two scale steps take 0.1 seconds
    // together, the fade 0.2.
    _fadeTween = Tweens::Fade(*box, 0, 0.2f);
    SetShown(_charName.Get(), false);
    SetShown(_dialogueBody.Get(), false);
}

// Only the fade and scale held in members are completed, each checked first because it may have
// ended or never started.
void DlgSingleView::FinishTweens() {
    if (_fadeTween.IsActive()) _fadeTween.Complete();
    if (_scaleTween.IsActive()) _scaleTween.Complete();
}

// highlightWordIndex counts from 1; zero, a negative value or one past the last word returns the
// text unchanged. With "a b c", index 2 and opaque red, only "b" is wrapped, with the colour
// written as FF0000FF.
std::string DlgSingleView::HighlightedText(const std::string& text, int highlightWordIndex, Color color) {
    if (highlightWordIndex < 1 || text.empty()) return text;
    // Split at single spaces: two spaces in a row leave an empty word between them.
    std::vector<std::string> words;
    // Empty words count too: "a  b" with two spaces splits into "a", "" and "b", so "b" has index
    // 3.
    std::size_t start = 0;
    for (;;) {
        std::size_t space = text.find(' ', start);
        words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    const std::size_t index = static_cast<std::size_t>(highlightWordIndex - 1);
    if (index >= words.size()) return text;
    // Eight hex digits, two per channel, plus the terminating zero.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", color.R8(), color.G8(), color.B8(), color.A8());
    words[index] = "<color=#" + std::string(hex) + ">" + words[index] + "</color>";
    std::string joined;
    // The split kept empty words, so joining with one space restores the original spacing exactly.
    for (std::size_t i = 0; i < words.size(); ++i) joined += (i ? " " : "") + words[i];
    return joined;
}

// An empty result means the line has no portrait: TryApplyPortrait then hides the image and
// SetLineData starts no load.
std::string DlgSingleView::PortraitKey(const DlgLineData& line) {
    std::string key = Trim(line.SpriteAddress);
    if (!key.empty()) return key;
    if (line.CharacterImage && !line.CharacterImage->name.empty()) return line.CharacterImage->name;
    return {};
}

// True means the portrait is settled, either shown from the cache or hidden because the key is
// empty. False means the sprite isn't in the cache yet, or there is no image to put it on.
bool DlgSingleView::TryApplyPortrait(const std::string& key) {
    UI::Image* portrait = _characterImage.Get();
    if (!portrait) return false;
    if (key.empty()) {
        portrait->sceneObject().SetActive(false);
        return true;
    }
    if (auto sprite = CharacterCache::GetCharacter(key)) {
        portrait->SetSprite(UI::UiSprite::FromSprite(*sprite));
        portrait->sceneObject().SetActive(true);
        return true;
    }
    // Hiding on a miss keeps the previous speaker's picture from standing beside the new line
    // while the load runs.
    portrait->sceneObject().SetActive(false);
    return false;
}

// Static, with the key by value and the view as a Ref, because the view can be destroyed while the
// routine waits between frames.
Routine DlgSingleView::LoadPortrait(Ref<DlgSingleView> self, std::string key) {
    Task<std::shared_ptr<Sprite>> load = CharacterCache::GetCharacterAsync(key);
    while (!load.IsCompleted()) co_await NextFrame();
    if (!self) co_return;
    // Cleared before the result is checked, so a failed load leaves no handle to a finished
    // routine. After a failure the portrait just stays hidden.
    self->_spriteRetryRoutine = {};
    if (!load.IsCompletedSuccessfully()) co_return;
    std::shared_ptr<Sprite> sprite = load.Result();
    UI::Image* portrait = self->_characterImage.Get();
    if (portrait && sprite) {
        portrait->SetSprite(UI::UiSprite::FromSprite(*sprite));
        portrait->sceneObject().SetActive(true);
    }
}

void DlgSingleView::SetLineData(const DlgLineData& line) {
    const std::string key = PortraitKey(line);
    // A load still running for the previous line must stop here, or it could finish late and put
    // the old speaker's portrait on this line.
    if (_spriteRetryRoutine) StopRoutine(_spriteRetryRoutine);
    _spriteRetryRoutine = {};
    if (!TryApplyPortrait(key) && !key.empty()) _spriteRetryRoutine = StartRoutine(LoadPortrait(Ref<DlgSingleView>(this), key));
    if (UI::TextLabel* name = _charName.Get()) name->SetText(line.CharacterShowName);
    if (UI::TextLabel* body = _dialogueBody.Get())
        body->SetText(HighlightedText(line.DlgLineText, line.HighlightWordIndex, line.HighlightColor));
}

void DlgSingleView::ClearLineData() {
    // A load finishing after the clear would switch the portrait on again, so it is stopped first.
    if (_spriteRetryRoutine) StopRoutine(_spriteRetryRoutine);
    _spriteRetryRoutine = {};
    if (UI::TextLabel* name = _charName.Get()) name->SetText("");
    if (UI::TextLabel* body = _dialogueBody.Get()) body->SetText("");
    if (UI::Image* portrait = _characterImage.Get()) {
        portrait->SetSprite(nullptr);
        portrait->sceneObject().SetActive(false);
    }
}

// ---- DlgSequenceView ----

void DlgSequenceView::After(float seconds, std::function<void()> action) {
    // Actions passed in capture a bare pointer to this view; the Ref check here is what keeps them
    // from running once the view is gone.
    Ref<DlgSequenceView> self(this);
    TweenManager::Default().DelayedCall(seconds, [self, action] {
        if (self) action();
    });
}

void DlgSequenceView::StartSequence(const DlgSequenceData& sequence) {
    if (_tween.IsActive()) _tween.Kill();
    _seqData = sequence;
    _activeLine = 0;
    _singleView = sequence.PositionOnPage == SequencePosition::Left ? _leftSingleView : _rightSingleView;
    DlgSingleView* view = _singleView.Get();
    if (!view || _seqData.LineDataList.empty()) {
        // With no lines or no speech box the sequence reports its end straight away, and the
        // controller goes on to the next one within this same call.
        SequenceFinished.Raise();
        return;
    }
    _lineFinished = view->OnLineFinished.Subscribe([this] { _isLinePlaying = false; });
    // Placed off its resting spot before it is activated, so the box doesn't appear there first
    // and then jump.
    SetInitPosition();
    view->sceneObject().SetActive(true);
    view->SetLineData(_seqData.LineDataList[0]);
    // Set for the whole slide and cleared 0.1 seconds after it ends, 0.6 seconds in all if no tap
    // hurries it. Until then a tap completes the entrance instead of changing the line.
    _isLinePlaying = true;
    TweenSequenceIn([this] {
        if (DlgSingleView* v = _singleView.Get()) v->TweenDlgBoxIn();
        After(0.1f, [this] { _isLinePlaying = false; });
    });
}

// Horizontal entrances come from the sequence's own side. Others rise from 550 below: as SpeechBox
// lays it out, the portrait's top is 150 + 170 + 75 = 395 above the view's bottom edge, so
// everything starts under the screen. The start is also kept as the target of the exit slide.
void DlgSequenceView::SetInitPosition() {
    DlgSingleView* view = _singleView.Get();
    if (!view) return;
    Vector2 start{0, -550};
    if (_seqData.EntranceDirection == Direction::Horizontal)
        start = _seqData.PositionOnPage == SequencePosition::Left ? Vector2{-500, 0} : Vector2{500, 0};
    UI::EnsureRectTransform(view->sceneObject()).SetAnchoredPosition(start);
    _originalPos = start;
}

void DlgSequenceView::TweenSequenceIn(std::function<void()> callback) {
    DlgSingleView* view = _singleView.Get();
    if (!view) return;
    // Kept in _tween so that Next can complete the slide on an early tap and TweenSequenceFinished
    // can complete it before the exit.
    _tween = Tweens::AnchorPos(UI::EnsureRectTransform(view->sceneObject()), {0, 0}, 0.5f)
                 .SetEase(Ease::InOutExpo)
                 .OnComplete(std::move(callback));
}

// The playing flag holds for about 0.5 seconds: 0.4 for the blink and 0.1 for the delay after it.
void DlgSequenceView::PlayLine(const DlgLineData& line) {
    DlgSingleView* view = _singleView.Get();
    if (!view) return;
    _isLinePlaying = true;
    view->SetLineData(line);
    view->TweenDlgBoxBlink([self = Ref<DlgSequenceView>(this)] {
        // If the exit slide is already running, the flag is left for EndSequence to clear.
        if (!self || self->_tween.IsPlaying()) return;
        // The bare pointer is used only after After has checked its own Ref to the same view.
        self->After(0.1f, [s = self.Get()] { s->_isLinePlaying = false; });
    });
    view->TweenDlgBoxIn();
}

// A tap does one of three things: hurry the current line, show the next one, or start the exit.
// With two lines, _activeLine goes 0 to 1 and plays the second line, then 1 to 2 and ends the
// sequence.
void DlgSequenceView::Next() {
    DlgSingleView* view = _singleView.Get();
    if (_isLinePlaying) {
        // The slide goes first because its completion starts the box tweens, which FinishTweens
        // then completes.
        if (_tween.IsActive()) _tween.Complete();
        if (view) view->FinishTweens();
        return;
    }
    ++_activeLine;
    if (_activeLine < static_cast<int>(_seqData.LineDataList.size())) {
        PlayLine(_seqData.LineDataList[static_cast<std::size_t>(_activeLine)]);
        return;
    }
    // Taps during the exit slide stop here; otherwise each would start another exit and report the
    // end again.
    if (_finishTweenPlaying) return;
    if (view) view->TweenDlgBoxOff();
    EndSequence([this] { SequenceFinished.Raise(); });
}

// Shared by the normal end and the skip, which differ only in what runs afterwards.
void DlgSequenceView::EndSequence(std::function<void()> then) {
    TweenSequenceFinished([this, then] {
        // The flags are reset and the view hidden before then() runs, because then() may start the
        // next sequence on this same view. Done afterwards, these steps would clear the new
        // sequence's playing flag and hide its box.
        _isLinePlaying = false;
        _finishTweenPlaying = false;
        if (DlgSingleView* v = _singleView.Get()) {
            v->ClearLineData();
            v->sceneObject().SetActive(false);
        }
        if (then) then();
    });
}

void DlgSequenceView::TweenSequenceFinished(std::function<void()> callback) {
    DlgSingleView* view = _singleView.Get();
    // A skip can arrive while the box is still sliding in. That slide is completed first, since
    // _tween is about to be reused for the way out.
    if (_tween.IsActive() && _tween.IsPlaying()) {
        _tween.Complete();
        if (view) view->FinishTweens();
    }
    // Must be set before the callback can run: without a view the callback comes at once and
    // clears it, and setting it later would leave it stuck on.
    _finishTweenPlaying = true;
    if (!view) {
        if (callback) callback();
        return;
    }
    _tween = Tweens::AnchorPos(UI::EnsureRectTransform(view->sceneObject()), _originalPos, 0.5f)
                 .SetEase(Ease::InOutExpo)
                 .OnComplete(std::move(callback));
}

// The callback replaces SequenceFinished, so the controller isn't asked for the next sequence.
// During an exit slide the skip is ignored and its callback dropped.
void DlgSequenceView::SkipDlg(std::function<void()> callback) {
    if (_finishTweenPlaying) return;
    if (DlgSingleView* v = _singleView.Get()) v->TweenDlgBoxOff();
    EndSequence(std::move(callback));
}

// ---- DlgBlackMask ----

void DlgBlackMask::TweenTo(float scaleY, float duration, float delay, std::function<void()> callback) {
    // A new block restarts the bars: the old movement and its callback are dropped.
    for (UI::Image* bar : {_topPanel.Get(), _bottomPanel.Get()})
        if (bar) TweenManager::Default().Kill(&bar->sceneObject());
    if (UI::Image* top = _topPanel.Get()) Tweens::ScaleY(top->sceneObject(), scaleY, duration).SetDelay(delay);
    UI::Image* bottom = _bottomPanel.Get();
    if (!bottom) {
        if (callback) callback();
        return;
    }
    // The callback hangs on the bottom bar alone so that it runs once, not once per bar; both bars
    // share the same delay and duration.
    Tweens::ScaleY(bottom->sceneObject(), scaleY, duration).SetDelay(delay).OnComplete([callback] {
        if (callback) callback();
    });
}

// Closing takes 0.2 + 0.8 = 1 second before the first sequence starts; opening takes 0.2 seconds
// with no delay.
void DlgBlackMask::TweenMaskIn(std::function<void()> callback) { TweenTo(1, 0.8f, 0.2f, std::move(callback)); }
void DlgBlackMask::TweenMaskOut(std::function<void()> callback) { TweenTo(0, 0.2f, 0, std::move(callback)); }

// ---- DlgUiController ----

void DlgUiController::Awake() {
    Window::Awake();
    _sequenceView = sceneObject().GetComponentInChildren<DlgSequenceView>(true);
    _blackMask = sceneObject().GetComponentInChildren<DlgBlackMask>(true);
    if (DlgSequenceView* v = _sequenceView.Get()) _sequenceFinished = v->SequenceFinished.Subscribe([this] { Next(); });
    if (UI::Button* b = _skipDlgBtn.Get()) _skipClicked = b->onClick.Subscribe([this] { SkipBtnClicked(); });
    if (!_audioPlayer) _audioPlayer = sceneObject().GetComponent<Core::Modules::Audio::AudioPlayer>();
}

void DlgUiController::InitBlock(const DlgBlockData& block) {
    // The home screen hears every start here, whichever dialogue player started the block.
    DialogueBlockStarted.Raise(block.BlockName);
    // Stops a start that is still waiting for the cache, so of two quick calls only the later
    // block begins.
    if (_initBlockRoutine) StopRoutine(_initBlockRoutine);
    _initBlockRoutine = StartRoutine(StartBlock(Ref<DlgUiController>(this), block));
}

// The block is taken by value because the wait can span many frames, longer than the caller's data
// may live.
Routine DlgUiController::StartBlock(Ref<DlgUiController> self, DlgBlockData block) {
    Task<void> ready = self->prepareCharacters ? self->prepareCharacters() : CharacterCache::EnsureReadyAsync();
    while (!ready.IsCompleted()) co_await NextFrame();
    // A failed preparation is only traced: the block still plays, perhaps without portraits.
    if (ready.Status() == TaskStatus::Faulted)
        HomeDesign::LevelFlowTrace::Step("DlgUiController.InitBlock",
                                         "CharacterCache not ready — dialogue portraits may be missing.");
    if (!self) co_return;
    self->_initBlockRoutine = {};
    self->BeginBlock(std::move(block));
}

void DlgUiController::BeginBlock(DlgBlockData block) {
    _blockData = std::move(block);
    _hasBlock = true;
    // Taps and skips are ignored from here until the bars are in, when the start callback clears
    // the flag.
    _isBlackMaskTweening = true;
    auto start = [self = Ref<DlgUiController>(this)] {
        if (!self) return;
        self->_isBlackMaskTweening = false;
        self->_activeSequence = 0;
        SetShown(self->_skipDlgBtn.Get(), true);
        self->_skipProg = 0;
        self->PlaySequence(0);
    };
    if (DlgBlackMask* mask = _blackMask.Get()) mask->TweenMaskIn(start);
    else start();
}

void DlgUiController::PlaySequence(int index) {
    DlgSequenceView* view = _sequenceView.Get();
    if (!view || !_hasBlock || index < 0 || index >= static_cast<int>(_blockData.SequenceDataList.size())) return;
    view->StartSequence(_blockData.SequenceDataList[static_cast<std::size_t>(index)]);
}

// Called on each SequenceFinished. In a block of two sequences, _activeSequence goes 0 to 1 and
// plays the second, then 1 to 2 and ends the block.
void DlgUiController::Next() {
    ++_activeSequence;
    if (_hasBlock && _activeSequence < static_cast<int>(_blockData.SequenceDataList.size())) PlaySequence(_activeSequence);
    else BlockFinished();
}

void DlgUiController::GoNext() {
    if (_isBlackMaskTweening) return;
    if (auto* audio = _audioPlayer.Get()) audio->PlayClip("DialogueBoxOpen", 0);
    if (DlgSequenceView* view = _sequenceView.Get()) view->Next();
}

void DlgUiController::SkipBtnClicked() {
    if (_isBlackMaskTweening) return;
    // Goes to BlockFinished once the current box has slid out, passing over the sequences that
    // remain.
    if (DlgSequenceView* view = _sequenceView.Get()) view->SkipDlg([self = Ref<DlgUiController>(this)] {
            if (self) self->BlockFinished();
        });
}

void DlgUiController::BlockFinished() {
    // A late callback can arrive while the window is being destroyed; no closing tween or finish
    // event should start then.
    if (IsDestroyed() || IsPendingDestroy()) return;
    _isBlackMaskTweening = true;
    auto end = [self = Ref<DlgUiController>(this)] {
        if (self) self->OnBlockEnd();
    };
    if (DlgBlackMask* mask = _blackMask.Get()) mask->TweenMaskOut(end);
    else end();
    _skipProg = 0;
    if (UI::Image* fill = _skipProgImage.Get()) fill->SetFillAmount(0);
    SetShown(_skipDlgBtn.Get(), false);
}

void DlgUiController::OnBlockEnd() {
    // Cleared before the event, since a listener may start another block that sets the flag again.
    // _hasBlock stays set, so blockData() goes on returning the finished block until the next one
    // begins.
    _isBlackMaskTweening = false;
    if (_hasBlock) DialogueBlockFinished.Raise(_blockData.BlockName);
}

// ---- the window's tree ----

namespace {

// With anchors stretched along an axis, size is added to the parent's extent: width 0 on the bars
// means full width. Panels take no taps by default; the tap area and the skip button turn
// raycastTarget on themselves.
UI::Image& Panel(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 size, Vector2 pos, Color color) {
    UI::RectTransform& rt = UI::EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors(anchorMin, anchorMax);
    rt.SetPivot(pivot);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    auto& img = rt.sceneObject().AddComponent<UI::Image>();
    img.SetSprite(UI::UiSprite::White());
    img.SetColor(color);
    img.raycastTarget = false;
    return img;
}

// Text runs right to left and starts at the top right; callers that need centred text set the
// alignment again.
UI::TextLabel& Label(SceneObject& parent, const char* name, Vector2 size, Vector2 pos, int fontSize, Color color) {
    UI::RectTransform& rt = UI::EnsureRectTransform(parent.CreateChild(name));
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    auto& label = rt.sceneObject().AddComponent<UI::TextLabel>();
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetDirection(TextDirection::RightToLeft);
    label.SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Top);
    label.raycastTarget = false;
    return label;
}

DlgSingleView& SpeechBox(SceneObject& parent, const char* name, bool left) {
    UI::RectTransform& rt = UI::EnsureRectTransform(parent.CreateChild(name));
    rt.SetAnchors({0.5f, 0}, {0.5f, 0});
    rt.SetPivot({0.5f, 0});
    rt.SetSizeDelta({660, 300});
    SceneObject& o = rt.sceneObject();
    auto& view = o.AddComponent<DlgSingleView>();
    UI::Image& box = Panel(o, "DlgBox", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {660, 230}, {0, -20},
                           {0.98f, 0.95f, 0.88f, 1});
    // For the left box side is -1, which puts the portrait at x = -240 and the header at -60; the
    // right box mirrors both.
    const float side = left ? -1.0f : 1.0f;  // the speaker's portrait and name sit above the box's outer corner
    UI::Image& header = Panel(o, "Header", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {240, 50}, {side * 60, 120},
                              {0.55f, 0.27f, 0.47f, 1});
    UI::Image& portrait = Panel(o, "Portrait", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 150}, {side * 240, 170},
                                Color::White());
    UI::TextLabel& charName = Label(header.sceneObject(), "CharName", {230, 46}, {0, 0}, 26, Color::White());
    charName.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // A child of the box, so the text scales with it when it grows or blinks; the name belongs to
    // the header, which doesn't.
    UI::TextLabel& body = Label(box.sceneObject(), "DialogueBody", {600, 190}, {0, -5}, 28, {0.2f, 0.15f, 0.2f, 1});
    body.SetWrap(true);
    view._dlgBox = &box;
    view._header = &header;
    view._characterImage = &portrait;
    view._charName = &charName;
    view._dialogueBody = &body;
    // Starts inactive; StartSequence switches on the side it needs and EndSequence switches it off
    // again.
    o.SetActive(false);
    return view;
}

}  // namespace

DlgUiController& BuildDialogueWindow(SceneObject& root) {
    UI::EnsureRectTransform(root).Stretch();
    // Bars grow from the screen's edges.
    SceneObject& maskObject = root.CreateChild("BlackMask");
    UI::EnsureRectTransform(maskObject).Stretch();
    auto& mask = maskObject.AddComponent<DlgBlackMask>();
    UI::Image& top = Panel(maskObject, "Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 170}, {0, 0}, Color::Black());
    UI::Image& bottom = Panel(maskObject, "Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 170}, {0, 0}, Color::Black());
    // Zero height is also where TweenMaskOut ends, so the first block and later ones start from
    // the same state.
    for (UI::Image* bar : {&top, &bottom}) bar->sceneObject().SetLocalScale({1, 0, 1});
    mask._topPanel = &top;
    mask._bottomPanel = &bottom;

    // Fully transparent but open to raycasts, so it catches taps over the whole screen. The speech
    // boxes' panels and labels take none, leaving those taps to it.
    UI::Image& tapArea = Panel(root, "TapArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0});
    tapArea.raycastTarget = true;
    auto& tap = tapArea.sceneObject().AddComponent<UI::Button>();
    tap.transition = UI::Selectable::Transition::None;

    SceneObject& seqObject = root.CreateChild("SequenceView");
    UI::EnsureRectTransform(seqObject).Stretch();
    auto& sequence = seqObject.AddComponent<DlgSequenceView>();
    sequence._leftSingleView = &SpeechBox(seqObject, "LeftSingleView", true);
    sequence._rightSingleView = &SpeechBox(seqObject, "RightSingleView", false);

    // Its top edge lies 190 below the screen's, 20 clear of the 170-high top bar.
    UI::Image& skip = Panel(root, "SkipDlgBtn", {1, 1}, {1, 1}, {1, 1}, {150, 60}, {-20, -190}, {1, 1, 1, 0.85f});
    skip.raycastTarget = true;
    auto& skipButton = skip.sceneObject().AddComponent<UI::Button>();
    UI::TextLabel& skipText = Label(skip.sceneObject(), "Label", {140, 56}, {0, 0}, 24, {0.2f, 0.15f, 0.2f, 1});
    skipText.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    skipText.SetText("رد کردن");
    UI::Image& skipFill = Panel(skip.sceneObject(), "SkipProgress", {0, 0}, {1, 0}, {0.5f, 0}, {0, 6}, {0, 0},
                                {0.95f, 0.65f, 0.23f, 1});
    skipFill.SetType(UI::Image::Type::Filled);
    skipFill.SetFillMethod(UI::Image::FillMethod::Horizontal);
    skipFill.SetFillAmount(0);
    // Hidden until the bars are in; BeginBlock's start callback shows it and BlockFinished hides
    // it again.
    skip.sceneObject().SetActive(false);

    // Added once the bars and the sequence view are in the tree, because the controller's Awake
    // looks for them among its children.
    auto& window = root.AddComponent<DlgUiController>();
    window._skipDlgBtn = &skipButton;
    window._skipProgImage = &skipFill;
    tap.onClick.Subscribe([w = Ref<DlgUiController>(&window)] {
        if (w) w->GoNext();
    });
    return window;
}

}  // namespace Quillmoor::DialogueSystem
