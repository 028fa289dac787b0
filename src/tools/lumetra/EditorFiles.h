#pragma once
// The file dialogs of Lumetra's windows and the editor's recent-file file
// "lru.txt": one line, the script that was open when the editor last closed.

#include <string>

namespace mvr::lumetra {

// Asks for an existing file of a type ("Video Demonstration file", "videodemo")
// with "Open File": the path, or empty when cancelled or the file is not there
// (TellCannotOpen with the path chosen). A chosen link comes back itself, and
// the current folder stays as the dialog left it. It opens where a file of its
// type was last chosen in this run, else in the folder of `nearFile` (the script
// being edited or last edited, the video in use) when there is one.
std::string OpenFileDialog(const std::string& typeName, const std::string& extension,
                           const std::string& nearFile);
// "Can't open file: " + the path the user asked for, with an error icon.
void TellCannotOpen(const std::string& path);

// Asks for a script's name with "Save File": the path, ".videodemo" added when
// the name holds it nowhere (in any case); empty when cancelled. It opens as
// OpenFileDialog does for scripts.
std::string ShowSaveScriptDialog(const std::string& nearFile);

// Where lru.txt is kept: the config folder the program folder's paths.cfg
// names, else the program folder itself.
std::string LruFilePath();
// Writes the path as lru.txt's one line (CR LF ended); false, and the reason
// on the console, when it cannot be written.
bool WriteLruFile(const std::string& currentFile);
// The first line of lru.txt; empty when there is none.
std::string ReadLruFile();

}  // namespace mvr::lumetra
