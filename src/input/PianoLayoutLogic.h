#pragma once
// What the piano layout window decides: a six-octave piano of 72 keys (key i
// sounds note i + 24, C1 to B6) on which notes are picked with the mouse, in
// chord mode (two to six notes) or single-note mode (one note, a volume and,
// where allowed, the variable octave). The window draws the keys from here and
// forwards the clicks. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mvr {

class PianoLayoutLogic {
public:
    static constexpr std::int32_t kKeys = 72;
    static constexpr std::int32_t kLowestNote = 24;
    static constexpr std::int32_t kOctaves = 6;
    static constexpr std::int32_t kMaxChosen = 6;
    // Colours as the program stores them, 0x00BBGGRR.
    static constexpr std::uint32_t kWhite = 0xFFFFFF;
    static constexpr std::uint32_t kBlack = 0x404040;
    static constexpr std::uint32_t kSelected = 0xFFC0C0;
    static constexpr std::uint32_t kOffRange = 0xDFD2D0;

    static constexpr std::int32_t kChordMode = 0;
    static constexpr std::int32_t kSingleNoteMode = 1;

    enum class OkResult { Done, TooManyNotes, NoNote, FewerThanTwo };

    static bool IsWhiteKey(std::int32_t Key);
    static std::uint32_t NormalColour(std::int32_t Key);
    static std::int32_t NoteOfKey(std::int32_t Key) { return Key + kLowestNote; }

    // The chosen notes as the caller passes and takes them: count, then the notes.
    using ChordArray = std::array<std::uint8_t, kMaxChosen + 1>;

    PianoLayoutLogic();

    std::int32_t Mode = kChordMode;
    std::int32_t ExitValue = 0;

    // Selects the key of each note (note - 24); notes outside 24..95 are ignored.
    void SetChord(std::int32_t Count, const std::uint8_t* Notes);
    void GetChord(ChordArray& Chord) const;

    // A left click on key `Key` (or its letter): in single-note mode the key
    // becomes the only selected one; in chord mode it toggles. A disabled key
    // takes no click.
    void Click(std::int32_t Key);
    // The "Variable Octave" box: ticked, only octaves 3 to 5 ("+0" to "+2") can
    // be chosen; the keys of the others lose their selection and are disabled.
    void SetVariableOctave(bool On);
    bool VariableOctave() const { return variableOctave_; }

    // "Ok": the selected notes from the lowest up, checked against the mode.
    // Done sets the exit value 1 and keeps the notes for GetChord.
    OkResult Ok();

    // The keys as drawn.
    bool Selected(std::int32_t Key) const { return keys_[Index(Key)].Selected; }
    bool Enabled(std::int32_t Key) const { return keys_[Index(Key)].Enabled; }
    std::uint32_t Colour(std::int32_t Key) const { return keys_[Index(Key)].Colour; }
    // A selected key's tag: its normal colour in decimal; empty for others.
    const std::string& Tag(std::int32_t Key) const { return keys_[Index(Key)].Tag; }
    // The header of octave k (0..5) and whether its frame shows.
    std::string Header(std::int32_t Octave) const;
    bool FrameShown(std::int32_t Octave) const;
    // The notes of the selected keys, lowest first.
    std::vector<std::int32_t> SelectedNotes() const;

private:
    struct Key {
        bool Selected = false;
        bool Enabled = true;
        std::uint32_t Colour = kWhite;
        std::string Tag;
    };
    static std::size_t Index(std::int32_t Key);
    void Select(std::int32_t Key);
    void Unselect(std::int32_t Key);
    bool InVariableRange(std::int32_t Key) const { return Key >= 24 && Key < 60; }

    std::array<Key, kKeys> keys_{};
    ChordArray chosen_{};
    bool variableOctave_ = false;
};

}  // namespace mvr
