/*
 * Moves one plug-in between a project file, its live handle and its window. Saving writes a record
 * of names, flags and placement, then the state block; loading reads the record, looks up VstDLL
 * in the plug-in list, creates the instrument or effect, builds the window and applies the block.
 * State, including that of the temp program files, passes through WriteState and ReadState, which
 * pick the chunk or the parameter form by asking the plug-in. VSTHandle, VstDLL and HasEditor
 * steer the later steps, so a load sets them before it touches window or state.
 */
#include "vst/LoadedVSTClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "base/AppPaths_Class.h"
#include "platform/files/FieldList.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "vst/VSTLoading.h"

namespace mvr {

// One field list serves writing and reading, so the order and width of these calls are the stored
// layout. Moving a line or changing a member's type makes existing records read wrongly.
template <class IO>
void Fields(IO& f, VSTObjectData& r) {
    f(io::Text16{r.VstDLL});
    f(io::Text16{r.Name});
    f(io::Text16{r.Key});
    f(r.HasEditor);
    f(r.Bypass);
    f(r.Visible);
    f(r.WindowState);
    f(r.Left);
    f(r.Top);
    f(io::Text16{r.PresetCaption});
}

namespace {

// Rounds and clamps to the 32-bit range, because converting a double outside it is undefined. The
// negated tests also catch NaN, which fails the first one and gives the minimum. With the default
// rounding mode halves go to the even number: 10.5 gives 10, 11.5 gives 12.
std::int32_t ToTwips(double value) {
    const double v = std::nearbyint(value);
    if (!(v >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(v <= std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// The instrument's stream renders through melvora; its plug-in is its channel.
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kChans = 2;

}  // namespace

void WriteVSTObjectData(io::BinaryWriter& FileN, const VSTObjectData& Data) {
    VSTObjectData copy = Data;
    io::WriteFields(FileN, copy);
}

bool ReadVSTObjectData(io::BinaryReader& FileN, VSTObjectData& Data) {
    Data = VSTObjectData{};
    const bool wasOk = FileN.Ok();
    io::ReadFields(FileN, Data);
    return wasOk && FileN.Ok();
}

LoadedVSTClass::LoadedVSTClass() {
    if (AppPaths().HasPath("temp")) TempFolder = AppPaths().GetPath("temp");
}

void LoadedVSTClass::ShowWindow() {
    VSTWindows* windows = InstalledVSTWindows();
    if (windows != nullptr && Window() != 0) windows->ShowWindow(Window());
}

bool LoadedVSTClass::SaveObjectData(io::BinaryWriter& FileN) {
    VSTObjectData data;
    VSTWindows* windows = InstalledVSTWindows();
    if (windows != nullptr && Window() != 0) {
        const VSTWindowPlacement p = windows->GetPlacement(Window());
        data.Left = ToTwips(p.Left);
        data.Top = ToTwips(p.Top);
        data.Visible = p.Visible ? -1 : 0;
        data.WindowState = p.WindowState;
        data.PresetCaption = p.PresetCaption;
    }
    data.HasEditor = HasEditor ? -1 : 0;
    data.Key = Key;
    data.Name = Name;
    data.VstDLL = VstDLL;
    data.Bypass = Bypass() ? 1 : 0;
    WriteVSTObjectData(FileN, data);
    // The block follows with no marker or length in between, so the loader must read it right
    // after the record.
    WriteState(FileN);
    return true;
}

// The members change only once the plug-in has been created, so every false return leaves them as
// they were. When loading fails after the record was read, the reader stands at the start of the
// state block.
bool LoadedVSTClass::LoadObjectData_and_VST(io::BinaryReader& FileN, audio::Handle Channel) {
    VSTObjectData data;
    if (!ReadVSTObjectData(FileN, data)) return false;

    const std::int32_t index = FindVSTListIndex(data.VstDLL);
    VSTLoadEntry entry;
    VSTListLookup* list = VSTLoadingHooks().List;
    if (index < 0 || list == nullptr || !list->Entry(index, entry)) {
        ui::MsgBox("Error loading VST Plugin\r\n" + data.VstDLL, ui::Buttons::OK, ui::Icon::None);
        return false;
    }

    if (entry.Info.isInstrument != 0) {
        // The plug-in first: a failed load leaves nothing behind.
        const vst::PluginHandle plugin = vst::CreateInstrument(kRate, kChans, entry.DllPath, audio::kStreamDecode);
        if (plugin == 0) return false;
        const audio::StreamProc proc = melvora::VST_GetStreamProcAddress();
        melvora::VST_InitForDecode(plugin);
        // The plug-in handle travels as the callback's user pointer, widened to pointer size
        // first. A missing stream procedure yields 0 and shares the cleanup below.
        const audio::Handle wrapper =
            proc == nullptr ? 0
                            : audio::CreateCallbackStream(kRate, kChans, audio::kStreamDecode, proc,
                                                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(plugin)));
        if (wrapper == 0) {
            melvora::VST_FreeHandleData(plugin);
            vst::FreeInstrument(plugin);
            return false;
        }
        VSTHandle = plugin;
        WrapperHandle = wrapper;
    } else {
        const vst::PluginHandle plugin = vst::SetEffect(Channel, entry.DllPath, 0, 100);
        if (plugin == 0) return false;
        VSTHandle = plugin;
        ChannelHandle = Channel;
    }

    // ReadState compares the block's name with the file name in VstDLL, and CreateWindow uses
    // Name, Key and HasEditor, so all four must be set here. HasEditor comes from the list entry
    // rather than the record, so the kind of window follows the plug-in as now listed.
    VstDLL = data.VstDLL;
    Name = data.Name;
    Key = data.Key;
    HasEditor = entry.Info.hasEditor != 0;

    CreateWindow(entry, true);
    // CreateWindow shows what it makes, so the saved visibility can only be applied afterwards.
    if (VSTWindows* windows = InstalledVSTWindows(); windows != nullptr && Window() != 0) {
        const VSTWindowId w = Window();
        windows->SetVisible(w, data.Visible != 0);
        windows->SetWindowState(w, data.WindowState);
        if (data.WindowState == 0) windows->Move(w, data.Left, data.Top);
        windows->SetPresetCaption(w, data.PresetCaption);
    }

    // Program 0 comes first because selecting it later would replace the restored state. This call
    // also stores program 0's file before the project's own values arrive. If ReadState refuses
    // the block, the plug-in stays on program 0 and the load still succeeds.
    LoadProgram(0);
    ReadState(FileN);
    if (!HasEditor)
        if (VSTWindows* windows = InstalledVSTWindows(); windows != nullptr && wFormKB != 0)
            windows->UpdateParamsValues(wFormKB);
    SetBypass(data.Bypass != 0);
    return true;
}

void LoadedVSTClass::CreateWindow(const VSTLoadEntry& Entry, bool Icon) {
    VSTWindows* windows = InstalledVSTWindows();
    if (windows == nullptr) return;
    if (HasEditor) {
        wFormEditor = windows->CreateEditorWindow();
        if (wFormEditor == 0) return;
        if (Entry.Info.editorWidth > 0 && Entry.Info.editorHeight > 0)
            windows->SizeForEditor(wFormEditor, Entry.Info.editorWidth, Entry.Info.editorHeight);
        windows->SetCaption(wFormEditor, Name);
        windows->ShowWindow(wFormEditor);
        windows->SetPresetsTarget(wFormEditor, Key);
        if (Icon) windows->SetIcon(wFormEditor);
        windows->EmbedEditor(wFormEditor, VSTHandle);
    } else {
        wFormKB = windows->CreateGenericWindow(VSTHandle);
        if (wFormKB == 0) return;
        windows->SetCaption(wFormKB, Name);
        windows->SetPresetsTarget(wFormKB, Key);
        if (Icon) windows->SetIcon(wFormKB);
        ShowWindow();
    }
}

void LoadedVSTClass::CloseWindow() {
    VSTWindows* windows = InstalledVSTWindows();
    const VSTWindowId w = Window();
    if (windows != nullptr && w != 0) windows->CloseWindow(w);
    wFormEditor = 0;
    wFormKB = 0;
}

bool LoadedVSTClass::Bypass() const { return vst::GetBypass(VSTHandle); }

void LoadedVSTClass::SetBypass(bool Value) { vst::SetBypass(VSTHandle, Value); }

bool LoadedVSTClass::Faulted() const { return VSTHandle != 0 && vst::GetFault(VSTHandle); }

std::string LoadedVSTClass::GetDLLFileName() const {
    const std::size_t at = VstDLL.find_last_of("\\/");
    return at == std::string::npos ? VstDLL : VstDLL.substr(at + 1);
}

// Handle 12 and index 3 give vstprogram-12-3.dat. LoadProgram builds the same prefix, with the
// same cast, to find old files, so the two must change together.
std::string LoadedVSTClass::GetProgramStateFile(std::int32_t Index) const {
    return fs::Join(TempFolder, "vstprogram-" + std::to_string(static_cast<std::int32_t>(VSTHandle)) + "-" +
                                    std::to_string(Index) + ".dat");
}

// Neither block form carries a mark of its kind, so writer and reader must get the same answer
// here for the same plug-in.
bool LoadedVSTClass::UsesChunks() const { return melvora::VST_effFlagsProgramChunks(VSTHandle) != 0; }

bool LoadedVSTClass::WriteState(io::BinaryWriter& FileN) {
    return UsesChunks() ? WriteChunkState(FileN) : WriteParamsState(FileN);
}

bool LoadedVSTClass::ReadState(io::BinaryReader& FileN) {
    return UsesChunks() ? LoadVSTStatus_Chunk(FileN) : ReadParamsState(FileN);
}

void WriteVSTStateChunkBlock(io::BinaryWriter& FileN, const std::string& DllFileName, const void* Chunk,
                             std::int32_t Size) {
    if (Chunk == nullptr && Size > 0) Size = 0;  // a size without bytes is no chunk
    const std::string name = text::ToStoredText(DllFileName);
    FileN.WriteInt32(static_cast<std::int32_t>(name.size()));
    FileN.WriteBytes(name);
    FileN.WriteInt32(Size);
    // A size of 0 or less ends the block here. Otherwise a 9-byte name with a 100-byte chunk takes
    // 4 + 9 + 4 + 100 + 11 = 128 bytes.
    if (Size > 0) {
        FileN.WriteBytes(std::string_view(static_cast<const char*>(Chunk), static_cast<std::size_t>(Size)));
        FileN.WriteBytes(std::string(11, '\0'));
    }
}

void WriteVSTStateParamsBlock(io::BinaryWriter& FileN, const std::string& DllFileName,
                              const std::vector<float>& Values) {
    const std::string name = text::ToStoredText(DllFileName);
    FileN.WriteInt32(static_cast<std::int32_t>(name.size()));
    FileN.WriteBytes(name);
    FileN.WriteInt32(static_cast<std::int32_t>(Values.size()));
    for (float v : Values) FileN.WriteSingle(v);
    FileN.WriteSingle(0.0f);
}

namespace {

// The block's name: its length must fit the bytes present, and it must be the
// DLL's file name exactly, as stored now or by a writer that knew Windows-1252
// only.
bool ReadBlockName(io::BinaryReader& FileN, const std::string& DllFileName) {
    if (!FileN.CanRead(4)) return false;
    const std::int32_t length = FileN.ReadInt32();
    if (!FileN.CanRead(length)) return false;
    const std::string name = FileN.ReadBytes(length);
    return FileN.Ok() && (text::FromStoredText(name) == DllFileName || text::Cp1252ToUtf8(name) == DllFileName);
}

}  // namespace

std::optional<std::string> ReadVSTStateChunkBlock(io::BinaryReader& FileN, const std::string& DllFileName) {
    if (!ReadBlockName(FileN, DllFileName) || !FileN.CanRead(4)) return std::nullopt;
    const std::int32_t size = FileN.ReadInt32();
    // The chunk and the first of its zero bytes must be there.
    if (size <= 0 || !FileN.CanRead(static_cast<std::int64_t>(size) + 1)) return std::nullopt;
    // Reads one zero byte with the chunk and cuts it off again, so a 100-byte chunk takes 101
    // bytes here. The addition is done in 64 bits because size may be 2147483647.
    std::string data = FileN.ReadBytes(static_cast<std::int64_t>(size) + 1);
    if (!FileN.Ok()) return std::nullopt;
    data.resize(static_cast<std::size_t>(size));
    return data;
}

std::optional<std::vector<float>> ReadVSTStateParamsBlock(io::BinaryReader& FileN, const std::string& DllFileName,
                                                          std::int32_t ParamCount) {
    if (!ReadBlockName(FileN, DllFileName) || !FileN.CanRead(4)) return std::nullopt;
    // The count must match exactly, since values are stored by position only.
    if (FileN.ReadInt32() != ParamCount || ParamCount < 0) return std::nullopt;
    // Checked before the vector is allocated; three parameters need 16 bytes. With no parameters
    // the result is an empty vector, which is a success and not nullopt.
    if (!FileN.CanRead(4 * (static_cast<std::int64_t>(ParamCount) + 1))) return std::nullopt;
    std::vector<float> values(static_cast<std::size_t>(ParamCount));
    for (float& v : values) v = FileN.ReadSingle();
    FileN.ReadSingle();  // the closing 0.0
    if (!FileN.Ok()) return std::nullopt;
    return values;
}

bool LoadedVSTClass::WriteChunkState(io::BinaryWriter& FileN) {
    void* chunk = nullptr;
    // A null pointer or a size of 0 still produces a block, but one the reader refuses, so loading
    // it leaves the plug-in's state alone.
    const std::int32_t size = melvora::VST_getChunk(VSTHandle, &chunk);
    WriteVSTStateChunkBlock(FileN, GetDLLFileName(), chunk, size);
    return true;
}

bool LoadedVSTClass::WriteParamsState(io::BinaryWriter& FileN) {
    const std::int32_t n = vst::GetParamCount(VSTHandle);
    // A negative count would turn into a huge size, so it is treated as no parameters.
    std::vector<float> values(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = vst::GetParam(VSTHandle, i);
    WriteVSTStateParamsBlock(FileN, GetDLLFileName(), values);
    return true;
}

bool LoadedVSTClass::LoadVSTStatus_Chunk(io::BinaryReader& FileN) {
    const std::optional<std::string> chunk = ReadVSTStateChunkBlock(FileN, GetDLLFileName());
    if (!chunk) return false;
    melvora::VST_setChunk(VSTHandle, chunk->data(), static_cast<std::int32_t>(chunk->size()));
    return true;
}

bool LoadedVSTClass::ReadParamsState(io::BinaryReader& FileN) {
    const std::optional<std::vector<float>> values =
        ReadVSTStateParamsBlock(FileN, GetDLLFileName(), vst::GetParamCount(VSTHandle));
    if (!values) return false;
    for (std::size_t i = 0; i < values->size(); ++i) vst::SetParam(VSTHandle, static_cast<std::int32_t>(i), (*values)[i]);
    return true;
}

bool LoadedVSTClass::SaveVSTStatus(const std::string& FilePath) {
    io::BinaryWriter writer;
    WriteState(writer);
    return writer.SaveTo(FilePath);
}

bool LoadedVSTClass::LoadVSTStatus(const std::string& FilePath) {
    io::BinaryReader reader;
    if (!reader.LoadFile(FilePath)) return false;
    return ReadState(reader);
}

// A program's first visit selects it in the plug-in and stores its state; later visits load the
// stored file and do not select the program again.
void LoadedVSTClass::LoadProgram(std::int32_t Index) {
    if (TempFolder.empty()) {
        SetProgramHeld(VSTHandle, Index);
        return;
    }
    // Files already present under this handle number may hold another plug-in's state, so they go
    // before the first switch.
    if (!ProgramFilesCleared) {
        const std::string prefix = "vstprogram-" + std::to_string(static_cast<std::int32_t>(VSTHandle)) + "-";
        for (const fs::FolderEntry& e : fs::ListFolder(TempFolder)) {
            // Keeps both substr calls in range: for handle 12 the prefix has 14 characters, so
            // names shorter than 18 are skipped. The prefix's closing hyphen keeps 12 from
            // matching the files of 123.
            if (e.isFolder || e.name.size() < prefix.size() + 4) continue;
            if (!text::EqualsNoCase(e.name.substr(0, prefix.size()), prefix)) continue;
            if (!text::EqualsNoCase(e.name.substr(e.name.size() - 4), ".dat")) continue;
            std::error_code ec;
            std::filesystem::remove(fs::ToPath(e.path), ec);
        }
        ProgramFilesCleared = true;
    }
    const std::string file = GetProgramStateFile(Index);
    if (fs::IsFile(file)) {
        LoadVSTStatus(fs::Resolve(file));
        return;
    }
    // Selecting must precede saving, or the file would hold the previous program's state.
    SetProgramHeld(VSTHandle, Index);
    SaveVSTStatus(file);
}

}  // namespace mvr
