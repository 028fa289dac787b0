/*
 * Builds a complete SoundFont file in memory as a byte string, so tests need no font on disk. The
 * sample data and headers are written first, then the preset and instrument tables, and at the end
 * all of them are wrapped in nested RIFF chunks. The tables refer to each other by running index,
 * so each record must be written before the counters move past what it points to. Each table
 * closes with a terminal record, whose indices mark where the last real entry ends.
 */
#include "SoundFontBuilder.h"

#include <cmath>

#include "platform/files/BinaryFile.h"

namespace mvr::test {

namespace {

// The size field holds the unpadded length; an odd body gets one zero byte after it, because RIFF
// chunks start on even offsets. A 5-byte body is stored with size 5 but takes 6 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
    io::BinaryWriter w;
    w.WriteBytes(id);
    w.WriteUInt32(static_cast<std::uint32_t>(body.size()));
    w.WriteBytes(body);
    if (body.size() % 2 != 0) w.WriteByte(0);
    return w.Take();
}

std::string List(const std::string& type, const std::string& body) { return Chunk("LIST", type + body); }

// Cutting at 19 leaves at least one zero terminator in the fixed 20-byte field.
std::string Name20(const std::string& name) {
    std::string n = name.substr(0, 19);
    n.resize(20, '\0');
    return n;
}

}  // namespace

std::vector<std::int16_t> SineCycles(int period, int cycles, double amp) {
    std::vector<std::int16_t> out;
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < period; ++i)
            out.push_back(static_cast<std::int16_t>(std::lround(amp * std::sin(2.0 * 3.14159265358979 * i / period))));
    return out;
}

