/*
 * Edits a list of sound font paths with a default mark beside each, and turns such a list into
 * text and back, one path per line. Paths and Marks run in parallel: used entries sit in front,
 * and emptied ones stay behind as free slots. Add, Remove and Move compact first, so a line number
 * is also an index into both. When a list is read, a line whose file is not found goes to a
 * callback that can supply another path or let the line drop.
 */
#include "output/SoundFontListEdit.h"

#include "base/TextRoutines.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {
namespace {

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

void SoundFontListEdit::Compact() {
    Marks.resize(Paths.size(), false);
    std::size_t next = 0;
    for (std::size_t i = 0; i < Paths.size(); ++i) {
        if (Paths[i].empty()) continue;
        // An entry already in place must be skipped, or it would be moved onto itself and then
        // cleared. With A, empty, B, the third entry moves to index 1 and index 2 becomes free.
        if (i != next) {
            Paths[next] = std::move(Paths[i]);
            Marks[next] = Marks[i];
            // A moved-from string has no guaranteed content, so it is cleared to make the slot
            // count as free.
            Paths[i].clear();
            Marks[i] = false;
        }
        ++next;
    }
    // An empty entry is skipped above with its mark still set; this loop clears such marks in the
    // free slots.
    for (std::size_t i = next; i < Paths.size(); ++i) Marks[i] = false;
}

std::int32_t SoundFontListEdit::UsedCount() const {
    std::int32_t n = 0;
    for (const std::string& p : Paths) n += p.empty() ? 0 : 1;
    return n;
}

std::string SoundFontListEdit::LineText(std::size_t i,
                                        const std::function<std::string(const std::string&)>& TitleOf) const {
    if (i >= Paths.size()) return {};
    std::string text = TitleOf ? TrimAtControlChar(TitleOf(Paths[i])) : std::string();
    // A title that is missing or comes out empty is replaced by the file name, so the line still
    // identifies its font.
    if (text.empty()) text = FileNameFromPath(Paths[i]);
    if (i < Marks.size() && Marks[i]) text += " - default -";
    return text;
}

void SoundFontListEdit::Add(const std::string& Path) {
    Compact();
    // After compacting, the count is also the index of the first free slot. The list grows only
    // when no slot is free.
    const std::size_t used = static_cast<std::size_t>(UsedCount());
    if (used >= Paths.size()) {
        Paths.emplace_back();
        Marks.push_back(false);
    }
    Paths[used] = Path;
    Marks[used] = false;
    Compact();
}

bool SoundFontListEdit::Remove(std::int32_t Line) {
    Compact();
    if (Line < 0 || Line >= UsedCount()) return false;
    // The vector keeps its length: the emptied slot moves to the end, where a later Add reuses it.
    Paths[static_cast<std::size_t>(Line)].clear();
    Marks[static_cast<std::size_t>(Line)] = false;
    Compact();
    return true;
}

std::int32_t SoundFontListEdit::Move(std::int32_t Line, std::int32_t Step) {
    Compact();
    const std::int32_t to = Line + Step;
    if (Line < 0 || Line >= UsedCount() || to < 0 || to >= UsedCount()) return -1;
    const auto a = static_cast<std::size_t>(Line);
    const auto b = static_cast<std::size_t>(to);
    std::swap(Paths[a], Paths[b]);
    // Elements of vector<bool> are proxies that std::swap cannot take as references, hence the
    // vector's own swap. The mark travels with its path.
    std::vector<bool>::swap(Marks[a], Marks[b]);
    return to;
}

std::vector<std::string> SoundFontListEdit::UsedPaths() const {
    std::vector<std::string> out;
    for (const std::string& p : Paths)
        if (!p.empty()) out.push_back(p);
    return out;
}

std::string SoundFontListText(const std::vector<std::string>& Paths) {
    std::string text;
    for (const std::string& p : Paths) {
        if (p.empty()) continue;
        text += p;
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> AskForExistingFile(const std::string& Title,
                                              const std::vector<std::pair<std::string, std::string>>& Filters,
                                              const std::string& DefaultExtension) {
    const ui::FileDialogResult chosen =
        ui::ShowOpenDialog(ui::FileDialogRequest{Title, Filters, ui::kOpenDialogFlags});
    if (chosen.Cancelled) return std::nullopt;
    std::string path = chosen.Path();
    if (path.empty()) return std::nullopt;
    // With extension .sf2, a typed "piano" that is no file becomes "piano.sf2". An existing file
    // is taken as it stands, and the result is checked again below.
    if (chosen.FilterIndex == 1 && !fs::IsFile(path)) path += DefaultExtension;
    if (!fs::IsFile(path)) {
        ui::ShowError("Can't open file: " + path);
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> AskForSoundFontFile(const std::string& Title) {
    return AskForExistingFile(Title, {{"Sound font files (*.sf2)", "*.sf2"}, {"All Files (*.*)", "*.*"}}, ".sf2");
}

std::vector<std::string> ParseSoundFontList(
    const std::string& Text, const std::function<bool(const std::string&)>& Exists,
    const std::function<std::optional<std::string>(const std::string& Line)>& Replace) {
    std::vector<std::string> read;
    for (const std::string& raw : SplitLines(Text)) {
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        // Without an Exists function every line counts as not found. A replacement is taken as
        // returned, without being tested by Exists.
        if (Exists && Exists(line)) {
            read.push_back(line);
        } else if (Replace) {
            if (auto other = Replace(line); other && !other->empty()) read.push_back(*other);
        }
    }
    return read;
}

bool ReadSoundFontListFile(const std::string& Path,
                           const std::function<std::optional<std::string>(const std::string& Line)>& Replace,
                           std::vector<std::string>& Paths) {
    std::string bytes;
    if (!fs::ReadWholeFile(fs::Resolve(Path), bytes)) return false;
    // Assigned only after a successful read, so a failed one leaves the caller's list as it was.
    Paths = ParseSoundFontList(bytes, [](const std::string& line) { return fs::IsFile(line); }, Replace);
    return true;
}

std::string WithTxtExtension(const std::string& Path) {
    // The length test keeps the subtraction from wrapping around and asks for a name before the
    // extension: "a.TXT" stays, while ".txt" becomes ".txt.txt".
    if (Path.size() < 5 || !text::EqualsNoCase(Path.substr(Path.size() - 4), ".txt")) return Path + ".txt";
    return Path;
}

}  // namespace mvr
