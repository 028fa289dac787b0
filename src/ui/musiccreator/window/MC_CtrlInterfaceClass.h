#pragma once
// The proxy through which the arranger reaches one part box on its canvas: it
// knows the event it stands for, the box kind and element it drives, where the
// box lies on the canvas and which canvas rebuild created it. It forwards the
// box members, hands the canvas's mouse events to the box under the pointer,
// keeps the canvas pointer in step with the boxes' resize edge, and on release
// hides its box, unless a newer rebuild has taken the box over.
// Main thread only.

#include <cstdint>
#include <string>

#include "editors/events/EventsEditorMenus.h"

namespace mvr {

class MCCanvasHost;
class MCPartBox;

class MC_CtrlInterfaceClass {
public:
    explicit MC_CtrlInterfaceClass(MCCanvasHost& Host) : host_(Host) {}
    // Released: SetVisible(false), unless told to leave its box as it is.
    ~MC_CtrlInterfaceClass();
    // The release leaves the box shown or hidden as it stands (a rebuild that
    // hides what it does not claim again at its end).
    void LeaveBoxOnRelease() { leaveBox_ = true; }
    MC_CtrlInterfaceClass(const MC_CtrlInterfaceClass&) = delete;
    MC_CtrlInterfaceClass& operator=(const MC_CtrlInterfaceClass&) = delete;

    std::int32_t ID = 0;          // the event's ID
    std::int16_t TrackID = 0;     // its lane
    std::int32_t CreatorID = 0;   // the rebuild that created the proxy
    std::int32_t ObjIndex = 0;    // the element of its kind's box array
    std::int32_t ClassIndex = 0;  // its own index in the proxy list
    std::string tag;              // "visible" while a drag has hidden a shown box
    std::int32_t left = 0;        // canvas pixels
    std::int32_t Width = 200;
    std::int32_t top = 0;
    std::int32_t Height = 100;
    std::int32_t DataType = 0;    // box kind = the lane's style 0..4
    bool IsVisible = false;       // the last value given to SetVisible

    // Claims a box element for the current rebuild and gives it the proxy's
    // place; the box stays hidden.
    void InitControlProperties();
    // The canvas's mouse events (canvas pixels). Unless IgnorePosCheck, a point
    // outside the box (edges inside) resets the canvas pointer and is not taken;
    // a point inside sets the pointer and goes on to the box. True when taken.
    bool SendMouseEvents_Click(std::int32_t X, std::int32_t Y, bool IgnorePosCheck);
    bool SendMouseEvents_MouseDown(std::int32_t X, std::int32_t Y, std::int16_t Button, std::int16_t Shift, bool IgnorePosCheck);
    bool SendMouseEvents_MouseMove(std::int32_t X, std::int32_t Y, std::int16_t Button, std::int16_t Shift, bool IgnorePosCheck);
    bool SendMouseEvents_MouseUp(std::int32_t X, std::int32_t Y, std::int16_t Button, std::int16_t Shift, bool IgnorePosCheck);
    // The canvas pointer: the west-east sizing arrow within the last 5 pixels
    // up to endx, else the arrow; set only when it changes.
    void CheckPicture4MousePointer(std::int32_t X, std::int32_t endx);
    // While the proxy owns its box: shows or hides it (brought to the front).
    // IsVisible follows in every case.
    void SetVisible(bool Visible);
    void SetKey(std::int32_t Root, std::int32_t Mode);
    void KeyChanged(std::int32_t Root, std::int32_t Mode);
    void ctrlSelect();
    void ctrlUnSelect();
    void LoadData(const MCCtrlBlock& Block);
    // The box's own block; nullptr when the proxy reaches no box.
    const MCCtrlBlock* GetDataOffset() const;
    void UpdateView();
    void IsTemplate(bool Template);
    // ClassIndex and the box's mcCtrlIntClassINDEX, so the box's events lead back here.
    void SetClassIndex(std::int32_t wClassIndex);

    // The box the proxy drives (element ObjIndex of its kind); nullptr when none.
    MCPartBox* Box() const;
    // Whether the creator table still names this proxy's rebuild for its box.
    bool OwnsBox() const;

private:
    bool leaveBox_ = false;
    bool Inside(std::int32_t X, std::int32_t Y);

    MCCanvasHost& host_;
};

}  // namespace mvr