std::string BuildSoundFont(const std::string& title, const std::vector<SfSample>& samples,
                           const std::vector<SfPreset>& presets) {
    io::BinaryWriter ifil;
    ifil.WriteUInt16(2);
    ifil.WriteUInt16(1);
    std::string nameBody = title;
    nameBody.push_back('\0');
    // This padding is part of the string and so counts in the chunk size: "Bass" with its
    // terminator is 5 bytes and becomes 6.
    if (nameBody.size() % 2 != 0) nameBody.push_back('\0');
    const std::string info = List("INFO", Chunk("ifil", ifil.Take()) + Chunk("INAM", nameBody));

    io::BinaryWriter smpl, shdr;
    // Counted in sample points, not bytes, over the whole pool. After a first sample of 800 points
    // the second starts at 846.
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        for (std::int16_t v : s.data) smpl.WriteInt16(v);
        // The format asks for at least 46 zero points after each sample, room for interpolation to
        // read past the end.
        for (int k = 0; k < 46; ++k) smpl.WriteInt16(0);
        const auto n = static_cast<std::uint32_t>(s.data.size());
        shdr.WriteBytes(Name20("sample" + std::to_string(i)));
        shdr.WriteUInt32(at);
        shdr.WriteUInt32(at + n);
        // Loop points are given relative to the sample but stored relative to the pool. A negative
        // start means the first point, a negative end the sample's length.
        shdr.WriteUInt32(at + static_cast<std::uint32_t>(s.loopStart < 0 ? 0 : s.loopStart));
        shdr.WriteUInt32(at + (s.loopEnd < 0 ? n : static_cast<std::uint32_t>(s.loopEnd)));
        shdr.WriteUInt32(s.rate);
        shdr.WriteByte(s.rootKey);
        shdr.WriteByte(0);
        shdr.WriteUInt16(0);
        shdr.WriteUInt16(1);  // mono
        at += n + 46;
    }
    shdr.WriteBytes(Name20("EOS"));
    for (int k = 0; k < 5; ++k) shdr.WriteUInt32(0);
    shdr.WriteByte(0);
    shdr.WriteByte(0);
    shdr.WriteUInt16(0);
    shdr.WriteUInt16(0);
    const std::string sdta = List("sdta", Chunk("smpl", smpl.Take()));

    io::BinaryWriter phdr, pbag, pgen, inst, ibag, igen, imod, mod;
    std::uint16_t igenIndex = 0, ibagIndex = 0, imodIndex = 0;
    for (std::size_t p = 0; p < presets.size(); ++p) {
        const auto& pr = presets[p];
        phdr.WriteBytes(Name20(pr.name));
        phdr.WriteUInt16(static_cast<std::uint16_t>(pr.program));
        phdr.WriteUInt16(static_cast<std::uint16_t>(pr.bank));
        phdr.WriteUInt16(static_cast<std::uint16_t>(p));  // one bag per preset
        phdr.WriteUInt32(0);
        phdr.WriteUInt32(0);
        phdr.WriteUInt32(0);
        pbag.WriteUInt16(static_cast<std::uint16_t>(p));  // one generator: the instrument
        pbag.WriteUInt16(0);
        pgen.WriteUInt16(41);
        pgen.WriteUInt16(static_cast<std::uint16_t>(p));
        inst.WriteBytes(Name20(pr.name));
        inst.WriteUInt16(ibagIndex);
        for (const auto& z : pr.zones) {
            // A bag stores only where its zone starts; the next bag's index ends it. A zone with
            // two extra generators writes five, so the following bag starts five higher.
            ibag.WriteUInt16(igenIndex);
            ibag.WriteUInt16(imodIndex);
            ++ibagIndex;
            for (const auto& m : z.mods) {
                imod.WriteUInt16(m.src);
                imod.WriteUInt16(m.dest);
                imod.WriteInt16(m.amount);
                imod.WriteUInt16(m.amountSrc);
                imod.WriteUInt16(m.transform);
                ++imodIndex;
            }
            // The key range must be the zone's first generator. The low key sits in the low byte:
            // keys 36 to 96 give 0x6024.
            igen.WriteUInt16(43);  // key range
            igen.WriteUInt16(static_cast<std::uint16_t>(z.keyLo | (z.keyHi << 8)));
            ++igenIndex;
            igen.WriteUInt16(54);  // sample modes: loop
            igen.WriteUInt16(1);
            ++igenIndex;
            for (const auto& [g, v] : z.gens) {
                igen.WriteUInt16(g);
                igen.WriteInt16(v);
                ++igenIndex;
            }
            // Must come last in the zone, since readers ignore generators after the sample.
            igen.WriteUInt16(53);  // sample
            igen.WriteUInt16(static_cast<std::uint16_t>(z.sample));
            ++igenIndex;
        }
    }
    phdr.WriteBytes(Name20("EOP"));
    phdr.WriteUInt16(0);
    phdr.WriteUInt16(0);
    phdr.WriteUInt16(static_cast<std::uint16_t>(presets.size()));
    phdr.WriteUInt32(0);
    phdr.WriteUInt32(0);
    phdr.WriteUInt32(0);
    pbag.WriteUInt16(static_cast<std::uint16_t>(presets.size()));
    pbag.WriteUInt16(0);
    pgen.WriteUInt16(0);
    pgen.WriteUInt16(0);
    inst.WriteBytes(Name20("EOI"));
    inst.WriteUInt16(ibagIndex);
    ibag.WriteUInt16(igenIndex);
    ibag.WriteUInt16(imodIndex);
    igen.WriteUInt16(0);
    igen.WriteUInt16(0);
    // Presets carry no modulators, so this terminal record is the entire pmod chunk.
    for (int k = 0; k < 5; ++k) mod.WriteUInt16(0);
    for (int k = 0; k < 5; ++k) imod.WriteUInt16(0);
    const std::string modBytes = mod.Take();
    const std::string pdta = List("pdta", Chunk("phdr", phdr.Take()) + Chunk("pbag", pbag.Take()) +
                                              Chunk("pmod", modBytes) + Chunk("pgen", pgen.Take()) +
                                              Chunk("inst", inst.Take()) + Chunk("ibag", ibag.Take()) +
                                              Chunk("imod", imod.Take()) + Chunk("igen", igen.Take()) +
                                              Chunk("shdr", shdr.Take()));
    return Chunk("RIFF", "sfbk" + info + sdta + pdta);
}

std::string SineFont(const std::string& title, int period) {
    SfSample s;
    s.data = SineCycles(period, 8);
    SfPreset p;
    p.name = title;
    p.zones.push_back(SfZone{});
    return BuildSoundFont(title, {s}, {p});
}

// The font holds one sample, so zones in the given presets can only refer to sample 0.
std::string SineFont(const std::string& title, const std::vector<SfPreset>& presets) {
    SfSample s;
    s.data = SineCycles(100, 8);
    return BuildSoundFont(title, {s}, presets);
}

}  // namespace mvr::test
