// PLACEHOLDER: the mc_GuitarCleanClass part player; its owner replaces this file.
#include "musiccreator/engine/mc_GuitarCleanClass.h"

namespace mvr {

mc_GuitarCleanClass::~mc_GuitarCleanClass() = default;
void mc_GuitarCleanClass::SetMuteStatus(std::int16_t) {}
bool mc_GuitarCleanClass::Play(double) { return false; }
Render_MidiEventColClass& mc_GuitarCleanClass::Render_GetEvents(Render_MidiEventColClass& List) { return List; }
void mc_GuitarCleanClass::MuteActiveNotes() {}
void mc_GuitarCleanClass::LoadData(const std::uint8_t*) {}

}  // namespace mvr
