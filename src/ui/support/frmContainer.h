#pragma once
// The hidden host form: the ten popup menus that windows all over the program
// share, the record-option and note-value pictures, and the timer that ends a
// WAV clip preview. It is never shown; the main window loads it at start-up
// (the first use of its pictures) and unloads it at shut-down.
//
// The protocol of every shared menu: the caller prepares the menu, presets
// Shared_mnuEventClick_ClickedI (and for the set-up menu
// Shared_mnuEventClick_SubMenu1I) to -1 and pops the menu up. The popup does not
// block: a choice runs the item's handler, which stores the result (or acts
// itself), and then the caller's Chosen. A dismissed menu runs nothing and leaves
// the caller's -1. Main thread only.

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Utilities.h"

namespace mvr {

// The form's public variables. They start as 0 and keep their last value: nothing
// resets them after a popup.
// Where the function-select menu's choice goes (PassMsg (index, -1, "")).
extern EventRaiserClass* mnuFunctionSelect_MsgClass;
// The tempo change the tempo-change menu acts on.
extern std::int32_t mnuTempoWorkID;
// The chosen item's index (key menu: + 100 major, + 200 minor); -1 as preset.
extern std::int32_t Shared_mnuEventClick_ClickedI;
// The set-up menu's submenu: 0 "Align to grid", 1 "New events size".
extern std::int32_t Shared_mnuEventClick_SubMenu1I;
// The stream of the WAV clip being previewed, 0 for none.
extern std::uint32_t WavPreviewStream;

// "Set BPM"'s answer read as the BPM to send: the leading number of the trimmed
// answer to the nearest integer (halves to even), kept within 30..250; nothing
// for an empty answer.
std::optional<std::int32_t> SetBpmFromAnswer(const std::string& Answer);

class frmContainer : public QMainWindow {
    Q_OBJECT
public:
    // The ten menus, in the order of the form's (never seen) menu bar.
    enum class SharedMenu {
        VstListTOP,              // mnuVstListTOP: the VST effects of the VST list
        AlignTop,                // mnuAlignTop
        EventClick_Top,          // mnuEventClick_Top
        Wav_PictureClick_Top,    // mnuWav_PictureClick_Top
        FunctionSelect_Top,      // mnuFunctionSelect_Top
        TempoProperties_Top,     // mnuTempoProperties_Top
        SelectKeyTop,            // mnuSelectKeyTop
        SetupTop,                // mnu_SetupTop
        SetUpAddNoteLength,      // Popmnu_SetUpAddNoteLength
        AlignToGrid,             // PopMnu_AlignToGrid
    };
    static constexpr int kMenus = 10;

    // Loads the form on first use.
    static frmContainer& Instance();
    static bool Loaded();
    // Unloads the form (a running preview ends first).
    static void Unload();

    QMenu* Menu(SharedMenu Which) const { return menus_[static_cast<std::size_t>(Which)]; }
    // An item by its object name ("mnuAlign_2", "mnu_NewEventsSize_3"), nullptr when none.
    QAction* Item(const QString& ObjectName) const;
    // Pops the menu up at At; returns at once.
    void Popup(SharedMenu Which, const QPoint& At, std::function<void()> Chosen = {});

    // The menus' handlers, by item index.
    void mnuVstList_Click(std::int32_t Index);
    void mnuAlign_Click(std::int32_t Index);
    void mnuEventClick_Click(std::int32_t Index);
    void mnuWav_PictureClick_Click(std::int32_t Index);
    void mnuFunctionSelect_Click(std::int32_t Index);
    void mnuTempoProperties_Click(std::int32_t Index);
    void mnuSelectKeyMajor_Click(std::int32_t Index);
    void mnuSelectKeyMinor_Click(std::int32_t Index);
    void mnu_AlignToGrid_Click(std::int32_t Index);
    void mnu_NewEventsSize_Click(std::int32_t Index);
    void mnu_SetUpAddNoteLength_Click(std::int32_t Index);
    void Mnu_AlignToGridEvEd_Click(std::int32_t Index);

    // The VST effects menu refilled from the plug-in menus' model (without one,
    // the design's item stays as it is). Items past the model are hidden.
    void FillVstList();
    // The plug-in's VST list index held by item Index ("" for none).
    std::string VstListTag(std::int32_t Index) const;
    // The key menu's twelve captions of both submenus (items 1 to 11 are made
    // at the first call; item 0 is "C" in the design).
    void SetSelectKeyCaptions(const std::array<std::string, 12>& Captions);

    // The record options' pictures (metronome, overwrite, piano layout on
    // playback, scroll events editor): off 22 x 22, on 20 x 20.
    QImage Image1(std::int32_t Index) const;
    QImage Image2(std::int32_t Index) const;
    // The note-value pictures, 16 x 16, shown beside the captions: 0 "4 beats"
    // (aImg4), 1 "2 beats" (aImg2), 2 "1/1" (aImg1), 3 "1/2" (aImg12), 4 "1/4"
    // (aImg14), 5 "1/8" (aImg18), 6 "1/16" (aImg116).
    QImage NotePicture(std::int32_t Index) const;

    // Ends a running WAV preview: frees its stream and the stream's effect slot,
    // stops the timer. Nothing without a preview.
    void AudPlayWav_Timer_Timer();
    QTimer* AudPlayWav_Timer() { return &audPlayWavTimer_; }
    // Starts the preview of a stream that plays now: a running one ends first;
    // this one ends after LengthMs (at once when that is 0).
    void StartWavPreview(std::uint32_t Stream, std::int32_t LengthMs);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmContainer();
    ~frmContainer() override;
    void Form_Load();
    QMenu* AddMenu(SharedMenu Which, const char* Name);
    QAction* AddItem(QMenu* Menu, const char* Array, std::int32_t Index, const char* Caption,
                     void (frmContainer::*Handler)(std::int32_t));
    void Chosen();

    std::array<QMenu*, kMenus> menus_{};
    QMenu* selectKeyMajor_ = nullptr;
    QMenu* selectKeyMinor_ = nullptr;
    std::function<void()> chosen_;
    QTimer audPlayWavTimer_;
};

// The function popup as the keyboard window opens it (the host form's
// mnuFunctionSelect_Top).
class FunctionSelectMenu {
public:
    static FunctionSelectMenu& Instance();
    FunctionSelectMenu(const FunctionSelectMenu&) = delete;
    FunctionSelectMenu& operator=(const FunctionSelectMenu&) = delete;
    QMenu* Menu() const;
    QAction* Item(std::int32_t Index) const;
    EventRaiserClass*& mnuFunctionSelect_MsgClass;
    void Popup(const QPoint& At);

private:
    FunctionSelectMenu();
};

// The VST effects popup as the channel properties open it (the host form's
// mnuVstListTOP), refilled at each popup.
class VstListMenu {
public:
    static VstListMenu& Instance();
    VstListMenu(const VstListMenu&) = delete;
    VstListMenu& operator=(const VstListMenu&) = delete;
    QMenu* Menu() const;
    std::string Tag(std::int32_t Index) const;
    void Popup(const QPoint& At, std::function<void()> Chosen);

private:
    VstListMenu() = default;
};

}  // namespace mvr
