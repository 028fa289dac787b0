#pragma once
// One clip view of the audio editor without its widget: the clip's overview and
// placement, its fades, its selection colours, the play cursor it draws over
// itself, and the place and visibility the editor gives it. The widget
// (ui/audio/WavViewCtrl) derives from it and draws; headless (the editor's
// tests) the hooks only count, and the drawing decisions are read from the
// members.
//
// Control x = 0 is the clip's start. Colours are 0xBBGGRR.

#include <cstdint>
#include <filesystem>
#include <string>

#include "audio/editor/ClipOverview.h"

namespace mvr {

inline constexpr std::int32_t kNoCursorX = -100000;

// RGB(r, g, b) as 0xBBGGRR.
constexpr std::uint32_t ColourRGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

namespace clipcolours {
inline constexpr std::uint32_t kDesignBack = ColourRGB(177, 183, 220);
inline constexpr std::uint32_t kSelectedBack = ColourRGB(255, 255, 255);
inline constexpr std::uint32_t kSelectedFadeIn = ColourRGB(224, 224, 224);
inline constexpr std::uint32_t kSelectedFadeOut = ColourRGB(208, 210, 223);
inline constexpr std::uint32_t kPlainBack = ColourRGB(177, 183, 220);
inline constexpr std::uint32_t kPlainFade = ColourRGB(138, 144, 188);
inline constexpr std::uint32_t kWaveLeft = ColourRGB(64, 64, 128);   // mono, and the left channel
inline constexpr std::uint32_t kWaveRight = ColourRGB(96, 96, 160);  // the right channel
inline constexpr std::uint32_t kCursor = ColourRGB(0, 0, 255);
}  // namespace clipcolours

class WavViewLogic {
public:
    virtual ~WavViewLogic() = default;

    // ---- Place in the lane surface, set by the editor --------------------------------
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = false;
    std::string Tag;  // the index of the editor's record, as text
    // Each sets the member(s) and tells the widget.
    void Move(std::int32_t NewLeft, std::int32_t NewTop, std::int32_t NewWidth, std::int32_t NewHeight);
    void SetVisible(bool Show);
    // In front of the other views and shapes of the surface.
    virtual void ZOrderFront() { ++FrontCount; }
    std::int32_t FrontCount = 0;

    // ---- The control's members ----------------------------------------------------
    ClipOverview Snapshot;  // SnpChannels .. Overview; Snapshot.Loaded is Loaded
    bool Loaded() const { return Snapshot.Loaded; }
    double BeatPos = 0.0;
    std::int32_t PosX = 0;
    std::int32_t CurZoom = 1;
    std::int32_t ContainerWidth = 0;
    std::int32_t CurBeatPos = 0;
    std::int32_t FadeInEndMS = -1, FadeOutStartMS = -1;
    std::int32_t wLengthMS = 0;
    std::uint32_t ViewBackColor = clipcolours::kDesignBack;
    std::uint32_t FadeInColor = clipcolours::kDesignBack;
    std::uint32_t FadeOutColor = clipcolours::kDesignBack;
    std::int32_t FadeInEndX = 0, FadeOutStartX = 0;
    std::int32_t CursorX = kNoCursorX;
    std::uint32_t CursorUnderColor = 0;
    std::int32_t LastCursorX = kNoCursorX;
    bool MouseMoveReserved = false;  // the editor's; the view never reads it

    // ---- Operations ---------------------------------------------------------------
    void InitData(const std::string& SnapshotFile, double BeatPos, std::int32_t PosX, double CurZoom,
                  std::int32_t ContainerWidth, std::int32_t CurBeatPos, std::int32_t wLengthMS);
    void SetFadeInTime(std::int32_t EndMS);
    void SetFadeOutTime(std::int32_t StartMS);
    // The full redraw: the cursor is forgotten; without an overview the control
    // shows its plain background.
    void UpdateView();
    void ctrlSelect(bool Redraw_PlayCursor = false);
    void ctrlUnSelect(bool Redraw_PlayCursor = false);
    // newX in control pixels, or Const_NoValue to remove the cursor.
    void SetPlayCursor(std::int32_t newX);

    // ---- What a redraw draws ------------------------------------------------------------
    ColumnRange DrawnColumns() const;  // VisibleColumns of the placement and Width
    // The columns the surface is copied to: inside the border, from StartX + 1 to
    // EndX - 1 of the drawn ones (the surface's first column is never shown).
    ColumnRange CopiedColumns() const;
    bool Stereo() const { return Snapshot.SnpChannels == 2; }
    // The centre line of lane 0 (mono or left) and lane 1 (right).
    std::int32_t CentreY(std::int32_t Lane) const;
    // The colour of a lane's centre line and waveform.
    std::uint32_t LaneColour(std::int32_t Lane) const;
    // Fade shading: a fade-in over 100 ms, a fade-out region over 100 ms.
    bool ShadesFadeIn() const { return FadeInEndMS > 100; }
    bool ShadesFadeOut() const { return FadeOutStartMS != -1 && wLengthMS - FadeOutStartMS > 100; }
    // The vertical line of column X in Lane: from Y1 (centre + negative level)
    // up to Y2 (centre - positive level); false when the column has no block.
    bool ColumnLine(std::int32_t X, std::int32_t Lane, std::int32_t& Y1, std::int32_t& Y2) const;
    std::int32_t Redraws = 0;  // full redraws with an overview

protected:
    // ---- Hooks for the widget ----------------------------------------------------------
    virtual void Placed() {}
    // Draw the surface anew from the members (every UpdateView; without an
    // overview the surface is dropped).
    virtual void DrawSurface() {}
    // The cursor moved from OldX to NewX (kNoCursorX: none): the widget repaints
    // those two columns, the old one from its surface and the new one with the
    // cursor line over it.
    virtual void CursorMoved(std::int32_t OldX, std::int32_t NewX) { (void)OldX, (void)NewX; }
    // The colour the control shows at (X, 1) under the cursor: the fill of the
    // surface's area there, or the control's own background outside the copied
    // columns and without an overview.
    virtual std::uint32_t PixelUnder(std::int32_t X) const;

private:
    std::int32_t FadeX(std::int32_t TimeMS) const;
    // The overview file Snapshot was read from, with its size and time then.
    std::string readFile_;
    std::uintmax_t readSize_ = 0;
    std::filesystem::file_time_type readTime_{};
};

}  // namespace mvr
