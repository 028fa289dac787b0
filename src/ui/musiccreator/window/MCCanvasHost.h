#pragma once
// The arranger's part boxes on its canvas Picture4: the pools of box widgets per
// style (made on first need, then reused and hidden, never destroyed while the
// canvas lives), the list of proxies that one canvas rebuild creates
// (EventBoxes), the five hidden worker boxes, the relays of the boxes' nine
// events, the canvas's mouse routing to the proxies and the one-part preview
// with its 10 ms PlayTimer. The window owns one, given its canvas and its
// time scale; the boxes come from the installed part-box factory.
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "musiccreator/window/MCBoxHosting.h"
#include "musiccreator/window/MCCanvasLayout.h"
#include "musiccreator/window/MCPartPreview.h"
#include "ui/musiccreator/window/MC_CtrlInterfaceClass.h"
#include "ui/support/MCPartBox.h"

class QWidget;

namespace mvr {


class MCCanvasHost : public QObject {
    Q_OBJECT
public:
    // Picture4: the canvas (not owned). TimeScale: the window's zoom and first
    // visible beat. PreviewMs: where the preview clock reads its milliseconds
    // (unset: the program's clock). The window may hand over its own hidden
    // container for the workers and its own preview timer; without them the
    // host makes them (the container hidden on the canvas).
    MCCanvasHost(QWidget* Picture4, std::function<MCTimeScale()> TimeScale, VGetTickCount::MsSource PreviewMs = {},
                 QWidget* TmpCtrlsContainer = nullptr, QTimer* PlayTimer = nullptr);
    ~MCCanvasHost() override;

    QWidget* Picture4() const { return picture4_; }

    MCBoxHosting Hosting;
    MCCanvasLayout Layout;
    MCPartPreview Preview;
    // The preview's 10 ms timer.
    QTimer& PlayTimer() const { return *playTimer_; }

    // The proxies of the last rebuild; EventBoxesLast is the last one in use (-1 none).
    std::vector<std::unique_ptr<MC_CtrlInterfaceClass>> EventBoxes;
    std::int32_t EventBoxesLast = -1;

    // The element index of the box of DataType the caller is to use, made on
    // first need; -1 for a code outside 0..5 (5 claims nothing).
    std::int32_t mcInt_CreateNewControl(std::int32_t DataType);
    // Element ObjIndex of DataType's box array; nullptr when not made.
    MCPartBox* BoxElement(std::int32_t DataType, std::int32_t ObjIndex) const;
    // How many elements of DataType's array exist.
    std::int32_t BoxElements(std::int32_t DataType) const;
    // The hidden worker box of a style; nullptr when none could be made.
    MCPartBox* Worker(std::int32_t Style);

    // A new song: the proxies released (the list keeps room for 501), no box
    // counted as claimed or pressed, no drag.
    void ResetForNewSong();
    // Installs the engine's hooks into the arranger: its passes through the
    // hidden workers, the safe call before them, and the window's "Scroll on
    // Playback" box (ScrollOnPlayback). The host takes them out again when it goes.
    void InstallEngineHooks(std::function<bool()> ScrollOnPlayback);

    // The lanes' places (TrackTop) from the song's lanes; answers the height they take.
    std::int32_t View_UpdateTrackLayout();
    std::int32_t GetTrackHeight(std::uint8_t Style) const { return Layout.GetTrackHeight(Style); }
    // The canvas rebuild: releases the previous proxies and makes one per used
    // event that overlaps the shown part of the canvas, in event order, each
    // driving a box. A scroll (a new first beat) needs a rebuild to show more.
    void View_UpdateEvents();
    // How much of the canvas, from its left edge, the user sees: the canvas is
    // far wider than the frame it sits in (its parent), which cuts it off. A
    // canvas without a parent is seen whole.
    std::int32_t ShownWidth() const;

