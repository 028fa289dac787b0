// PLACEHOLDER: the part wrapper; its owner replaces this file.
#include "musiccreator/engine/MC_PlayerWrapperClass.h"

namespace mvr {

void MC_PlayerWrapperClass::SetStyle(std::int32_t) {}
void MC_PlayerWrapperClass::SetClassParams(double, double, std::int32_t, bool) {}
void MC_PlayerWrapperClass::LoadData(const std::array<std::uint8_t, 201>&) {}
bool MC_PlayerWrapperClass::Play(double) { return false; }
void MC_PlayerWrapperClass::MuteActiveNotes() {}
void MC_PlayerWrapperClass::SetMuteStatus(std::int16_t) {}
Render_MidiEventColClass& MC_PlayerWrapperClass::Render_GetEvents(Render_MidiEventColClass& List) { return List; }

}  // namespace mvr
