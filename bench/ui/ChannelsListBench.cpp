// The channel list of 100 channels scrolled row by row from the top to the end
// and back, each position painted offscreen into an image (the rows, their
// volume bars and patch buttons), against painting the same rows' rectangles,
// gradient lines and texts with QPainter directly into the same image. Only the
// visible rows are drawn, so the ratio stays small: the goal is 3 or less.
// Prints the median of several runs of each, and their ratio.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "platform/text/Encoding.h"
#include "program/MsgManager.h"
#include "program/Wiring.h"
#include "support/Timing.h"
#include "ui/channels/ChannelsList.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kChannels = 100;
constexpr int kRows = 12;
constexpr int kRuns = 7;

// The scroll positions of one pass: down to the end and back up.
std::vector<int> Positions(int max) {
    std::vector<int> p;
    for (int o = 0; o <= max; ++o) p.push_back(o);
    for (int o = max - 1; o >= 0; --o) p.push_back(o);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ResetModelGlobals();
    InitOutputChannels();
    CreatePatchLists();
    ResetGlobalChannels();
    ResetMsgManager();
    InstallProgramWiring();
    ChannelsListModel& model = ProjectChannelsList();
    model.UseSingleColor = -2;
    model.SingleColorBackground = 1;

    ChannelsList list(model);
    list.resize(232, kRows * ChannelsListModel::kRowPitch + 10);
    list.show();
    QApplication::processEvents();
    for (int i = 0; i < kChannels; ++i) {
        const std::int32_t id = SendMsg(Msg_AddChannel, false, true, true, MsgArg(), std::int16_t{4});
        SendMsg(Msg_SetChannelName, id, "Channel number " + std::to_string(i));
    }
    if (model.LastUsedI != kChannels - 1 || model.VisibleRows != kRows || model.ScrollMax != kChannels - kRows) {
        std::fprintf(stderr, "channel_list_scroll: the list holds %d entries\n", model.LastUsedI + 1);
        return 1;
    }
    const std::vector<int> positions = Positions(model.ScrollMax);
    QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);

    // The same rows' parts, painted directly: frame, background, 16 gradient
    // lines, name bar, number box, S and M, bar and patch boxes, and the texts.
    const auto direct = [&](int offset) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(240, 240, 240));
        QFont name(QStringLiteral("Times New Roman"));
        name.setPointSizeF(9.75);
        name.setBold(true);
        for (int r = 0; r < kRows; ++r) {
            const ChannelsListEntry& e = model.Entries[static_cast<std::size_t>(r + offset)];
            const int top = r * ChannelsListModel::kRowPitch;
            p.fillRect(0, top, 205, 57, QColor(219, 224, 254));
            for (int k = 0; k < 16; ++k) p.fillRect(2 * k, top, 2, 56, QColor(155 + 4 * k, 160 + 4 * k, 190 + 4 * k));
            p.fillRect(1, top + 2, 202, 14, QColor(165, 170, 200));
            p.setPen(QColor(115, 120, 150));
            p.drawRect(0, top, 204, 56);
            p.fillRect(2, top + 4, 25, 20, QColor(224, 224, 224));
            p.fillRect(172, top + 3, 13, 12, QColor(224, 224, 224));
            p.fillRect(188, top + 3, 13, 12, QColor(224, 224, 224));
            p.fillRect(56, top + 22, e.Vol, 13, QColor(124, 146, 175));
            p.drawRect(56, top + 22, 124, 12);
            p.fillRect(37, top + 39, 144, 13, QColor(224, 224, 224));
            p.setPen(Qt::black);
            p.setFont(name);
            p.drawText(QRect(4, top + 4, 21, 21), Qt::AlignCenter, QString::number(r + offset));
            p.drawText(QRect(32, top + 2, 130, 13), Qt::AlignLeft, QString::fromStdString(text::TrimBlanks(e.ChannelName)));
            p.drawText(QRect(172, top + 3, 13, 12), Qt::AlignCenter, QStringLiteral("S"));
            p.drawText(QRect(188, top + 3, 13, 12), Qt::AlignCenter, QStringLiteral("M"));
            p.drawText(QRect(32, top + 22, 37, 13), Qt::AlignLeft, QStringLiteral("Vol:"));
            p.drawText(QRect(3, top + 38, 31, 13), Qt::AlignLeft, QStringLiteral("Patch:"));
            p.drawText(QRect(37, top + 39, 144, 13), Qt::AlignCenter,
                       QString::fromStdString(GetPatchNameWithNumber(e.ChannelID)));
        }
    };
    // The list: scrolled through its model (the rows' controls follow) and painted.
    const auto listed = [&](int offset) {
        model.SetScrollOffset(offset);
        list.render(&image);
    };

    std::vector<double> listMs, directMs;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        for (int o : positions) listed(o);
        listMs.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        for (int o : positions) direct(o);
        directMs.push_back(Ms(Clock::now() - t0));
    }
    const double a = Median(listMs), b = Median(directMs);
    std::printf("channel_list_scroll_ms: %.3f ms\n", a);
    std::printf("channel_list_scroll_direct_ms: %.3f ms\n", b);
    std::printf("channel_list_scroll_ratio: %.2f x\n", b > 0 ? a / b : 0.0);
    return 0;
}
