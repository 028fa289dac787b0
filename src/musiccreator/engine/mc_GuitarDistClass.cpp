// PLACEHOLDER: the mc_GuitarDistClass part player; its owner replaces this file.
#include "musiccreator/engine/mc_GuitarDistClass.h"

namespace mvr {

mc_GuitarDistClass::~mc_GuitarDistClass() = default;
void mc_GuitarDistClass::SetMuteStatus(std::int16_t) {}
bool mc_GuitarDistClass::Play(double) { return false; }
Render_MidiEventColClass& mc_GuitarDistClass::Render_GetEvents(Render_MidiEventColClass& List) { return List; }
void mc_GuitarDistClass::MuteActiveNotes() {}
void mc_GuitarDistClass::LoadData(const std::uint8_t*) {}

}  // namespace mvr
