#pragma once
// The tutorial script file (".videodemo"): the path of the tutorial's video and
// every slot of the script, free ones included, little-endian, texts in
// Windows-1252 with a 16-bit byte count:
//
//   i32 version (1), text VideoPath, i32 RelativePath, i32 NextEventID,
//   i32 U (the last slot's index), then U + 1 event records of 64 bytes
//   plus their two texts.
//
// A file is read into temporaries and taken only when it is whole and its
// events form one chain; the script in memory is otherwise left as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FieldList.h"
#include "tools/lumetra/ScriptModel.h"

namespace mvr::lumetra {

inline constexpr std::int32_t kScriptFileVersion = 1;
// Bytes of an event record with both texts empty.
inline constexpr std::int64_t kEventRecordBytes = 64;
// The highest ID a stored event may have: the IDs from InsertAtEnd up mean
// "at the end", "at the start" and "no event".
inline constexpr std::int32_t kLargestEventID = InsertAtEnd - 1;

template <class IO>
constexpr void Fields(IO& f, ScriptEvent& e) {
    f(e.Time);
    f(io::Text16{e.Text});
    f(e.Value);
    f(e.EventType);
    f(e.ID);
    f(e.PrevID);
    f(e.NextID);
    f(io::Text16{e.BookmarkName});
    f(e.Used);
    f(e.AbsTime);
    f(e.Spare);
    f(e.Shown);
    f(e.Reserved);
}
static_assert(io::RecordBytes<ScriptEvent>() == kEventRecordBytes);

struct ScriptHeader {
    std::string VideoPath;
    std::int32_t RelativePath = 0;  // not 0: VideoPath is a file name in the script's folder
};

struct ScriptFileRead {
    enum class Outcome { Ok, WrongVersion, Refused };
    Outcome outcome = Outcome::Refused;
    std::string reason;  // why a file was refused
    ScriptHeader header;
    std::int32_t NextEventID = FirstNewEventID;
    std::vector<ScriptEvent> Events;
    bool Ok() const { return outcome == Outcome::Ok; }
};

// Reads a script file's bytes. Refused: a short file, a slot count the file
// cannot hold, a damaged chain (a cycle, a link to no event, two first events),
// a repeated or reserved ID, a used event whose Time or Value is not finite.
// A NextEventID not above every used ID becomes the highest one + 1.
ScriptFileRead ReadScriptFile(const std::string& bytes);

// The bytes of a script file; nullopt (and `reason` says why) when a text is
// longer than its 16-bit count holds or there is no slot to store.
std::optional<std::string> WriteScriptFile(const ScriptModel& script, const ScriptHeader& header,
                                           std::string* reason = nullptr);

// What loading a script asks of the script editor, which serves the loader in
// both of the program's modes.
class ScriptLoadEditor {
public:
    virtual ~ScriptLoadEditor() = default;
    // The whole event list is built again from the new script, the list and the
    // selection cleared first.
    virtual void ScriptReplaced() = 0;
    // The "Relative path" box takes the file's value.
    virtual void SetRelativePath(bool relative) = 0;
    // The video path box takes the path and the video is loaded from it.
    virtual void LoadVideo(const std::string& path) = 0;
};

// The video path a script names, as it is opened: a path from the root ("/"),
// or one with a drive letter, whole; any other is joined to the script's folder.
std::string VideoPathForScript(const std::string& scriptPath, const std::string& storedPath);

// The message for a script file that is there but cannot be taken.
std::string DamagedScriptMessage(const std::string& path, const std::string& reason);

// Replaces the script by the file's and has the editor load its video (an
// empty video path keeps the loaded one). A wrong version says "Invalid file
// version"; a file that cannot be read or is damaged says so in one message
// that names it and the reason (also on the console); either way the script is
// left as it was.
bool LoadVideoDemo(const std::string& path, ScriptModel& script, ScriptLoadEditor* editor);

// Writes the script to `target` beside it and renames it over the target, so a
// failure leaves the target as it was. `videoPath` is the loaded video's path
// (empty when none); with `relativePath` only its file name is stored. A
// failure says "Error saving file".
bool SaveVideoDemo(const std::string& target, const ScriptModel& script, bool relativePath,
                   const std::string& videoPath);

}  // namespace mvr::lumetra
