// Arbitrary 200-byte settings blocks, as project files, undo snapshots and
// keyboard layouts may hand them over, through each part box kind's logic: the
// view's steps, key settings and changes, the menus' answers (in range and
// not), pointer presses, drags and releases, and resizes, in an order the bytes
// after the block choose. After every step the shown texts name table entries
// only (a root is one of the note names, a piano chord has one to six notes in
// the MIDI range), and at the end every byte the kind does not name is as it
// was loaded.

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
