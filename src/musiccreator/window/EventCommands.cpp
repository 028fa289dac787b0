#include "musiccreator/window/EventCommands.h"

#include <algorithm>

#include "model/UndoPush.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

namespace {

constexpr std::uint8_t kRecomputeForChord = 255;
// The template's part of a block: from the first byte after the chord, the
// initialised flag and the recompute byte to the end of the field.
constexpr std::size_t kSettingsFrom = mcblock::kRecompute + 1;

void FreeSelectedEvents() {
    for (MCData& d : MCSong.Events)
        if (d.Selected == -1) d.Used = 0;
    FitBarsToSong(true);
}

}  // namespace

bool ToggleTemplate(std::int32_t EventI) {
    MCData* e = UsedEventAt(EventI);
    if (e == nullptr) return false;
    const std::int16_t was = e->IsTemplate;
    ClearTrackTemplates(e->TrackID);
    e->IsTemplate = static_cast<std::int16_t>(~was);
    if (ArrangerHost* host = InstalledArrangerHost()) host->Update_View();
    return true;
}

std::int32_t LaneTemplate(std::int16_t TrackID) {
    for (std::size_t j = 0; j < MCSong.Events.size(); ++j) {
        const MCData& d = MCSong.Events[j];
        if (d.Used == -1 && d.TrackID == TrackID && d.IsTemplate != 0) return static_cast<std::int32_t>(j);
    }
    return -1;
}

std::int32_t CopyTemplateSettings(const std::function<void(std::int32_t EventI)>& LoadWorkerCtrl) {
    std::int32_t changed = 0;
    // The recompute may pass blocks back into the song, never add events: the
    // array keeps its size, but records are taken by index all the same.
    for (std::size_t i = 0; i < MCSong.Events.size(); ++i) {
        if (MCSong.Events[i].Selected != -1) continue;
        const std::int32_t j = LaneTemplate(MCSong.Events[i].TrackID);
        if (j < 0) continue;
        if (changed == 0 && !UndoPush(UndoPushKind::MusicCreator, kTemplateSettingsCaption)) return -1;
        MCData& e = MCSong.Events[i];
        const MCData& t = MCSong.Events[static_cast<std::size_t>(j)];
        std::copy(t.CtrlData.begin() + kSettingsFrom, t.CtrlData.end(), e.CtrlData.begin() + kSettingsFrom);
        e.CtrlData[mcblock::kRecompute] = kRecomputeForChord;
        ++changed;
        if (LoadWorkerCtrl) LoadWorkerCtrl(static_cast<std::int32_t>(i));
    }
    return changed;
}

bool DeleteSelectedEvents() {
    if (!UndoPush(UndoPushKind::MusicCreator, kDeleteEventsCaption)) return false;
    FreeSelectedEvents();
    return true;
}

bool CutSelectedEvents() {
    if (!UndoPush(UndoPushKind::MusicCreator, kCutEventsCaption)) return false;
    CopySelectedEvents();
    FreeSelectedEvents();
    return true;
}

}  // namespace mvr::arranger
