// The peer of the start-up benchmark: a Qt Widgets program that shows one empty
// main window and waits until it is ended.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1024, 720);
    window.show();
    return QApplication::exec();
}
