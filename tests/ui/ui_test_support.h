// Shared pieces of the widget tests: a temporary working directory, file
// helpers, a recorder that replaces the error box, and the test main.
#pragma once

#include <pidplot/line_series.h>
#include <pidui/error_box.h>

#include <QByteArray>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

// Makes a fresh temporary directory the current one for its lifetime.
class WorkDir {
public:
    WorkDir() : previous_(QDir::currentPath()) {
        QVERIFY2(dir_.isValid(), "no temporary directory");
        QDir::setCurrent(dir_.path());
    }
    ~WorkDir() { QDir::setCurrent(previous_); }
    QString Path() const { return dir_.path(); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

inline void WriteBytes(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

// The seed parameter files shipped with the program.
inline QByteArray ExampleBytes(const QString& name) {
    return ReadBytes(QStringLiteral(PIDCOMPARE_EXAMPLES_DIR "/") + name);
}

inline void CopyExamples() {
    for (const char* name : {"memo1.txt", "memo3.txt", "memo5.txt"}) WriteBytes(name, ExampleBytes(name));
}

// Records what the error box would show, for its lifetime.
class RecordedErrors {
public:
    RecordedErrors() {
        pidui::TApplication::Instance()->SetReporter([this](const QString& title, const QString& text) {
            titles << title;
            texts << text;
        });
    }
    ~RecordedErrors() { pidui::TApplication::Instance()->SetReporter({}); }
    QStringList titles;
    QStringList texts;
};

// Shows the window active at the screen's top left corner, the pointer
// outside it until a test moves it in (so that the pointer's place is
// where the test last put it, and pointer-placed popups stay on the screen).
inline void ShowOnScreen(QWidget& window) {
    QCursor::setPos(-100, -100);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.move(window.screen()->availableGeometry().topLeft());
    QTRY_COMPARE(window.frameGeometry().topLeft(), window.screen()->availableGeometry().topLeft());
}

using PointList = std::vector<std::pair<double, double>>;

inline PointList Points(const pidplot::TLineSeries& series) {
    PointList points;
    for (std::size_t i = 0; i < series.Count(); ++i) points.emplace_back(series.X(i), series.Y(i));
    return points;
}

#define PIDCOMPARE_TEST_MAIN(TestClass)         \
    int main(int argc, char** argv) {           \
        pidui::TApplication app(argc, argv);    \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
