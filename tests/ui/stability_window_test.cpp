// The stability window: opened from the chart's menu, following the runs
// (also those that stopped or did not start), a value that does not convert,
// the reference's poles, the map computed without blocking, Cancel, and the
// map saved as an image.
#include "memo_adapters.h"
#include "stability_window.h"
#include "ui_test_support.h"

#include <pidanalysis/stability.h>
#include <pidplot/chart_image.h>
#include <pidplot/pole_map.h>
#include <pidplot/series_colours.h>
#include <pidtext/series_titles.h>
#include <pidui/unit1.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using pidui::StabilityMapView;
using pidui::StabilityWindow;
using pidui::TForm1;

namespace {

const pidanalysis::NormalLoop kNormal{2, 0.5L, 0.05L, 0.1L};
const pidanalysis::ScaledLoop kScaled{0.1L, 0.1L, 0.01L, 1};

QAction* Action(const TForm1& form, const QString& text) {
    for (QAction* action : form.findChild<QMenu*>("chartMenu")->actions())
        if (action->text() == text) return action;
    return nullptr;
}

void SetMemoText(QPlainTextEdit* memo, const QByteArray& bytes) {
    pidui::MemoFileText(*memo).SetText(bytes.toStdString());
}

StabilityWindow* Window(const TForm1& form) { return form.findChild<StabilityWindow*>("stability"); }

StabilityWindow* OpenWindow(TForm1& form) {
    Action(form, "Stability...")->trigger();
    StabilityWindow* window = Window(form);
    if (window != nullptr) window->move(window->screen()->availableGeometry().topLeft());
    return window;
}

QString Table(const std::optional<pidanalysis::LoopStability>& normal,
              const std::optional<pidanalysis::LoopStability>& scaled) {
    return QString::fromStdString(pidanalysis::StabilityTable(normal, scaled));
}

QPushButton* Button(const StabilityMapView& map, const QString& text) {
    for (QPushButton* button : map.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

QString Status(const StabilityMapView& map) { return map.findChild<QLabel*>("mapStatus")->text(); }

std::vector<std::complex<double>> PolesOf(const pidanalysis::LoopStability& loop) {
    std::vector<std::complex<double>> poles;
    for (const auto& p : *loop.figures->poles)
        poles.emplace_back(static_cast<double>(p.real()), static_cast<double>(p.imag()));
    return poles;
}

// The pole map of the two loops, with the reference's poles, as the window's
// view of size should show it.
QImage PoleMap(const QWidget& view, const pidanalysis::NormalLoop& normal, const pidanalysis::ScaledLoop& scaled,
               const std::optional<std::pair<pidanalysis::NormalLoop, pidanalysis::ScaledLoop>>& reference) {
    pidplot::PoleMapScene scene;
    scene.locale = QLocale::system();
    scene.loops = {{PolesOf(pidanalysis::StabilityOf(normal)), pidplot::kNormalOutputColour,
                    QString::fromUtf8(pidtext::kNormalOutputTitle)},
                   {PolesOf(pidanalysis::StabilityOf(scaled)), pidplot::kScaledOutputColour,
                    QString::fromUtf8(pidtext::kScaledOutputTitle)}};
    if (reference)
        scene.reference = {{PolesOf(pidanalysis::StabilityOf(reference->first)), pidplot::kNormalOutputColour, {}},
                           {PolesOf(pidanalysis::StabilityOf(reference->second)), pidplot::kScaledOutputColour, {}}};
    QImage image = pidplot::NewChartImage((QSizeF(view.size()) * view.devicePixelRatioF()).toSize(), view.logicalDpiX(),
                                          view.logicalDpiY(), view.devicePixelRatioF());
    pidplot::RenderPoleMap(image, scene);
    return image;
}

// The next file dialog, once open, saves name (from inside its own event
// loop, which the command that opens it runs in).
void SaveInNextDialog(const QString& name) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, poll] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(name);
            static_cast<QDialog*>(dialog)->accept();  // as its Save button does
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace

class StabilityWindowTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WorkDir> workDir_;

private slots:
    void init() {
        workDir_ = std::make_unique<WorkDir>();
        QTest::failOnWarning(QRegularExpression(QString("^") + pidui::kEscapedErrorWarning));
        CopyExamples();
    }
    void cleanup() { workDir_.reset(); }

    // Not modal, beside the main window; before a run it says where the
    // figures come from, after each run it shows that run's, with the
    // sentence on the shared state. Its text can be selected and copied.
    void opensFromTheMenuAndFollowsTheRuns() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        StabilityWindow* window = OpenWindow(form);
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible() && window->isWindow() && !window->isModal());
        QVERIFY(window->Text().startsWith("No run yet"));

        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY(
            window->Text().startsWith(Table(pidanalysis::StabilityOf(kNormal), pidanalysis::StabilityOf(kScaled))));
        QVERIFY(window->Text().contains("shared state changes where the scaled run starts, not the poles"));

