/*
 * Holds the open project's global state and the single hook table, which other code fills and
 * calls through the reference that ProjectHooks returns.
 */
#include "project/ProjectState.h"

#include "model/GlobalChannelsManager.h"

namespace mvr {

bool ProjectIDBorrowed = false;
std::string ProjectPath;
ProjectInfoRecord ProjectInfo;
bool ShowMCBarNotes = true;
bool ShowBars = true;
std::int32_t ReservedA = 0;
std::int32_t ReservedB = -1;
std::int32_t ReservedC = 4;

namespace {
ProjectServices g_services;
}

ProjectServices& ProjectHooks() { return g_services; }

void SetImportedChannelPan(std::int32_t ChannelID, std::int32_t Pan) {
    if (g_services.SendSetChannelPan)
        g_services.SendSetChannelPan(ChannelID, Pan);
    else
        SetChannelPan(ChannelID, Pan, true);
}

// Repeats the initial values given above, so a changed default must be changed in both places. The
// hooks stay wired, and ProjectChanged is not touched.
void ResetProjectState() {
    ProjectID = 0;
    ProjectIDBorrowed = false;
    ProjectPath.clear();
    ProjectInfo = ProjectInfoRecord{};
    ShowMCBarNotes = true;
    ShowBars = true;
    ReservedA = 0;
    ReservedB = -1;
    ReservedC = 4;
}

}  // namespace mvr
