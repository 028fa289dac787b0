/*
 * Creates the video list pane in Picture1, hidden at first, and fills it from the "videos" folder;
 * loading does nothing while the pane is null.
 */
#include "platform/files/PathUtil.h"
#include "program/VideoList.h"
#include "ui/main/VideoListPane.h"
#include "ui/main/frmMain.h"

namespace mvr {

void frmMain::CreateVideoListPane() {
    videoListPane_ = new VideoListPane(Picture1());
    videoListPane_->hide();
    videoListPane_->Picture1_Resize = [this] { Picture1_Resize(); };
    pictureVideoList_ = videoListPane_;
}

void frmMain::LoadVideoList() {
    if (!videoListPane_) return;
    videoListPane_->SetVideoList(mvr::LoadVideoList(fs::Join(fs::ProgramFolder(), "videos")));
}

}  // namespace mvr
