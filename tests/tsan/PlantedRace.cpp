// A window with a race planted on purpose, for the test of the ThreadSanitizer suppressions: its timer
// slot starts a worker thread (as a window starts a render) that writes the level the window then reads,
// with nothing ordering the write before the read. Run with the project's suppressions, ThreadSanitizer
// must report it: Qt calls the slot and the paint events, so a suppression that matches a Qt library
// anywhere in a stack would hide it.
//
// Usage: tsan_planted_race timer|paint|window|process
//   timer: the timer slot reads the level (the slot is called by Qt Core);
//   paint: a widget's paint event reads it (called by Qt Widgets);
//   window: a plain window's paint event reads it (called by Qt Gui);
//   process: as timer, but the slot starts a program (QProcess) before the worker writes, as a window
//   starts Lumetra: what the start leaves behind must not blind the sanitizer.
// Ends with status 0 and "no race was reported" when ThreadSanitizer stays silent.

#include <QApplication>
#include <QPaintEvent>
#include <QProcess>
#include <QRasterWindow>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

enum class Reader { Timer, Paint, Window, Process };

class PlantedWindow : public QRasterWindow {
public:
    explicit PlantedWindow(const int& level) : level_(level) {}
    bool armed = false;
    int seen = -1;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!armed) return;
        seen = level_;  // the race, read by a window Qt Gui paints
        QApplication::quit();
    }

private:
    const int& level_;
};

class PlantedMeter : public QWidget {
public:
    explicit PlantedMeter(Reader reader) : reader_(reader), window_(level_) {
        connect(&timer_, &QTimer::timeout, this, &PlantedMeter::Tick);
        timer_.start(1);
        if (reader_ == Reader::Window) {
            window_.resize(40, 20);
            window_.show();
        }
    }
    ~PlantedMeter() override {
        if (worker_.joinable()) worker_.join();
    }

    int seen = -1;
    int Seen() const { return reader_ == Reader::Window ? window_.seen : seen; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (reader_ != Reader::Paint || !written_.load(std::memory_order_relaxed)) return;
        seen = level_;  // the race, read by a widget Qt Widgets paints
        QApplication::quit();
    }

private:
    void Tick() {
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { Render(); });
            if (reader_ == Reader::Process) {
                QProcess program;
                program.start(QStringLiteral("/bin/true"), {});
                if (!program.waitForFinished(30000)) std::fprintf(stderr, "/bin/true did not end\n");
                go_.store(true, std::memory_order_relaxed);
            }
            return;
        }
        // A relaxed flag says the write happened, but orders nothing: ThreadSanitizer sees no hand-off.
        if (!written_.load(std::memory_order_relaxed)) return;
        switch (reader_) {
        case Reader::Timer:
        case Reader::Process:
            seen = level_;  // the race, read by the slot itself
            QApplication::quit();
            break;
        case Reader::Paint:
            repaint();
            break;
        case Reader::Window:
            window_.armed = true;
            window_.requestUpdate();
            break;
        }
    }

    void Render() {
        while (!go_.load(std::memory_order_relaxed)) std::this_thread::yield();
        level_ = 42;
        written_.store(true, std::memory_order_relaxed);
    }

    const Reader reader_;
    QTimer timer_;
    std::thread worker_;
    // The level has its 64 bytes to itself: ThreadSanitizer keeps a few accesses for each 8 bytes, and the
    // flags' many loads beside it would push the worker's write out before the window reads.
    alignas(64) int level_ = 0;
    alignas(64) std::atomic<bool> written_{false};
    std::atomic<bool> go_{reader_ != Reader::Process};  // the worker writes once this is set
    PlantedWindow window_;
};

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc == 2 ? argv[1] : "";
    Reader reader;
    if (std::strcmp(mode, "timer") == 0) {
        reader = Reader::Timer;
    } else if (std::strcmp(mode, "paint") == 0) {
        reader = Reader::Paint;
    } else if (std::strcmp(mode, "window") == 0) {
        reader = Reader::Window;
    } else if (std::strcmp(mode, "process") == 0) {
        reader = Reader::Process;
    } else {
        std::fprintf(stderr, "usage: %s timer|paint|window|process\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    PlantedMeter meter(reader);
    meter.resize(40, 20);
    meter.show();
    // The worker writes at once; this bound only keeps a broken run from hanging.
    QTimer::singleShot(60000, &app, [] {
        std::fprintf(stderr, "the window never read the level\n");
        std::exit(3);
    });
    app.exec();
    std::printf("no race was reported (the window read %d)\n", meter.Seen());
    return 0;
}
