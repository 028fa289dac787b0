// Importing a WAV file into a lane of the audio editor: the Open dialog, the
// file's checks, its copy into the project's audio folder and the new clip.

#include <string>

#include "audio/ClipFileOps.h"
#include "audio/editor/AudioEditorModel.h"
#include "editors/EditorServices.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"

namespace mvr {

void AudioEditorModel::ImportWavFile(std::int16_t Take, double StartTime) {
    const ui::FileDialogResult chosen = ui::ShowOpenDialog(ui::FileDialogRequest{
        kImportDialogTitle, {{"Wav Files (*.wav)", "*.wav"}, {"All Files (*.*)", "*.*"}}, 0});
    DialogClosed();
    if (chosen.Cancelled) return;
    std::string path = chosen.Path();
    if (chosen.FilterIndex == 1 && !fs::Exists(path)) path += ".wav";
    if (!fs::Exists(path)) {
        ui::ShowError("Can't open file: " + path);
        return;
    }
    std::int32_t fileN = 0, lengthMS = 0;
    if (!Import_WavFile(path, fileN, lengthMS)) return;
    AudioClipData clip;
    clip.Used = 0;
    clip.LengthMS = lengthMS;
    clip.FadeInEndMS = -1;
    clip.FadeOutStartMS = -1;
    clip.Take = Take;
    clip.FileN = fileN;
    EditorSendMsg(Msg_AddEvent, ChannelID, EventType_AudioClip, StartTime, static_cast<const AudioClipData*>(&clip));
    EditorSendMsg(Msg_AddEventsDone, ChannelID);
}

}  // namespace mvr
