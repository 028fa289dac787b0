#pragma once
// The events editor window of one MIDI channel: a child window of the main
// window's frame holding one EventsEditorCtrl (EventsEditorCtrl1) that fills
// its client area. It lives as long as its channel: the user's close only hides
// it; it goes when the channel releases its control, or with the frame. Keys
// released in it become the main window's pending hot key.
//
// Also here: the view factory the main window installs, which makes these
// windows in its frame for the channel table, and the run hook through which
// playback and recording reach a channel's editor.

#include <QMdiSubWindow>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "model/ViewInterfaces.h"

class QMdiArea;

namespace mvr {

class EventsEditorCtrl;

class frmEventsEditor : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmEventsEditor(QWidget* parent = nullptr);
    ~frmEventsEditor() override;

    // The channel the window belongs to (its control's, which the creator sets).
    std::int32_t ChannelID() const;

    // nullptr once the control has been released.
    EventsEditorCtrl* EventsEditorCtrl1() const { return ctrl_; }
    // The client area the control sits in.
    QWidget* Client() const { return client_; }

    // The user double-clicked another channel's outline: that channel's editor
    // opens over this one, in this one's window state, at the given zoom and
    // scroll positions. Nothing when that channel no longer exists.
    void EventsEditorCtrl1_ExtChannelEventClicked(double pCurZoom, std::int32_t pVScrollValue, std::int32_t pCurPosX,
                                                  std::int32_t pChannelID);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Resize();
    bool shownOnce_ = false;
    QWidget* client_ = nullptr;
    EventsEditorCtrl* ctrl_ = nullptr;
};

// Makes the channels' editor windows (events editors, and audio editors through
// the installed maker) and the curve windows in a frame.
class EditorWindowsFactory : public ViewFactory {
public:
    explicit EditorWindowsFactory(QMdiArea* Frame) : frame_(Frame) {}
    std::unique_ptr<EventsEditorView> CreateEventsEditor(bool Hidden) override;
    std::unique_ptr<AudioEditorView> CreateAudioEditor(bool Hidden) override;
    std::unique_ptr<PanVolEditorView> CreatePanVolEditor() override;

private:
    QPointer<QMdiArea> frame_;
};

// How the factory makes an audio channel's editor in its frame (hidden when
// asked); the audio editor's window is installed by the main window, which
// knows both. Unset: audio channels get no editor window.
using AudioEditorMaker = std::unique_ptr<AudioEditorView> (*)(QMdiArea* Frame, bool Hidden);
void InstallAudioEditorMaker(AudioEditorMaker Maker);

// The factory in Views().Factory and RunViews().EventsEditorOf (each slot's
// events editor), for the frame's lifetime; RemoveEditorWindows takes both back.
void InstallEditorWindows(QMdiArea* Frame);
void RemoveEditorWindows();

// The frame window of an editor (its MDI child window, or its own window), for
// the channel list's focus and the Windows menu.
QWidget* EditorFrameOf(QWidget* Editor);

}  // namespace mvr
