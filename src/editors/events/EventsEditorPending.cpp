/*
 * Gives the model's remaining members bodies that do nothing, so that calls to them from the mouse
 * and overlay code link and return at once. None of them reads its arguments or changes a field,
 * and those with a result return false. A member's body may stand in one file only: moving it
 * elsewhere means deleting it here, or the linker finds it twice.
 */
#include "editors/events/EventsEditorModel.h"

// Members not built yet. Each group moves its definitions into its own file as it is written.

namespace mvr {

void EventsEditorModel::BuildViewRecord(std::int32_t Index, std::int32_t EventI, bool RecMode) {}

void EventsEditorModel::LoadData_From_ChannelClass() {}

void EventsEditorModel::AddEvent(std::int32_t ID, std::int32_t CC_Index, bool RecMode, bool SelectEvent) {}

void EventsEditorModel::Resize(std::int32_t Width, std::int32_t Height) {}

void EventsEditorModel::ResizeTimerTick() {}

// Picture1_MouseUp calls this after a drag and CView_SetChannels after changing the overlays;
// neither gets a redraw from it.
void EventsEditorModel::Update_View() {}

void EventsEditorModel::ShowEventLabel(std::int32_t Index) {}

void EventsEditorModel::Update_HScrollBar() {}

void EventsEditorModel::UpdateZoom(double NewZoom) {}

void EventsEditorModel::Show_RefLines() {}

void EventsEditorModel::Hide_RefLines() {}

void EventsEditorModel::Disable_H_Scrollbar() {}

void EventsEditorModel::Enable_h_Scrollbar() {}

void EventsEditorModel::PlayPos_Set(double Stime) {}

void EventsEditorModel::TimePos_SetStartTime(double StartTime, bool AutoScroll, bool JumpBackAtEnd) {}

// Returns false whatever time is passed.
bool EventsEditorModel::TimePos_SetCurTime(double CurTime, bool AutoScroll, bool UpdateMarkerOnly) { return false; }

void EventsEditorModel::TimePos_End() {}

// ScrollBarTo and CView_ShowEvEditor set HScroll1.Value first and then call this, so a body here
// can read the new value from the bar. ScrollX stays as it was.
void EventsEditorModel::HScroll1_Change() {}

// Called by CView_ShowEvEditor once VScroll1.Value has been clamped to the bar's range.
void EventsEditorModel::VScroll1_Change() {}

void EventsEditorModel::UpdateTimeRule() {}

void EventsEditorModel::UpdateMCNotesRule() {}

void EventsEditorModel::Update_RefLabels_Captions() {}

void EventsEditorModel::LoadMarks() {}

void EventsEditorModel::Align_SetAlignForDrums() {}

void EventsEditorModel::EventDeleted(std::int32_t EventID) {}

void EventsEditorModel::EventMoved(std::int32_t EventID, double NewTime, double AddTime) {}

void EventsEditorModel::EventResized(std::int32_t EventID, double NewLength, double AddTime) {}

void EventsEditorModel::EventNoteChanged(std::int32_t EventID, std::int32_t NewNote, std::int32_t AddNote) {}

void EventsEditorModel::EventPropertiesChanged(std::int32_t EventID) {}

void EventsEditorModel::UNDO_Create_SelectedIDs_List() {}

void EventsEditorModel::UNDO_Load_SelectedIDs_List() {}

void EventsEditorModel::UpdateMarksView() {}

void EventsEditorModel::LowerGridLines() {}

void EventsEditorModel::Label1_MouseDown(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {}

void EventsEditorModel::Label1_MouseMove(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {}

void EventsEditorModel::Label1_MouseUp(std::int32_t Index, std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {}

void EventsEditorModel::Label1_Click(std::int32_t Index) {}

// Like the two key handlers after it, answers false for any key.
bool EventsEditorModel::Drag_KeyDown(std::int32_t KeyCode, std::int32_t Shift) { return false; }

bool EventsEditorModel::Drag_KeyPress(std::int32_t KeyAscii) { return false; }

bool EventsEditorModel::Drag_KeyUp(std::int32_t KeyCode, std::int32_t Shift) { return false; }

void EventsEditorModel::MoveEvents_ScrollTimer_Tick() {}

void EventsEditorModel::ResizeEvents_ScrollTimer_Tick() {}

void EventsEditorModel::CopyModeTimer_Tick() {}

}  // namespace mvr