    // Lets the worker of the event's lane style recompute event EventI's block.
    void LoadWorkerCtrl(std::int32_t EventI);
    // Reports of the workers from now on belong to no event.
    void Set_Safe_MCCtrlInternalData_EventI() { Hosting.Set_Safe_MCCtrlInternalData_EventI(); }
    // The engine's pass of a block through the worker of a style: the worker
    // loads it, redraws (filling or recomputing what it asks for) and its block
    // is copied back. No worker: the block stays as it is.
    void PassThroughPartEditor(std::int32_t Style, std::uint8_t* Block);

    // Handler of a canvas box's ctrlDataChanged: the block into the proxy's event
    // (an undo step first under a caption).
    void OnCtrlDataChanged(std::int32_t ProxyIndex, const MCCtrlBlock& Block, const std::string& UndoCaption);
    // Handler of ctrlPlayClicked: the proxy's event played on its own.
    void PreviewPart(std::int32_t ProxyIndex);
    bool CtrlIsPlaying() const { return Preview.CtrlIsPlaying(); }
    void pv_StopCtrlPlayback() { Preview.pv_StopCtrlPlayback(); }

    // The window's answers to the other box events, by proxy index (unset:
    // nothing happens); ctrlExtraEvent is never answered.
    struct BoxHandlers {
        std::function<void(std::int32_t ProxyIndex, std::int32_t Shift)> mcInt_CtrlClicked;
        std::function<void(std::int32_t ProxyIndex, std::int32_t Mode, std::int32_t DeltaX)> mcInt_CtrlMoveStart;
        std::function<void(std::int32_t ProxyIndex, std::int32_t Mode, std::int32_t DeltaX)> mcInt_CtrlMoveUpdate;
        std::function<void(std::int32_t ProxyIndex, std::int32_t Mode, std::int32_t DeltaX)> mcInt_CtrlMoveEnd;
        std::function<void(std::int32_t ProxyIndex)> mcInt_CtrlMoveCancel;
        std::function<void(std::int32_t ProxyIndex)> mcInt_CtrlRightClicked;
    };
    BoxHandlers Handlers;

    // The canvas's mouse state. BoxDrag_Active: a box press turned into a drag
    // (set by the window's drag handling); every canvas press clears it before
    // the press is offered to the boxes, and the click that ends a drag is ignored.
    bool BoxDrag_Active = false;
    std::int32_t CanvasPressX = 0;
    std::int32_t CanvasPressY = 0;
    std::int32_t CanvasPressButton = 0;
    std::int32_t CanvasReleaseX = 0;
    std::int32_t CanvasReleaseY = 0;
    std::int32_t CapturedBox = -1;
    // A right click no box takes (the free-space menu at the press point; unset: nothing).
    std::function<void(std::int32_t X, std::int32_t Y)> FreeSpaceRightClick;

    // The canvas handlers (Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt).
    void Picture4_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Picture4_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Picture4_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y);
    void Picture4_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MCPartBox* MakeBox(std::int32_t Style, QWidget* Parent);
    // The proxy a box's event leads to (through its mcCtrlIntClassINDEX, also a
    // scratch proxy put into the list by hand); -1 when none drives that box.
    std::int32_t ProxyOf(const MCPartBox* Box) const;
    void BindCanvasBox(MCPartBox* Box);

    // A box and its widget, which its parent owns: gone with the widget.
    struct HeldBox {
        MCPartBox* Box = nullptr;
        QPointer<QWidget> Widget;
        MCPartBox* Get() const { return Widget ? Box : nullptr; }
    };

    QPointer<QWidget> picture4_;
    std::function<MCTimeScale()> timeScale_;
    std::array<std::vector<HeldBox>, kMCBoxKinds> pools_;
    QPointer<QWidget> tmpCtrlsContainer_;
    std::unique_ptr<QTimer> ownTimer_;
    QTimer* playTimer_ = nullptr;
    std::array<HeldBox, kMCBoxKinds> workers_{};
    bool engineHooks_ = false;

    // The boxes take no pointer events of their own, so no leave event: the
    // box the pointer was last over gets one from the canvas when the pointer
    // moves off it, leaves the canvas, or a rebuild hands the boxes out anew.
    void EndHover();
    QPointer<QWidget> hoverBox_;
    PartBoxTipRelay tipRelay_;  // hands the canvas's tooltip events to its boxes
};

}  // namespace mvr
