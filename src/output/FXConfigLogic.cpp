/*
 * Translates between an effect's parameter record and the editor's sliders, and between preset
 * names and files. The type number from FXEffectByName selects the branch in FXRecordToSliders and
 * FXSlidersToRecord, which both work on Words, the record's bytes as 32-bit words. Sliders hold
 * whole numbers, so a trip from record to sliders and back can shift a value. FXPresetName
 * prepares the name that FXFindPresetFile and FXPresetSavePath extend with ".dat".
 */
#include "output/FXConfigLogic.h"

#include <cmath>
#include <cstring>

#include "base/Utilities.h"
#include "output/FXRecords.h"
#include "output/OutputFX.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {
namespace {

const std::array<FXEffectInfo, 5> kEffects = {{
    {FXName_Reverb, FXType_Reverb, "FX Setup [Reverb]", 2},
    {FXName_Chorus, FXType_Chorus, "FX Setup [Chorus]", 0},
    {FXName_Flanger, FXType_Flanger, "FX Setup [Flanger]", 3},
    {FXName_Echo, FXType_Echo, "FX Setup [Echo]", 1},
    {FXName_Distortion, FXType_Distortion, "FX Setup [Distortion]", 4},
}};

// Nearest integer, halves to the even neighbour.
std::int32_t Nearest(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }
// The value is narrowed to -1..1000 before the cast, because converting an out-of-range double to
// an integer is undefined; NaN and infinities become 0. So 66.67 gives 67, and 1200 gives 1000,
// then 200.
std::int32_t Slider(double v) {
    const std::int32_t n = std::isfinite(v) ? Nearest(std::fmax(-1.0, std::fmin(v, 1000.0))) : 0;
    return n < 0 ? 0 : (n > kFXSliderMax ? kFXSliderMax : n);
}
// -Int(x) without a negative zero.
float NegFloor(double x) {
    // Negating a zero would give -0.0, whose sign bit would show in the record's bytes. For reverb
    // slider 100, x is about 48.00008 and the result is -48.
    const double f = std::floor(x);
    return f == 0.0 ? 0.0f : static_cast<float>(-f);
}
// Turns a two-state slider into its integer: 0..99 give 0 and 100..199 give 1. Position 200 would
// give 2, so it is folded into 1.
std::int32_t FixOneOrZero(std::int32_t v) {
    const std::int32_t f = v / 100;  // Fix: the fraction dropped
    return f == 2 ? 1 : f;
}

// A record's fields as 32-bit words, read from and written to its bytes.
struct Words {
    std::array<std::uint32_t, 7> w{};
    explicit Words(std::string_view bytes) {
        for (std::size_t i = 0; i < w.size(); ++i) {
            std::uint32_t v = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                const std::size_t at = i * 4 + b;
                // Assembles each word from its lowest byte up, whatever the machine's byte order;
                // missing bytes stay zero and bytes past the 28th are ignored.
                if (at < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << (8 * b);
            }
            w[i] = v;
        }
    }
    Words() = default;
    float F(int i) const {
        float f;
        std::memcpy(&f, &w[static_cast<std::size_t>(i)], 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    std::int32_t I(int i) const { return static_cast<std::int32_t>(w[static_cast<std::size_t>(i)]); }
    void SetF(int i, double v) {
        const float f = static_cast<float>(v);
        std::memcpy(&w[static_cast<std::size_t>(i)], &f, 4);
    }
    void SetI(int i, std::int32_t v) { w[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v); }
    // The count is in words, not bytes: 4, 5 or 7 gives a record of 16, 20 or 28 bytes. It must
    // not exceed 7, the size of the array.
    std::string Bytes(int count) const {
        io::BinaryWriter out;
        for (int i = 0; i < count; ++i) out.WriteUInt32(w[static_cast<std::size_t>(i)]);
        return out.Take();
    }
};

// Chorus and flanger share a layout: mix, depth, feedback, frequency, waveform,
// delay, phase.
struct ModSliders {
    // These are indices into FXSliderValues, not positions, and the initializers below follow this
    // order. delayScale is slider steps per unit of delay: full travel is 200 / 10 = 20 for chorus
    // and 200 / 50 = 4 for flanger.
    int delay, depth, feedback, freq, mix, phase, waveform;
    double delayScale;
};
constexpr ModSliders kChorusSliders{0, 1, 2, 3, 4, 5, 12, 10.0};
constexpr ModSliders kFlangerSliders{22, 21, 20, 19, 18, 17, 16, 50.0};

// Feedback is signed, so 99 is added to bring -99..99 onto 0..198. With the chorus defaults, mix
// 50 gives 100, feedback 25 gives 124, delay 16 gives 160 and phase 3 gives 150.
void ModToSliders(const Words& r, const ModSliders& s, FXSliderValues& v) {
    v[s.mix] = Slider(r.F(0) * 2.0);
    v[s.depth] = Slider(r.F(1) * 2.0);
    v[s.feedback] = Slider(r.F(2) + 99.0);
    v[s.freq] = Slider(r.F(3) * 20.0);
    v[s.waveform] = Slider(static_cast<double>(r.I(4)) * 200.0);
    v[s.delay] = Slider(r.F(5) * s.delayScale);
    v[s.phase] = Slider(static_cast<double>(r.I(6)) * 50.0);
}

Words ModFromSliders(const ModSliders& s, const FXSliderValues& v) {
    Words r;
    r.SetF(0, v[s.mix] / 2.0);
    r.SetF(1, v[s.depth] / 2.0);
    // Positions 199 and 200 would give 100 and 101, so they are held at 99.
    r.SetF(2, std::fmin(v[s.feedback] - 99.0, 99.0));
    r.SetF(3, v[s.freq] / 20.0);
    r.SetI(4, FixOneOrZero(v[s.waveform]));
    r.SetF(5, v[s.delay] / s.delayScale);
    r.SetI(6, static_cast<std::int32_t>(std::floor(v[s.phase] / 50.0)));
    return r;
}

}  // namespace

const std::array<FXEffectInfo, 5>& FXEffects() { return kEffects; }

const FXEffectInfo* FXEffectByName(std::string_view Name) {
    for (const FXEffectInfo& e : kEffects)
        if (e.Name == Name) return &e;
    return nullptr;
}

// The five lists share no index and together use all 28, so one FXSliderValues can hold the
// settings of every effect at once.
std::vector<FXSliderInfo> FXSlidersOf(std::int32_t Type) {
    switch (Type) {
        case FXType_Reverb: return {{13, "Input Gain:"}, {14, "Mix:"}, {15, "Reverb Time:"}, {6, "Ratio:"}};
        case FXType_Chorus:
            return {{0, "Delay:"}, {1, "Depth:"}, {2, "Feedback:"}, {3, "LFO Freq:"}, {4, "Chorus Mix:"},
                    {5, "Phase:"}, {12, "Waveform:"}};
        case FXType_Flanger:
            return {{22, "Delay:"}, {21, "Depth:"}, {20, "Feedback:"}, {19, "LFO Freq:"}, {18, "Flanger Mix:"},
                    {17, "Phase:"}, {16, "Waveform:"}};
        case FXType_Echo:
            return {{11, "Feedback:"}, {10, "Left delay:"}, {9, "Right delay:"}, {8, "Mix:"}, {7, "Pan delay:"}};
        case FXType_Distortion:
            return {{23, "Edge:"}, {24, "Gain:"}, {25, "Bandwidth:"}, {26, "Center Freq:"}, {27, "Low Pass:"}};
        default: return {};
    }
}

void FXRecordToSliders(std::int32_t Type, std::string_view Record, FXSliderValues& v) {
    const Words r(Record);
    constexpr double kDb = 2.08333;
    switch (Type) {
        case FXType_Reverb:
            v[13] = Slider(std::fabs(r.F(0) * kDb));
            v[14] = Slider(std::fabs(r.F(1) * kDb));
            v[15] = Slider(r.F(2) / 15.0);
            v[6] = Slider(r.F(3) * 1000.0 / 4.995);
            break;
        case FXType_Chorus: ModToSliders(r, kChorusSliders, v); break;
        case FXType_Flanger: ModToSliders(r, kFlangerSliders, v); break;
        case FXType_Echo:
            v[8] = Slider(r.F(0) * 2.0);
            v[11] = Slider(r.F(1) * 2.0);
            v[10] = Slider(r.F(2) / 10.0);
            v[9] = Slider(r.F(3) / 10.0);
            v[7] = Slider(static_cast<double>(r.I(4)) * 200.0);
            break;
        case FXType_Distortion:
            // Gain -60..0 spans 0..198, so the default -18 gives 138.6, rounded to 139. The last
            // three fields map 100..8000 onto 0..200.
            v[24] = Slider((r.F(0) + 60.0) * 3.3);
            v[23] = Slider(r.F(1) * 2.0);
            v[26] = Slider((r.F(2) - 100.0) / 39.5);
            v[25] = Slider((r.F(3) - 100.0) / 39.5);
            v[27] = Slider((r.F(4) - 100.0) / 39.5);
            break;
        default: break;
    }
}

std::string FXSlidersToRecord(std::int32_t Type, const FXSliderValues& v) {
    constexpr double kDb = 2.08333;
    Words r;
    switch (Type) {
        case FXType_Reverb:
            r.SetF(0, NegFloor(v[13] / kDb));
            r.SetF(1, NegFloor(v[14] / kDb));
            // Position 0 stores 0.001 rather than 0, and that reads back as position 0. The
            // default time of 1000 shows as 67 and is stored again as 1005.
            r.SetF(2, v[15] == 0 ? 0.001 : static_cast<double>(v[15] * 15));
            r.SetF(3, v[6] == 0 ? 0.001 : v[6] * 4.995 / 1000.0);
            return r.Bytes(4);
        case FXType_Chorus: return ModFromSliders(kChorusSliders, v).Bytes(7);
        case FXType_Flanger: return ModFromSliders(kFlangerSliders, v).Bytes(7);
        case FXType_Echo:
            r.SetF(0, v[8] / 2.0);
            r.SetF(1, v[11] / 2.0);
            r.SetF(2, v[10] == 0 ? 1.0 : static_cast<double>(v[10] * 10));
            r.SetF(3, v[9] == 0 ? 1.0 : static_cast<double>(v[9] * 10));
            r.SetI(4, FixOneOrZero(v[7]));
            return r.Bytes(5);
        case FXType_Distortion:
            // Positions 199 and 200 would come out above 0 (200 / 3.3 - 60 is about 0.61), so the
            // gain stops at 0.
            r.SetF(0, std::fmin(v[24] / 3.3 - 60.0, 0.0));
            r.SetF(1, v[23] / 2.0);
            r.SetF(2, v[26] * 39.5 + 100.0);
            r.SetF(3, v[25] * 39.5 + 100.0);
            r.SetF(4, v[27] * 39.5 + 100.0);
            return r.Bytes(5);
        default: return {};
    }
}

std::string FXPresetFolderPath(const std::string& ConfigFolder, const FXEffectInfo& Effect) {
    return fs::Join(ConfigFolder, FXPresetFolder(Effect.Name));
}

// Only a space starts a new word, so "lo-fi HALL.dat" becomes "Lo-fi Hall". Bytes other than ASCII
// letters pass unchanged, and a name shorter than four characters gives an empty string.
std::string FXPresetDisplayName(const std::string& FileName) {
    std::string name = FileName.size() >= 4 ? FileName.substr(0, FileName.size() - 4) : std::string();
    bool wordStart = true;
    for (char& c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            if (wordStart) c = static_cast<char>(c >= 'a' ? c - 32 : c);
            else if (c <= 'Z') c = static_cast<char>(c + 32);
        }
        wordStart = c == ' ';
    }
    return name;
}

std::vector<std::string> FXListPresets(const std::string& Folder) {
    if (!fs::IsFolder(Folder)) fs::CreateFolders(Folder);
    std::vector<std::string> names;
    for (const fs::FolderEntry& e : fs::ListFolder(Folder)) {
        if (e.isFolder || e.name.size() < 4) continue;
        if (text::EqualsNoCase(e.name.substr(e.name.size() - 4), ".dat")) names.push_back(FXPresetDisplayName(e.name));
    }
    return names;
}

std::string FXPresetName(const std::string& BoxText) {
    const std::string trimmed = text::TrimBlanks(BoxText);
    if (trimmed.empty()) return {};
    std::string name = SafeFileName(trimmed);
    // The search returns npos for an empty string as well as for one of spaces only, so both count
    // as no name.
    if (name.find_first_not_of(' ') == std::string::npos) return {};
    return name;
}

std::optional<std::string> FXFindPresetFile(const std::string& Folder, const std::string& Name) {
    if (Name.empty()) return std::nullopt;
    const auto found = fs::FindNoCase(fs::Join(Folder, Name + ".dat"));
    // A folder whose name happens to match is not a preset file.
    if (!found || fs::IsFolder(*found)) return std::nullopt;
    return found;
}

std::string FXPresetSavePath(const std::string& Folder, const std::string& Name) {
    // Reusing the path found keeps a save of "Bright Hall" from creating a second file beside
    // "bright hall.dat" where file names are case-sensitive.
    if (auto existing = FXFindPresetFile(Folder, Name)) return *existing;
    return fs::Join(Folder, Name + ".dat");
}

}  // namespace mvr
