#pragma once
// A recording system of the test's own: devices with their formats and inputs,
// each open counted, so that a test sees which devices were opened and that none
// stays open. A missing input may be reported as the end of the list or as a
// failing read (both end the enumeration).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/RecordingDevices.h"

namespace mvr::test {

class FakeRecordingSystem : public audio::RecordingSystem {
public:
    struct Device {
        std::string description;
        std::string name;              // its own name in the sound system (may be empty)
        audio::RecordingFormats formats{{44100}, true, 2};
        std::vector<audio::RecordingInput> inputs{{"Input", true}};
        bool opens = true;             // false: opening fails
        bool tellsFormats = true;      // false: the formats cannot be read
        bool exclusive = true;         // switching one input on switches the others off
    };

    std::vector<Device> devices;
    std::vector<int> opened;                           // every device opened, in order
    std::vector<std::pair<int, int>> switchedOn;       // (device, input) of every switch
    int openNow = 0;                                   // sessions not closed yet
    int maxOpenAtOnce = 0;

    Device& Add(std::string description) {
        devices.push_back(Device{std::move(description)});
        return devices.back();
    }

    std::optional<std::string> DeviceDescription(int device) override {
        if (device < 0 || device >= static_cast<int>(devices.size())) return std::nullopt;
        return devices[static_cast<std::size_t>(device)].description;
    }

    std::string DeviceName(int device) override {
        if (device < 0 || device >= static_cast<int>(devices.size())) return {};
        return devices[static_cast<std::size_t>(device)].name;
    }

    std::unique_ptr<audio::RecordingSession> Open(int device) override {
        opened.push_back(device);
        if (device < 0 || device >= static_cast<int>(devices.size())) return nullptr;
        if (!devices[static_cast<std::size_t>(device)].opens) return nullptr;
        return std::make_unique<Session>(*this, device);
    }

private:
    class Session : public audio::RecordingSession {
    public:
        Session(FakeRecordingSystem& s, int device) : s_(s), device_(device) {
            ++s_.openNow;
            if (s_.openNow > s_.maxOpenAtOnce) s_.maxOpenAtOnce = s_.openNow;
        }
        ~Session() override { --s_.openNow; }
        std::optional<audio::RecordingFormats> Formats() override {
            if (!D().tellsFormats) return std::nullopt;
            return D().formats;
        }
        std::optional<audio::RecordingInput> Input(int k) override {
            if (k < 0 || k >= static_cast<int>(D().inputs.size())) return std::nullopt;
            return D().inputs[static_cast<std::size_t>(k)];
        }
        bool SwitchInputOn(int k) override {
            if (k < 0 || k >= static_cast<int>(D().inputs.size())) return false;
            s_.switchedOn.emplace_back(device_, k);
            for (std::size_t i = 0; i < D().inputs.size(); ++i) {
                if (static_cast<int>(i) == k) D().inputs[i].on = true;
                else if (D().exclusive) D().inputs[i].on = false;
            }
            return true;
        }

    private:
        Device& D() { return s_.devices[static_cast<std::size_t>(device_)]; }
        FakeRecordingSystem& s_;
        int device_;
    };
};

}  // namespace mvr::test
