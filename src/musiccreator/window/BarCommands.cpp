/*
 * Carries out the bar commands on the shared song MCSong and the arranger's clipboard. Each checks
 * its bar, selection or count first, so a refused command changes nothing and leaves no undo step.
 * Where a command pushes an undo step itself, that comes before any change, and a failed push
 * stops it. Paste, cut and chord removal act directly, while the other insertions and deletions
 * are handed to the BarMessages callbacks.
 */
#include "musiccreator/window/BarCommands.h"

#include "editors/events/EventsEditorMenus.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/ArrangerClipboard.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/ChordRulerLogic.h"
#include "platform/ui/Ui.h"

namespace mvr::arranger {

namespace {

void Redraw() {
    if (ArrangerHost* host = InstalledArrangerHost()) host->Update_View();
}

// Whether Bar is a bar in use.
bool BarInUse(std::int32_t Bar) {
    // pvUbound_BarsData is the last index in use, so it is included; the size test also keeps the
    // index inside the array.
    return Bar >= 0 && Bar <= MCSong.pvUbound_BarsData && Bar < static_cast<std::int32_t>(MCSong.Bars.size());
}

// The used events starting in bar Bar, of every lane.
template <class Each>
std::int32_t ForEventsOfBar(std::int32_t Bar, Each each) {
    // The bar is half open: bar 2 takes starts from 8.0 up to but not including 12.0. An event
    // that starts earlier and lasts into the bar is not counted.
    const float from = 4.0f * static_cast<float>(Bar);
    const float to = from + 4.0f;
    std::int32_t n = 0;
    for (MCData& d : MCSong.Events) {
        if (d.Used == 0 || !(d.StartTime >= from && d.StartTime < to)) continue;
        each(d);
        ++n;
    }
    return n;
}

}  // namespace

// --- The bar menu ----------------------------------------------------------------------------

bool BarMenu_Paste(std::int32_t MenuBarN) {
    if (ArrangerClipboard().ClipboardKind != ClipboardKind_Bars || !BarInUse(MenuBarN)) return false;
    if (!UndoPush(UndoPushKind::MusicCreator, kPasteCaption)) return false;
    return PasteBars(MenuBarN);
}

bool BarMenu_Cut() {
    const BarRun run = SelectedBarRun();
    if (run.First < 0) return false;
    if (!UndoPush(UndoPushKind::MusicCreator, kCutBarsCaption)) return false;
    // The copy must come before the removal, which takes the bars away. Its result is not tested,
    // so a selection with a gap still loses its first run.
    CopySelectedBars();
    Bars_Remove(run.First, run.Count());
    Redraw();
    return true;
}

bool BarMenu_Copy() { return CopySelectedBars(); }

bool BarMenu_Delete(const BarMessages& Send) {
    const BarRun run = SelectedBarRun();
    if (run.First < 0) return false;
    if (!UndoPush(UndoPushKind::MusicCreator, kDeleteBarsCaption)) return false;
    // Calling an empty std::function would throw, hence the test. The result is true even when no
    // callback is set.
    if (Send.DeleteBars) Send.DeleteBars(run.First, run.Count());
    return true;
}

// --- The bar chord menu ----------------------------------------------------------------------

bool RemoveBarChord(std::int32_t Bar) {
    if (!BarInUse(Bar)) return false;
    // Pushed before the question, so one undo step covers both the freed events and the chord.
    // Answering No keeps the events but still removes the chord.
    if (!UndoPush(UndoPushKind::MusicCreator, kChangeChordCaption)) return false;
    // The first pass only counts, so a bar without events asks nothing. The second marks events
    // unused instead of erasing them, which leaves the other records at their indexes.
    if (ForEventsOfBar(Bar, [](MCData&) {}) > 0 &&
        ui::MsgBox(kDeleteBarEventsQuestion, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes)
        ForEventsOfBar(Bar, [](MCData& d) { d.Used = 0; });
    MCSong.Bars[static_cast<std::size_t>(Bar)].HasChord = 0;
    Redraw();
    return true;
}

bool InsertFreeBar(std::int32_t Bar, const BarMessages& Send) {
    if (!BarInUse(Bar)) return false;
    if (!UndoPush(UndoPushKind::MusicCreator, kAddFreeBarCaption)) return false;
    if (Send.InsertBars) Send.InsertBars(Bar, 1);
    return true;
}

bool InsertMultipleBars(std::int32_t Bar, const std::optional<std::string>& Answer, const BarMessages& Send) {
    const std::optional<std::int32_t> n = ReadBarsCount(Answer);
    if (!n || !BarInUse(Bar)) return false;
    // No undo step is pushed here, unlike in InsertFreeBar; DeleteBar also leaves that to the
    // receiver of its message.
    if (Send.InsertBars) Send.InsertBars(Bar, *n);
    return true;
}

bool DeleteBar(std::int32_t Bar, const BarMessages& Send) {
    if (!BarInUse(Bar)) return false;
    if (Send.DeleteBars) Send.DeleteBars(Bar, 1);
    return true;
}

std::optional<BarChord> PreviousBarChord(std::int32_t Bar) {
    // Bar may equal the number of bars, since only the one before it is read: with 8 bars, Bar 8
    // reads index 7.
    if (Bar <= 0 || Bar > static_cast<std::int32_t>(MCSong.Bars.size())) return std::nullopt;
    const BarsData& b = MCSong.Bars[static_cast<std::size_t>(Bar - 1)];
    if (b.HasChord == 0) return std::nullopt;
    return BarChord{b.ChordNote, b.ChordType};
}

}  // namespace mvr::arranger
