// The riff reader on arbitrary bytes: at most 31 items, each a note-on or a
// note-off at a finite beat. The items then play in a distorted-guitar part,
// once at a root and octave taken from the bytes themselves (which may put its
// notes far beyond the MIDI range) and once at a root 0..11 and an octave byte
// 0..2: live over the part's length and beyond, and rendered. Every note sent
// or rendered lies in 0..127, a note-off goes out only for a sounding note, and
// nothing sounds once the part is muted.

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "../FuzzSupport.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/RiffFile.h"
#include "musiccreator/engine/mc_GuitarDistClass.h"

namespace {

using mvr::fuzz::Require;

constexpr double kLength = 8.0;
constexpr double kStep = 0.0625;

// Counts what the player has sounding, by note.
class CheckingBridge final : public mvr::MCNoteBridge {
public:
    CheckingBridge() : before_(mvr::SetMCNoteBridge(this)) {}
    ~CheckingBridge() override { mvr::SetMCNoteBridge(before_); }

    void ChannelNoteOn(std::int32_t, std::int32_t, std::int32_t, bool) override { Require(false); }
    void ChannelNoteOff(std::int32_t, std::int32_t, std::int32_t, bool) override { Require(false); }
    void OutNoteOn(std::int32_t, std::int32_t n, std::int32_t, bool) override {
        Require(n >= 0 && n <= 127);
        Require(!sounding_[static_cast<std::size_t>(n)]);  // a repeated note is ended first
        sounding_[static_cast<std::size_t>(n)] = true;
    }
    void OutNoteOff(std::int32_t, std::int32_t n, std::int32_t, bool) override {
        Require(n >= 0 && n <= 127);
        Require(sounding_[static_cast<std::size_t>(n)]);
        sounding_[static_cast<std::size_t>(n)] = false;
    }
    bool Silent() const {
        for (bool s : sounding_)
            if (s) return false;
        return true;
    }

private:
    std::array<bool, 128> sounding_{};
    mvr::MCNoteBridge* before_;
};

void PlayAndRender(const std::vector<mvr::RiffItem>& items, std::uint8_t root, std::uint8_t octave) {
    std::array<std::uint8_t, mvr::mcblock::kBytes> block{};
    mvr::MCCtrlBlock b(block.data());
    b.SetChordNote(root);
    b.SetOctave(octave);
    b.SetRiffSet(0);

    CheckingBridge bridge;
    {
        mvr::mc_GuitarDistClass player;
        player.StartTime = 2.0;
        player.EvLength = kLength;
        player.LoadRiff(block.data(), items);
        Require(player.TotalEvents == static_cast<std::int32_t>(items.size()) - 1);
        for (double t = 0.0; t <= kLength + 4.0; t += kStep) {
            const bool more = player.Play(player.StartTime + t);
            Require(more == !(t > kLength));
            Require(player.CurI >= 0 && player.CurI <= player.TotalEvents + 1);
        }
        player.MuteActiveNotes();
        Require(bridge.Silent());

        mvr::Render_MidiEventColClass list;
        player.Render_GetEvents(list);
        std::array<bool, 128> held{};
        for (const mvr::RenderEvent& e : list.Records()) {
            Require(e.Note >= 0 && e.Note <= 127);
            Require(e.Value == 0 || e.Value == 127);
            Require(e.Time >= player.StartTime && e.Time <= player.StartTime + kLength);
            bool& h = held[static_cast<std::size_t>(e.Note)];
            Require(h != (e.Value != 0));  // on only when silent, off only when sounding
            h = e.Value != 0;
        }
        for (bool h : held) Require(!h);  // the part's end ends every note

        // Played again, this time muted part-way: nothing sounds afterwards.
        player.LoadRiff(block.data(), items);
        player.Play(player.StartTime + 1.0);
        player.SetMuteStatus(-1);
        Require(bridge.Silent());
        player.Play(player.StartTime + kLength);
        Require(bridge.Silent());
        player.SetMuteStatus(0);
        player.Play(player.StartTime + kLength);
    }
    Require(bridge.Silent());  // releasing the player ends its notes
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<mvr::RiffItem> items = mvr::ParseRiff(std::string_view(reinterpret_cast<const char*>(data), size));
    Require(items.size() <= static_cast<std::size_t>(mvr::kRiffMaxItems));
    for (const mvr::RiffItem& i : items) {
        Require(i.Kind == mvr::kRiffNoteOn || i.Kind == mvr::kRiffNoteOff);
        Require(std::isfinite(i.Beat));
        Require(i.Kind == mvr::kRiffNoteOn || i.Sound == mvr::RiffSound::Plain);
    }
    const std::uint8_t first = size > 0 ? data[0] : 0;
    const std::uint8_t last = size > 0 ? data[size - 1] : 0;
    PlayAndRender(items, first, last);
    PlayAndRender(items, static_cast<std::uint8_t>(first % 12), static_cast<std::uint8_t>(last % 3));
    return 0;
}
