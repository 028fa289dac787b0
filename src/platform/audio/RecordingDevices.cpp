/*
 * Answers the program's questions about recording devices by opening a session, reading it and
 * letting it close before returning. The listing walks device numbers until the system has no
 * description for one, keeps the devices that pass the format check, then makes look-alike texts
 * distinct in two passes. The input functions take the device number stored in an entry, not its
 * place in the list, since devices left out leave gaps.
 */
#include "platform/audio/RecordingDevices.h"

#include <algorithm>

namespace mvr::audio {

bool RecordsCdQuality(const RecordingFormats& formats) {
    // The rate must be listed exactly: a device that gives only 48000 fails, as does one with no
    // rates.
    const bool rate = std::find(formats.rates.begin(), formats.rates.end(), 44100u) != formats.rates.end();
    return rate && formats.sixteenBit && formats.channels >= 1;
}

std::vector<RecordingDeviceEntry> ListRecordingDevices(RecordingSystem& system,
                                                       const std::function<void()>& afterEach) {
    std::vector<RecordingDeviceEntry> out;
    for (int device = 0;; ++device) {
        std::optional<std::string> description = system.DeviceDescription(device);
        if (!description) break;
        {
            std::unique_ptr<RecordingSession> session = system.Open(device);
            if (session) {
                const std::optional<RecordingFormats> formats = session->Formats();
                if (formats && RecordsCdQuality(*formats))
                    out.push_back(RecordingDeviceEntry{device, std::move(*description)});
            }
        }  // closed before the pending events run
        if (afterEach) afterEach();
    }
    // Entries that would look alike get what tells them apart.
    const auto count = [&out](const std::string& text) {
        return std::count_if(out.begin(), out.end(),
                             [&](const RecordingDeviceEntry& e) { return e.description == text; });
    };
    // The new texts are gathered apart because `count` reads the descriptions in `out`; changing
    // those in place would make the second of two twins look unique.
    std::vector<std::string> shown;
    for (const RecordingDeviceEntry& e : out) {
        if (count(e.description) < 2) {
            shown.push_back(e.description);
            continue;
        }
        const std::string name = system.DeviceName(e.device);
        // Two devices called "USB Audio" become "USB Audio (hw:1,0)" and "USB Audio (hw:2,0)";
        // number 3 without a name becomes "USB Audio (device 3)".
        shown.push_back(e.description + " (" + (name.empty() ? "device " + std::to_string(e.device) : name) + ")");
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Own names that are alike too: the device number decides.
        const bool twice = std::count(shown.begin(), shown.end(), shown[i]) > 1;
        out[i].description = twice ? shown[i] + " #" + std::to_string(out[i].device) : shown[i];
    }
    return out;
}

RecordingInputList ListRecordingInputs(RecordingSystem& system, int device) {
    RecordingInputList out;
    std::unique_ptr<RecordingSession> session = system.Open(device);
    if (!session) return out;
    for (int k = 0;; ++k) {
        std::optional<RecordingInput> input = session->Input(k);
        if (!input) break;
        out.names.push_back(std::move(input->name));
        // No break here: the names after this one are still needed, and a later input that is on
        // replaces the earlier choice.
        if (input->on) out.selected = k;
    }
    return out;
}

bool SwitchRecordingInputOn(RecordingSystem& system, int device, int input) {
    std::unique_ptr<RecordingSession> session = system.Open(device);
    return session && session->SwitchInputOn(input);
}

}  // namespace mvr::audio
