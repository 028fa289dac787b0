/*
 * Writes a channel's current settings as a template text file that Load_ChannelTemplate can read
 * back. ChannelTemplateText builds the text, ChannelTemplatePath turns the name into a file in the
 * "channels" folder, and Save_ChannelTemplate joins the two and replaces the file in one step. The
 * text names no output channel and no effects, so a reload sets OutputChannel to -1.
 */
#include "program/ChannelTemplateWriter.h"

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/Utilities.h"
#include "musiccreator/engine/MCStyles.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

// The volume comes in as a separate percentage because the template stores percent, not the
// record's own value.
std::string ChannelTemplateText(const ChannelRecord& Record, std::int32_t VolumePercent,
                                const std::string& LayoutName) {
    const std::string tab = "\t";
    const std::string q = "\"";
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    const ChannelStyleSettings& s = Record.StyleSettings;
    line("[Template Info]");
    line(tab + "Infofile = " + q + "info.html" + q);
    line(tab + "repstring_find  = " + q + q);
    line(tab + "repstring_replace  = " + q + q);
    line("[Channel parameters]");
    line(tab + "KeyboardSetupFile = " + q + LayoutName + q);
    line(tab + "BasicTemplate = false");
    line(tab + "Pan = " + std::to_string(Record.Pan));
    line(tab + "Vol = " + std::to_string(VolumePercent));
    line(tab + "PatchByte0  = " + std::to_string(Record.PatchByte0));
    line(tab + "PatchByte1  = " + std::to_string(Record.PatchByte1));
    // The style is stored by name; the loader turns the name back into its code with
    // StyleNameToType.
    line(tab + "Style  = " + StyleTypeToName(Record.Style));
    line("[Style settings]");
    const std::int16_t ints[5] = {s.Int1, s.Int2, s.Int3, s.Int4, s.Int5};
    for (int i = 0; i < 5; ++i) line(tab + "int" + std::to_string(i + 1) + " = " + std::to_string(ints[i]));
    const std::string* strings[5] = {&s.String1, &s.String2, &s.String3, &s.String4, &s.String5};
    for (int i = 0; i < 5; ++i) line(tab + "string" + std::to_string(i + 1) + " = " + q + *strings[i] + q);
    // Only this style has its custom numbers written, and the keys count from 1: CustomInt[0]
    // becomes customint1, which the loader puts back at index 0.
    if (Record.Style == MCStyle_GuitarDist) {
        line(tab + "customint1 = " + std::to_string(Record.CustomInt[0]));
        line(tab + "customint2 = " + std::to_string(Record.CustomInt[1]));
    }
    return out;
}

std::string ChannelTemplatePath(const std::string& Name) {
    const std::string safe = text::TrimBlanks(SafeFileName(Name));
    // A name with nothing left after cleaning gives an empty path, which Save_ChannelTemplate
    // takes as failure; otherwise the file would be called just ".txt".
    if (safe.empty()) return {};
    return fs::Join(fs::Join(AppPaths().GetPath("templates"), "channels"), safe + ".txt");
}

bool Save_ChannelTemplate(std::int32_t ChannelID, const std::string& Name, const std::string& LayoutName) {
    const std::int32_t slot = GetChannelIndex(ChannelID);
    if (slot < 0) return false;
    std::string path;
    try {
        path = ChannelTemplatePath(Name);
    } catch (const PathLookupError&) {
        return false;  // the lookup has said so
    }
    if (path.empty()) return false;
    const std::string folder = fs::Join(AppPaths().GetPath("templates"), "channels");
    // Creates the folder on first use, since the file cannot be written without it.
    if (!fs::IsFolder(folder)) fs::CreateFolders(folder);
    const std::string bytes = text::ToStoredText(
        ChannelTemplateText(ChannelTable[static_cast<std::size_t>(slot)], GetChannelVolume(ChannelID), LayoutName));
    std::string error;
    // The text is complete before the file is touched, and the replacement is atomic, so a failed
    // write does not leave a half-written template. The reason goes to the log, while the user
    // sees only the path.
    if (!fs::ReplaceFileAtomically(fs::Resolve(path), bytes, &error)) {
        ConsoleLog("Channel template not written: " + path + ": " + error);
        ui::MsgBox("Error saving file\r\n" + path, ui::Buttons::OK, ui::Icon::Warning);
        return false;
    }
    return true;
}

}  // namespace mvr
