#pragma once
// The file dialogs of Lumetra's windows and the editor's recent-file file
// "lru.txt": one line, the script that was open when the editor last closed.

#include <string>

namespace mvr::lumetra {

// Asks for an existing file of a type ("Video Demonstration file", "videodemo")
// with "Open File": the path, or empty when cancelled or the file is not there
// (TellCannotOpen with the path chosen). A chosen link comes back itself, and
// the current folder stays as the dialog left it. It opens in `folder` when
// that is there (the caller's choice), else where a file of its type was last
// chosen.
std::string OpenFileDialog(const std::string& typeName, const std::string& extension, const std::string& folder);
// "Can't open file: " + the path the user asked for, with an error icon.
void TellCannotOpen(const std::string& path);

// Asks for a script's name with "Save File": the path, ".videodemo" added when
// the name holds it nowhere (in any case); empty when cancelled.
std::string ShowSaveScriptDialog();
// Until a script is chosen in this run, the script dialogs open in the folder
// of the script the editor last had open (lru.txt), as the run before left it.
void RememberScriptsFolder();

// Where lru.txt is kept: the config folder the program folder's paths.cfg
// names, else the program folder itself.
std::string LruFilePath();
// Writes the path as lru.txt's one line (CR LF ended); false, and the reason
// on the console, when it cannot be written.
bool WriteLruFile(const std::string& currentFile);
// The first line of lru.txt; empty when there is none.
std::string ReadLruFile();

}  // namespace mvr::lumetra
