#pragma once
// The devices of the sound systems we use through RtAudio, PulseAudio's before
// ALSA's: the output and the recording side both walk them this way.

#include <rtaudio/RtAudio.h>

#include <vector>

namespace mvr::audio {

// Calls Visit(api, deviceNumber, info) for every device RtAudio could probe, on
// each of the sound systems compiled in. A sound system that fails is skipped.
template <class Visit>
void ForEachRtAudioDevice(Visit&& visit) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}) {
        bool has = false;
        for (RtAudio::Api c : compiled) has = has || c == api;
        if (!has) continue;
        try {
            RtAudio rt(api);
            rt.showWarnings(false);
            const unsigned int count = rt.getDeviceCount();
            for (unsigned int i = 0; i < count; ++i) {
                const RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
                if (info.probed) visit(api, i, info);
            }
        } catch (const RtAudioError&) {
        }
    }
}

}  // namespace mvr::audio
