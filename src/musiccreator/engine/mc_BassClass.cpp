// PLACEHOLDER: the mc_BassClass part player; its owner replaces this file.
#include "musiccreator/engine/mc_BassClass.h"

namespace mvr {

mc_BassClass::~mc_BassClass() = default;
void mc_BassClass::SetMuteStatus(std::int16_t) {}
bool mc_BassClass::Play(double) { return false; }
Render_MidiEventColClass& mc_BassClass::Render_GetEvents(Render_MidiEventColClass& List) { return List; }
void mc_BassClass::MuteActiveNotes() {}
void mc_BassClass::LoadData(const std::uint8_t*) {}

}  // namespace mvr
