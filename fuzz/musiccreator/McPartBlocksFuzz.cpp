// Arbitrary 200-byte settings blocks, as project files, undo snapshots and
// keyboard layouts may hand them over, through each part box kind's logic: the
// view's steps, key settings and changes, the menus' answers (in range and
// not), pointer presses, drags and releases, and resizes, in an order the bytes
// after the block choose. After every step the shown texts name table entries
// only (a root is one of the note names, a piano chord has one to six notes in
// the MIDI range), and at the end every byte the kind does not name is as it
// was loaded. The clean-guitar box's fits leave no pattern or 2..9 string
// numbers at its speed; the drums box enables only rows its pattern uses.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../FuzzSupport.h"
#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "musiccreator/parts/BassBoxLogic.h"
#include "musiccreator/parts/CleanGuitarBoxLogic.h"
#include "musiccreator/parts/CleanGuitarVoicing.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "musiccreator/parts/GuitarDistBoxLogic.h"
#include "musiccreator/parts/PianoBoxLogic.h"

namespace {

using mvr::PartBlock;
using mvr::PartBoxLogic;
using mvr::fuzz::Require;

// Reads the bytes after the block, one at a time; 0 once they run out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    // A menu answer: mostly -1..12, now and then far out.
    std::int32_t Answer() {
        const std::uint8_t b = Next();
        if (b >= 0xF0) return static_cast<std::int32_t>(static_cast<std::int8_t>(Next())) * 1000;
        return static_cast<std::int32_t>(b % 15) - 1;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool IsNoteName(const std::string& s) {
    for (const auto& spelling : mvr::NoteNameTable)
        if (std::find(spelling.begin(), spelling.end(), s) != spelling.end()) return true;
    return false;
}

bool IsChordName(const std::string& s) {
    for (const auto& spelling : mvr::NoteNameTable)
        for (const std::string& root : spelling)
            if (s.rfind(root, 0) == 0) {
                const std::string symbol = s.substr(root.size());
                for (const mvr::ChordTypeEntry& t : mvr::ChordTypeTable)
                    if (t.Symbol == symbol) return true;
            }
    return false;
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Pattern menus as a folder may list them: "--", a name, a name beyond 40 characters.
const std::vector<std::string>& Captions() {
    static const std::vector<std::string> captions = {"--", "Walk", std::string(50, 'x'), "Heavy Riff"};
    return captions;
}

// Picking patterns as a menu or a damaged block may hold them.
const std::vector<std::string>& PickCaptions() {
    static const std::vector<std::string> captions = {
        "1 2 3 4 5 6", "6 5 4 3 2 1", "1 7", "--", "  3   1 ", "9 9 9 9 9 9 9 9 9 9", "Travis 1", std::string(30, '1'), "0 0"};
    return captions;
}

// After a fit: no pattern, or 2..9 steps of string numbers 0..6 at the shown speed.
void CheckFitted(const PartBlock& b) {
    const std::uint8_t count = b[mvr::cleanguitar::kStepCount];
    const std::int16_t delay = static_cast<std::int16_t>(b[mvr::cleanguitar::kPickingDelay] |
                                                         (b[mvr::cleanguitar::kPickingDelay + 1] << 8));
    if (count == 0) {
        Require(delay == -1);
        return;
    }
    Require(count >= 2 && count <= 9);
    for (std::size_t i = 0; i < count; ++i) Require(b[mvr::cleanguitar::kSteps + i] <= 6);
    Require(delay == mvr::PickingDelay(b[64]) && delay >= -1004 && delay <= -1000);
}

// One kind: how to make it, the byte ranges it names ([from, to) besides the
// four header bytes), its three menu answers, and what its shown texts must be.
struct Kind {
    std::function<std::unique_ptr<PartBoxLogic>()> make;
    std::vector<std::pair<std::size_t, std::size_t>> named;
    std::function<void(PartBoxLogic&, int which, Bytes&)> choose;
    std::function<void(const PartBoxLogic&, bool voiced)> check;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        // Piano: the chord record's count, octave, root, type, notes, steps, step time.
        {[] { return std::make_unique<mvr::PianoBoxLogic>(); },
         {{4, 5}, {25, 26}, {36, 44}, {50, 51}, {62, 64}},
         [](PartBoxLogic& l, int which, Bytes& in) {
             auto& p = static_cast<mvr::PianoBoxLogic&>(l);
             if (which == 0) {
                 p.LoadChordsInKey();
                 const std::int32_t note = in.Answer();
                 p.ChooseChord(note, in.Answer());
             } else {
                 p.ChooseOctave(in.Answer());
             }
         },
         [](const PartBoxLogic& l, bool voiced) {
             const auto& p = static_cast<const mvr::PianoBoxLogic&>(l);
             Require(p.ChordCaption().empty() || IsChordName(p.ChordCaption()));
             Require(p.OctaveField().empty() || IsNumber(p.OctaveField()));
             const PartBlock& b = p.Block();
             // Just voiced: one to six MIDI notes at octave 1..6, root first.
             if (voiced) {
                 Require(b[25] >= 1 && b[25] <= 6);
                 Require(b[4] >= 1 && b[4] <= 6);
                 for (std::size_t i = 0; i < b[4]; ++i) Require(b[38 + i] <= 127 && b[38 + i] >= b[38]);
                 Require(b[38] % 12 == b[0] % 12);
             }
         }},
        // Bass: Fill name and flag, InitMark, Pre name and flag, key root.
        {[] { return std::make_unique<mvr::BassBoxLogic>(); },
         {{4, 171}},
         [](PartBoxLogic& l, int which, Bytes& in) {
             auto& b = static_cast<mvr::BassBoxLogic&>(l);
             b.LoadChordsInKey();
             const std::int32_t a = in.Answer();
             if (which == 0)
                 b.ChooseRoot(a, in.Answer());
             else if (which == 1)
                 b.ChoosePre(a, Captions());
             else
                 b.ChooseFill(a, Captions());
         },
         [](const PartBoxLogic& l, bool voiced) {
             const auto& b = static_cast<const mvr::BassBoxLogic&>(l);
             Require(b.RootCaption().empty() || IsNoteName(b.RootCaption()));
         }},
        // Distorted guitar: riff name and flag, InitMark, octave.
        {[] { return std::make_unique<mvr::GuitarDistBoxLogic>(); },
         {{4, 89}},
         [](PartBoxLogic& l, int which, Bytes& in) {
             auto& d = static_cast<mvr::GuitarDistBoxLogic&>(l);
             d.LoadChordsInKey();
             const std::int32_t a = in.Answer();
             if (which == 0)
                 d.ChooseRoot(a, in.Answer());
             else if (which == 1)
                 d.ChooseRiff(a, Captions());
             else
                 d.ChooseOctave(a);
         },
         [](const PartBoxLogic& l, bool voiced) {
             const auto& d = static_cast<const mvr::GuitarDistBoxLogic&>(l);
             Require(d.RootCaption().empty() || IsNoteName(d.RootCaption()));
             Require(d.OctaveField().empty() || IsNumber(d.OctaveField()));
         }},
        // Clean guitar: the chord record's count, octave, guitar flag, root, type, notes,
        // repeat, finger-pick flag and number, steps, step time; speed; both pattern texts.
        {[] { return std::make_unique<mvr::CleanGuitarBoxLogic>(); },
         {{4, 5}, {25, 28}, {36, 45}, {46, 60}, {62, 145}},
         [](PartBoxLogic& l, int which, Bytes& in) {
             auto& c = static_cast<mvr::CleanGuitarBoxLogic&>(l);
             const bool picking = c.Block()[mvr::cleanguitar::kFingerpick] == 0 &&
                                  c.Block()[mvr::cleanguitar::kFingerpick + 1] == 0;
             if (which == 0) {
                 c.LoadChordsInKey();
                 const std::int32_t note = in.Answer();
                 c.ChooseChord(note, in.Answer());
             } else if (which == 1) {
                 const std::int32_t clicked = in.Answer();
                 const std::string& caption = PickCaptions()[in.Next() % PickCaptions().size()];
                 const std::int32_t group = in.Next() % 3 == 0 ? 10 : in.Answer();
                 c.ChoosePattern(clicked, caption, group, in.Answer());
                 if (clicked != -1 && group != 10) CheckFitted(c.Block());
             } else {
                 const std::uint8_t what = in.Next() % 3;
                 what == 0 ? c.Faster() : what == 1 ? c.Slower() : c.ToggleRepeat();
                 if (what < 2) {
                     Require(c.Block()[64] <= 4);
                     if (picking) CheckFitted(c.Block());
                 }
             }
         },
         [](const PartBoxLogic& l, bool voiced) {
             const auto& c = static_cast<const mvr::CleanGuitarBoxLogic&>(l);
             Require(c.ChordCaption().empty() || IsChordName(c.ChordCaption()));
             const std::string& speed = c.SpeedCaption();
             Require(speed.empty() || speed == "1/1" || speed == "1/2" || speed == "1/4" || speed == "1/8" ||
                     speed == "1/16");
             const PartBlock& b = c.Block();
             if (voiced) {
                 Require(b[mvr::cleanguitar::kNoteCount] <= 6 && b[mvr::cleanguitar::kOctave] == 3);
                 for (std::size_t i = 0; i < b[mvr::cleanguitar::kNoteCount]; ++i)
                     Require(b[mvr::cleanguitar::kNotes + i] <= 127);
             }
         }},
        // Drums: the pattern flag, name and optional groups (no patterns folder here:
        // every named pattern counts as missing).
        {[] { return std::make_unique<mvr::DrumsBoxLogic>(); },
         {{4, 96}},
         [](PartBoxLogic& l, int which, Bytes& in) {
             auto& d = static_cast<mvr::DrumsBoxLogic&>(l);
             static const std::vector<std::string> captions = {"Browse...", "-", "Rock", std::string(45, 'y')};
             if (which == 0) {
                 d.ChoosePattern(in.Answer(), captions);
             } else if (which == 1) {
                 const std::uint8_t bits = in.Next();
                 std::array<bool, mvr::kDrumOptionalGroups> checked{};
                 for (std::size_t i = 0; i < checked.size(); ++i) checked[i] = (bits >> i) & 1;
                 d.BrowserClosed(bits & 0x80, captions[in.Next() % captions.size()], checked);
             } else {
                 const bool toggled = d.ToggleRow(in.Answer());
                 Require(!toggled);  // no pattern is readable, so no row is enabled
             }
             (void)d.PatternToEdit();
         },
         [](const PartBoxLogic& l, bool) {
             const auto& d = static_cast<const mvr::DrumsBoxLogic&>(l);
             for (std::size_t i = 0; i < d.Rows().size(); ++i) {
                 const mvr::DrumsRow& row = d.Rows()[i];
                 Require(row.Enabled == d.Groups().GroupUsed[i] && (!row.Checked || row.Enabled));
             }
             Require(d.PatternButtonWidth() >= 5);
         }},
    };
    return kinds;
}

bool Named(const Kind& kind, std::size_t at) {
    if (at < 4) return true;
    for (const auto& [from, to] : kind.named)
        if (at >= from && at < to) return true;
    return false;
}

void RunKind(const Kind& kind, const PartBlock& loaded, const std::uint8_t* ops, std::size_t size) {
    std::unique_ptr<PartBoxLogic> box = kind.make();
    box->ctrlDataChanged = [&](const PartBlock& b, const std::string&) { Require(&b == &box->Block()); };
    box->ItemAction = [&](std::int32_t code) { Require(box->FindItem(code) != nullptr); };
    box->LoadData(loaded);
    Bytes in(ops, size);
    for (int step = 0; step < 96 && in.More(); ++step) {
        const std::uint8_t op = in.Next();
        const bool keyChange = op % 10 == 1;
        switch (op % 10) {
            case 0: box->UpdateView(); break;
            case 1: {
                const std::int32_t root = in.Next() % 12;
                box->KeyChanged(root, in.Next() & 1);
                break;
            }
            case 2: {
                const std::int32_t root = in.Next() % 12;
                box->SetKey(root, in.Next() & 1);
                break;
            }
            case 3: kind.choose(*box, 0, in); break;
            case 4: kind.choose(*box, 1, in); break;
            case 5: kind.choose(*box, 2, in); break;
            case 6: {
                const std::int32_t button = 1 + (in.Next() % 2);
                const double x = static_cast<std::int8_t>(in.Next()) + 40.0;
                const double y = static_cast<std::int8_t>(in.Next()) + 40.0;
                box->MouseDown(button, 0, x, y);
                break;
            }
            case 7: {
                const double x = static_cast<std::int8_t>(in.Next()) + 40.0;
                box->MouseMove(in.Next() % 3, 0, x, static_cast<std::int8_t>(in.Next()) + 40.0);
                break;
            }
            case 8: {
                const std::int32_t button = 1 + (in.Next() % 2);
                box->MouseUp(button, in.Next() & 7, static_cast<std::int8_t>(in.Next()) + 40.0, 40.0);
                box->Click();
                box->ButtonTimerTick();
                break;
            }
            default: box->Resize(in.Next(), in.Next()); break;
        }
        kind.check(*box, keyChange);
    }
    const PartBlock& out = box->Block();
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!Named(kind, i)) Require(out[i] == loaded[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        mvr::InitNoteNames();
        mvr::InitChordTypes();
        return true;
    }();
    (void)ready;
    if (size < mvr::kPartBlockBytes) return 0;
    PartBlock loaded{};
    std::memcpy(loaded.data(), data, loaded.size());
    for (const Kind& kind : Kinds()) RunKind(kind, loaded, data + loaded.size(), size - loaded.size());
    return 0;
}
