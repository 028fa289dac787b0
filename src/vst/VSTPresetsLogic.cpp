/*
 * Connects a presets bar to one loaded plug-in through its key. Binding stores the key, handle and
 * preset folder; later actions look the plug-in up again by key, so one that has been unloaded is
 * noticed instead of being reached through an old pointer. Preset names become file paths in one
 * place, which loading and saving share. Failures to load or save a preset are told to the user
 * here, and callers get only the result.
 */
#include "vst/VSTPresetsLogic.h"

#include "base/Utilities.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "vst/LoadedVSTClass.h"
#include "vst/VSTLoading.h"

namespace mvr {

namespace {

constexpr const char* kErrorLoading = "Error loading preset";
constexpr const char* kErrorSaving = "Error saving preset";

bool EndsWithDat(const std::string& name) {
    // The size must exceed 4, so a file named just ".dat" is not listed as a preset with an empty
    // name.
    return name.size() > 4 && text::EqualsNoCase(name.substr(name.size() - 4), ".dat");
}

}  // namespace

bool VSTPresetsLogic::BindKey(const std::string& Key) {
    // Stored before the look-up, so that the key survives a failed one and BindLate can try it
    // again.
    VstKey = Key;
    LoadedVSTClass* object = Plugin();
    if (object == nullptr) return false;
    object->LoadProgram(0);
    BindObject(*object);
    return true;
}

void VSTPresetsLogic::BindObject(const LoadedVSTClass& Object) {
    VstKey = Object.Key;
    VSTHandle = Object.VSTHandle;
    // This can create a folder, since the look-up makes a new one when none belongs to the DLL.
    PresetsFolder = GetVSTPresetsFolder(Object.VstDLL);
    bound_ = true;
}

bool VSTPresetsLogic::BindLate() {
    // Does nothing once bound, so repeated calls are cheap and true is returned for one call at
    // most after a failed BindKey.
    if (bound_ || VstKey.empty()) return false;
    const LoadedVSTClass* object = Plugin();
    if (object == nullptr) return false;
    BindObject(*object);
    return true;
}

LoadedVSTClass* VSTPresetsLogic::Plugin() const {
    if (LoadedVSTClass* o = FindLoadedVSTInstrument(VstKey)) return o;
    return FindLoadedVSTEffect(VstKey);
}

std::vector<std::string> VSTPresetsLogic::ProgramNames() const {
    std::vector<std::string> names;
    // The handle stays 0 until something is bound, so the host is not asked before then.
    if (VSTHandle == 0) return names;
    const std::int32_t n = vst::GetProgramCount(VSTHandle);
    for (std::int32_t i = 0; i < n; ++i) names.push_back(AnsiPtrToString(vst::GetProgramName(VSTHandle, i).c_str()));
    return names;
}

std::vector<std::string> VSTPresetsLogic::UserPresets() const {
    std::vector<std::string> names;
    if (PresetsFolder.empty()) return names;
    for (const fs::FolderEntry& e : fs::ListFolder(fs::Resolve(PresetsFolder)))
        if (!e.isFolder && EndsWithDat(e.name)) names.push_back(e.name.substr(0, e.name.size() - 4));
    return names;
}

std::string VSTPresetsLogic::PresetFile(const std::string& Name) const {
    if (PresetsFolder.empty()) return {};
    return fs::Join(PresetsFolder, Make_ValidFileName(Name) + ".dat");
}

std::optional<std::string> VSTPresetsLogic::ChooseProgram(std::int32_t Index) {
    LoadedVSTClass* object = Plugin();
    if (object == nullptr) return std::nullopt;
    object->LoadProgram(Index);
    return AnsiPtrToString(vst::GetProgramName(object->VSTHandle, Index).c_str());
}

bool VSTPresetsLogic::LoadUserPreset(const std::string& Caption) {
    const std::string file = PresetFile(Caption);
    // Checked before the plug-in is looked up, so a missing file gives the message without an icon
    // even when the plug-in is gone too.
    if (file.empty() || !fs::IsFile(file)) {
        ui::MsgBox(kErrorLoading, ui::Buttons::OK, ui::Icon::None);
        return false;
    }
    LoadedVSTClass* object = Plugin();
    if (object == nullptr || !object->LoadVSTStatus(fs::Resolve(file))) {
        ui::MsgBox(kErrorLoading, ui::Buttons::OK, ui::Icon::Error);
        return false;
    }
    return true;
}

bool VSTPresetsLogic::Save(const std::string& Name) {
    const std::string file = PresetFile(Name);
    LoadedVSTClass* object = Plugin();
    // The tests run in this order so that an empty path or a null object never reaches the write.
    if (file.empty() || object == nullptr || !object->SaveVSTStatus(fs::Resolve(file))) {
        ui::MsgBox(kErrorSaving, ui::Buttons::OK, ui::Icon::Error);
        return false;
    }
    return true;
}

bool VSTPresetsLogic::SaveAs(const std::string& Caption) {
    const std::optional<std::string> answer = ui::InputBox("Name:", "Save preset", Caption);
    if (!answer) return false;
    // The cleaned name is tested, since that is what the file would be called. The raw answer is
    // passed on because PresetFile cleans it itself.
    if (text::TrimBlanks(Make_ValidFileName(*answer)).empty()) return false;
    return Save(*answer);
}

}  // namespace mvr
