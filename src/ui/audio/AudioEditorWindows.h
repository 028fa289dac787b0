#pragma once
// Making an audio channel's editor window, for the view factory.

#include <memory>

#include "model/ViewInterfaces.h"

class QMdiArea;

namespace mvr {

// Makes an audio editor in its child window of Frame (hidden when asked, else
// shown); the channel owns the editor, and its child window goes with it.
std::unique_ptr<AudioEditorView> CreateAudioEditorWindow(QMdiArea* Frame, bool Hidden);

}  // namespace mvr