        SetMemoText(form.Memo3, "3\r\n0.5\r\n0.05\r\n0.1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY(
            window->Text().startsWith(Table(pidanalysis::StabilityOf(pidanalysis::NormalLoop{3, 0.5L, 0.05L, 0.1L}),
                                            pidanalysis::StabilityOf(kScaled))));

        auto* text = window->findChild<QPlainTextEdit*>("stabilityText");
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), window->Text());
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
    }

    // The figures need only the loops' values: a run that stopped, and one
    // that did not start because a schedule value failed, update them too.
    void updatesAfterARunThatStoppedOrDidNotStart_data() {
        QTest::addColumn<QByteArray>("memo5");
        QTest::addColumn<QByteArray>("memo1");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("pot");
        // Pot overflows at the scaled run's first step.
        QTest::newRow("stopped") << QByteArray("400\r\n100\r\n200\r\n300\r\n0.1\r\n10\r\n5\r\n25")
                                 << QByteArray("0.1\r\n0.1\r\n0.01\r\n1e4932") << "Floating point overflow."
                                 << "1e4932";
        QTest::newRow("not started") << QByteArray("x") << QByteArray("0.1\r\n0.1\r\n0.01\r\n2")
                                     << "'x' is not a valid integer value."
                                     << "2";
    }
    void updatesAfterARunThatStoppedOrDidNotStart() {
        QFETCH(QByteArray, memo5);
        QFETCH(QByteArray, memo1);
        QFETCH(QString, error);
        QFETCH(QString, pot);
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        StabilityWindow* window = OpenWindow(form);
        SetMemoText(form.Memo5, memo5);
        SetMemoText(form.Memo1, memo1);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{error});
        const pidanalysis::ScaledLoop scaled{0.1L, 0.1L, 0.01L, std::stold(pot.toStdString())};
        QTRY_VERIFY(
            window->Text().startsWith(Table(pidanalysis::StabilityOf(kNormal), pidanalysis::StabilityOf(scaled))));
    }

    // A value that does not convert gives that loop the conversion's
    // message, in its colour, and no figures; the other loop keeps its own.
    // The map of that loop says so too; the other's is drawn.
    void aValueThatDoesNotConvertGivesItsMessage() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        StabilityWindow* window = OpenWindow(form);
        SetMemoText(form.Memo3, "2\r\n0,5x\r\n0.05\r\n0.1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{"'0,5x' is not a valid floating point value."});
        const QString message =
            QString::fromUtf8(pidtext::kNormalOutputTitle) + ": '0,5x' is not a valid floating point value.\n\n";
        QTRY_VERIFY(window->Text().startsWith(message + Table(std::nullopt, pidanalysis::StabilityOf(kScaled))));
        auto* text = window->findChild<QPlainTextEdit*>("stabilityText");
        QTextCursor at(text->document());
        at.setPosition(1);
        QCOMPARE(at.charFormat().foreground().color(), pidplot::kNormalOutputColour);

        StabilityMapView* map = window->Map();
        QVERIFY(!map->Computing() && !map->HasMap());
        QVERIFY(!Button(*map, "Draw")->isEnabled());
        QSignalSpy drawn(map, &StabilityMapView::MapDrawn);
        map->findChild<QComboBox*>("mapLoop")->setCurrentIndex(1);
        QVERIFY(map->Computing());
        QVERIFY(drawn.wait(10000));
        QVERIFY(map->HasMap());
        QCOMPARE(map->findChild<QComboBox*>("mapX")->currentText(), QString("memo1 kp"));
        QVERIFY2(errors.texts.size() == 1, qPrintable(errors.texts.join('\n')));
    }

    // The map is computed a slice at a time: events are handled meanwhile.
    // Cancel stops it where it is; Draw starts it again. Two values of the
    // same kind cannot be chosen: the other chooser takes the value left.
    void computesTheMapWithoutBlockingAndCancelStopsIt() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        StabilityWindow* window = OpenWindow(form);
        StabilityMapView* map = window->Map();
        QSignalSpy drawn(map, &StabilityMapView::MapDrawn);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY(map->Computing());
        bool answered = false;
        QTimer::singleShot(0, [&] { answered = !drawn.isEmpty() ? false : map->Computing(); });
        QTRY_VERIFY(answered);
        Button(*map, "Cancel")->click();
        QVERIFY(!map->Computing());
        QVERIFY(Status(*map).startsWith("Cancelled"));
        const auto* progress = map->findChild<QProgressBar*>();
        const int done = progress->value();
        QVERIFY(done < StabilityMapView::kSamples);
        QTest::qWait(200);
        QCOMPARE(progress->value(), done);
        QVERIFY(drawn.isEmpty());

        Button(*map, "Draw")->click();
        QVERIFY(drawn.wait(10000));
        QCOMPARE(progress->value(), StabilityMapView::kSamples);

        auto* x = map->findChild<QComboBox*>("mapX");
        auto* y = map->findChild<QComboBox*>("mapY");
        x->setCurrentIndex(1);
        QCOMPARE(x->currentText(), QString("memo3 ki"));
        QCOMPARE(y->currentText(), QString("memo3 kp"));
        QVERIFY(map->Computing());
        // Closing the window leaves a map nobody sees.
        window->close();
        QVERIFY(!map->Computing());
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
    }

    // "Keep as reference" keeps the values the curves came from: their poles
    // stay, hollow, beside the next run's; "Clear reference" takes them away.
    void keepsTheReferencesPolesHollow() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        StabilityWindow* window = OpenWindow(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        Action(form, "Keep as reference")->trigger();
        SetMemoText(form.Memo3, "4\r\n0.5\r\n0.05\r\n0.1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const pidanalysis::NormalLoop changed{4, 0.5L, 0.05L, 0.1L};
        QTRY_VERIFY(
            window->Text().startsWith(Table(pidanalysis::StabilityOf(changed), pidanalysis::StabilityOf(kScaled))));
        QCOMPARE(window->Poles()->Render(), PoleMap(*window->Poles(), changed, kScaled, std::pair{kNormal, kScaled}));
        Action(form, "Clear reference")->trigger();
        QCOMPARE(window->Poles()->Render(), PoleMap(*window->Poles(), changed, kScaled, std::nullopt));
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
    }

    // "Save image..." writes the map as the view shows it, as PNG or BMP by
    // the name's suffix.
    void savesTheMapImage_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "map.png";
        QTest::newRow("bmp") << "map.bmp";
    }
    void savesTheMapImage() {
        QFETCH(QString, name);
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        StabilityWindow* window = OpenWindow(form);
        QSignalSpy drawn(window->Map(), &StabilityMapView::MapDrawn);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(drawn.wait(10000));
        SaveInNextDialog(QDir::current().absoluteFilePath(name));
        Button(*window->Map(), "Save image...")->click();
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        const QImage saved(name);
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), window->Map()->Render());
    }
};

PIDCOMPARE_TEST_MAIN(StabilityWindowTest)
#include "stability_window_test.moc"
