// The saved-plug-in record with its state block, as the project sections hand
// it to the plug-in host: the record read and looked up in a VST list of two
// entries (a fake loader: the audio engine is not started, so no plug-in file is
// ever opened), then the state block in the form the first byte chooses, for a
// plug-in whose parameter count the first byte gives too.
//
// Input: byte 0 (bit 0: chunk form; bits 1-7: the parameter count), then the
// record and the block.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/audio/AudioEngine.h"
#include "platform/files/BinaryFile.h"
#include "platform/ui/Ui.h"
#include "../FuzzSupport.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTLoading.h"

namespace {

using mvr::fuzz::QuietUi;
using mvr::fuzz::Require;

// Two plug-ins the record may name (in any letter case).
class FakeList final : public mvr::VSTListLookup {
public:
    std::int32_t UpperBound() override { return 1; }
    bool Entry(std::int32_t i, mvr::VSTLoadEntry& out) override {
        if (i < 0 || i > 1) return false;
        out = mvr::VSTLoadEntry{};
        out.DllPath = i == 0 ? "/usr/lib/vst/synth.so" : "/usr/lib/vst/gain.so";
        out.DllSize = 1000;
        out.Loadable = true;
        out.DisplayName = i == 0 ? "synth" : "gain";
        out.Info.isInstrument = i == 0 ? 1 : 0;
        out.Info.hasEditor = 1;
        return true;
    }
};

std::string FileNameOf(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QuietUi quiet;
    static FakeList list;
    mvr::ui::InstallUi(&quiet);
    mvr::VSTLoadingHooks().List = &list;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mvr;
    if (size < 1) return 0;
    Require(!audio::IsStarted());
    const bool chunkForm = (data[0] & 1) != 0;
    const std::int32_t paramCount = data[0] >> 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The loader: a record it cannot take loads nothing.
    {
        io::BinaryReader reader(bytes);
        LoadedVSTClass object;
        Require(!object.LoadObjectData_and_VST(reader, 12345));
        Require(object.VSTHandle == 0 && object.WrapperHandle == 0 && object.Window() == 0);
        Require(reader.Pos() <= reader.Size() + 1);
    }

    io::BinaryReader reader(bytes);
    VSTObjectData record;
    if (!ReadVSTObjectData(reader, record)) return 0;
    // The record written again reads back the same.
    {
        io::BinaryWriter w;
        WriteVSTObjectData(w, record);
        io::BinaryReader again(w.Take());
        VSTObjectData copy;
        Require(ReadVSTObjectData(again, copy) && again.AtEnd());
        io::BinaryWriter w2;
        WriteVSTObjectData(w2, copy);
        io::BinaryWriter w3;
        WriteVSTObjectData(w3, record);
        Require(w2.Take() == w3.Take());
    }

    const std::string name = FileNameOf(record.VstDLL);
    const std::int64_t before = reader.Remaining();
    if (chunkForm) {
        const auto chunk = ReadVSTStateChunkBlock(reader, name);
        if (!chunk) return 0;
        Require(!chunk->empty() && static_cast<std::int64_t>(chunk->size()) < before);
        io::BinaryWriter w;
        WriteVSTStateChunkBlock(w, name, chunk->data(), static_cast<std::int32_t>(chunk->size()));
        io::BinaryReader again(w.Take());
        Require(ReadVSTStateChunkBlock(again, name) == chunk);
    } else {
        const auto values = ReadVSTStateParamsBlock(reader, name, paramCount);
        if (!values) return 0;
        Require(static_cast<std::int32_t>(values->size()) == paramCount);
        Require(4 * (static_cast<std::int64_t>(paramCount) + 1) <= before);
        io::BinaryWriter w;
        WriteVSTStateParamsBlock(w, name, *values);
        io::BinaryReader again(w.Take());
        const auto back = ReadVSTStateParamsBlock(again, name, paramCount);
        Require(back.has_value() && back->size() == values->size() && again.AtEnd());
        // Compared bit for bit: a stored NaN is a value too.
        Require(std::equal(values->begin(), values->end(), back->begin(), [](float a, float b) {
            return std::memcmp(&a, &b, 4) == 0;
        }));
    }
    return 0;
}
