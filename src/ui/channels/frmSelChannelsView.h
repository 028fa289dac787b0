#pragma once
// The overlay chooser ("Visible Channels"): which other channels an events
// editor draws as outlines. The editor makes it, sets SkipChannelID (its own
// channel), shows it, selects the channels it overlays already, and on
// Closed(1) reads TotalSelected and GetSelectedID(0..TotalSelected). Cancel and
// the close box raise nothing. The main windows take no input while it is open.

#include <cstdint>
#include <memory>

#include "model/SelChannelsViewLogic.h"
#include "ui/program/UnloadingDialog.h"

class QListWidget;

namespace mvr {

class frmSelChannelsView : public UnloadingDialog {
    Q_OBJECT
public:
    // Lists the channels in use but SkipChannelID.
    frmSelChannelsView(QWidget* owner, std::int32_t SkipChannelID);
    ~frmSelChannelsView() override;

    const std::int32_t SkipChannelID;
    std::int32_t TotalSelected() const { return logic_.TotalSelected; }
    std::int32_t GetSelectedID(std::int32_t Index) const { return logic_.GetSelectedID(Index); }
    // Selects the rows of channel ID.
    void SelectChannel(std::int32_t ID);

Q_SIGNALS:
    void Closed(int Exitvalue);

protected:
    void Closing() override;

private:
    void Ok();

    QListWidget* List1_;
    SelChannelsViewLogic logic_;
};

// A chooser over the main windows for an editor of channel SkipChannelID.
frmSelChannelsView* ShowSelChannelsView(std::int32_t SkipChannelID);

// The events editors show this chooser for their overlay button: installed by
// the main window as it loads.
void InstallEditorOverlayChooser();

}  // namespace mvr
