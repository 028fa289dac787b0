// The generic parameter window of a test plug-in with 1,000 parameters built
// (a row of two labels and a level bar per parameter, texts and values read
// from the plug-in, the window sized), against building 1,000 rows of two
// QLabels and a QSlider in a plain widget. Offscreen; the goal is 2 or less.
// Prints the median of several runs of each, and their ratio.

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/vst/PluginHost.h"
#include "support/Timing.h"
#include "ui/vst/frmVSTGui.h"

namespace {

using mvr::bench::Clock;
using mvr::bench::Median;
using mvr::bench::Ms;
constexpr int kParams = 1000;
constexpr int kRuns = 7;

}  // namespace

int main(int argc, char** argv) {
    using namespace mvr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MVR_PARAMS_MODE", "count=1000", 1);
    QApplication app(argc, argv);
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) {
        std::fprintf(stderr, "vst_generic_window: the engine does not start\n");
        return 1;
    }
    const vst::PluginHandle plugin = vst::SetEffect(0, PARAMS_PLUGIN, 0, 100);
    if (plugin == 0 || vst::GetParamCount(plugin) != kParams) {
        std::fprintf(stderr, "vst_generic_window: the plug-in gives no %d parameters\n", kParams);
        return 1;
    }

    const auto window = [&] {
        auto w = std::make_unique<frmVSTGui>();
        w->SetupGui(plugin);
        if (w->RowsBuilt() != kParams) std::abort();
    };
    const auto plain = [&] {
        auto w = std::make_unique<QWidget>();
        for (int i = 0; i < kParams; ++i) {
            auto* name = new QLabel(w.get());
            name->setGeometry(4, 33 + 32 * i, 67, 13);
            name->setText(QStringLiteral("Param %1").arg(i + 1));
            name->adjustSize();
            auto* value = new QLabel(w.get());
            value->setGeometry(140, 33 + 32 * i, 148, 13);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setText(QStringLiteral("0.0000 dB"));
            auto* slider = new QSlider(Qt::Horizontal, w.get());
            slider->setGeometry(4, 48 + 32 * i, 285, 17);
            slider->setRange(0, 1000);
            slider->setValue(0);
        }
        w->resize(295, 40 + 32 * kParams);
    };

    std::vector<double> windowMs, plainMs;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = Clock::now();
        window();
        windowMs.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        plain();
        plainMs.push_back(Ms(Clock::now() - t0));
    }
    vst::RemoveEffect(0, plugin);
    audio::Free();
    const double a = Median(windowMs), b = Median(plainMs);
    std::printf("vst_generic_window_ms: %.3f ms\n", a);
    std::printf("vst_generic_window_plain_ms: %.3f ms\n", b);
    std::printf("vst_generic_window_ratio: %.2f x\n", b > 0 ? a / b : 0.0);
    return 0;
}
