#include "editors/events/EventsEditorModel.h"

// Members not built yet. Each group moves its definitions into its own file as it is written.

namespace mvr {

void EventsEditorModel::BuildViewRecord(std::int32_t Index, std::int32_t EventI, bool RecMode) {}

void EventsEditorModel::LoadData_From_ChannelClass() {}

void EventsEditorModel::AddEvent(std::int32_t ID, std::int32_t CC_Index, bool RecMode, bool SelectEvent) {}

void EventsEditorModel::Resize(std::int32_t Width, std::int32_t Height) {}

void EventsEditorModel::ResizeTimerTick() {}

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

bool EventsEditorModel::TimePos_SetCurTime(double CurTime, bool AutoScroll, bool UpdateMarkerOnly) { return false; }

void EventsEditorModel::TimePos_End() {}

void EventsEditorModel::HScroll1_Change() {}

void EventsEditorModel::VScroll1_Change() {}

void EventsEditorModel::UpdateTimeRule() {}

void EventsEditorModel::UpdateMCNotesRule() {}

void EventsEditorModel::Update_RefLabels_Captions() {}

void EventsEditorModel::LoadMarks() {}

void EventsEditorModel::Align_SetAlignForDrums() {}

void EventsEditorModel::CView_AddChannel_wCondition(std::int32_t ChannelID) {}

void EventsEditorModel::CView_UpdateChannel(std::int32_t ChannelID) {}

void EventsEditorModel::CView_HideEventsFromChannel(std::int32_t ChannelID) {}

std::int32_t EventsEditorModel::CView_ShowSelChannels(std::int32_t StartI) { return 0; }

void EventsEditorModel::UpdateMarksView() {}

void EventsEditorModel::LowerGridLines() {}

}  // namespace mvr
