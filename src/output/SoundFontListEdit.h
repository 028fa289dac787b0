#pragma once
// What the SoundFont list dialog and the SoundFont error window decide, without
// their windows: the edited list of SoundFont paths with their default marks
// (compacted after every change), its lines, additions, removals and moves, the
// list text files (one path a line, CR LF) read and written, and the question
// for a SoundFont file by an open dialog.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mvr {

class SoundFontListEdit {
public:
    // Empty entries are free; Marks[i] is whether Paths[i] is also in the default list.
    std::vector<std::string> Paths;
    std::vector<bool> Marks;

    // Moves every non-empty path, with its mark, to the lowest free index in order.
    void Compact();
    // The number of non-empty entries (after Compact, they are 0..n-1).
    std::int32_t UsedCount() const;
    // The file list's line of entry i: the title (cut at its first control
    // character) or, without one, the text after the last "\" or "/"; then
    // " - default -" when the entry is marked.
    std::string LineText(std::size_t i, const std::function<std::string(const std::string&)>& TitleOf) const;
    // Puts a path after the last used entry (the lists grow by one entry when the
    // last is in use), then compacts.
    void Add(const std::string& Path);
    // Empties entry Line (a line of the compacted list) and compacts; false when
    // there is no such line.
    bool Remove(std::int32_t Line);
    // Swaps line Line with the one above (below); the moved entry's new line, or
    // -1 when it cannot move.
    std::int32_t MoveUp(std::int32_t Line) { return Move(Line, -1); }
    std::int32_t MoveDown(std::int32_t Line) { return Move(Line, +1); }
    // The non-empty paths in order.
    std::vector<std::string> UsedPaths() const;

private:
    // Swaps line Line with line Line + Step.
    std::int32_t Move(std::int32_t Line, std::int32_t Step);
};

// The text of a list file: one path a line, each ending in CR LF.
std::string SoundFontListText(const std::vector<std::string>& Paths);

// Asks for an existing file with an open dialog of Title and Filters. The chosen
// path gets DefaultExtension when the first filter was in use and no file exists
// at it; a path with no file behind it shows "Can't open file: " and the path
// (error icon) and gives nothing. Cancelled: nothing.
std::optional<std::string> AskForExistingFile(const std::string& Title,
                                              const std::vector<std::pair<std::string, std::string>>& Filters,
                                              const std::string& DefaultExtension);
// The SoundFont list dialog's question for a SoundFont file (filters "Sound font
// files (*.sf2)" and "All Files (*.*)").
std::optional<std::string> AskForSoundFontFile(const std::string& Title);

// The lines of a list text: each trimmed of blanks; blank lines dropped; a line
// for which Exists is false goes to Replace (given the line), whose answer takes
// its place (nothing, or no Replace: the line is dropped).
std::vector<std::string> ParseSoundFontList(
    const std::string& Text, const std::function<bool(const std::string&)>& Exists,
    const std::function<std::optional<std::string>(const std::string& Line)>& Replace);
// Reads a list file for import: each line trimmed of blanks; blank lines dropped;
// a line naming no existing file goes to Replace (given the line), whose answer
// takes its place (nothing: the line is dropped). False, with Paths untouched,
// when the file cannot be read.
bool ReadSoundFontListFile(const std::string& Path,
                           const std::function<std::optional<std::string>(const std::string& Line)>& Replace,
                           std::vector<std::string>& Paths);

// The export's file name: ".txt" appended when the path is shorter than 5
// characters or does not end in ".txt" in any letter case.
std::string WithTxtExtension(const std::string& Path);

}  // namespace mvr
