// PLACEHOLDER: the mc_DrumsClass part player; its owner replaces this file.
#include "musiccreator/engine/mc_DrumsClass.h"

namespace mvr {

mc_DrumsClass::~mc_DrumsClass() = default;
void mc_DrumsClass::SetMuteStatus(std::int16_t) {}
bool mc_DrumsClass::Play(double) { return false; }
Render_MidiEventColClass& mc_DrumsClass::Render_GetEvents(Render_MidiEventColClass& List) { return List; }
void mc_DrumsClass::MuteActiveNotes() {}
void mc_DrumsClass::LoadData(const std::uint8_t*) {}

}  // namespace mvr
