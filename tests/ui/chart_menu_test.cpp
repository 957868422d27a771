// The chart's menu in the window: how it opens, and each of its commands.
#include "memo_adapters.h"
#include "ui_test_support.h"

#include <pidanalysis/metrics.h>
#include <pidplot/line_series_values.h>
#include <pidtable/csv_table.h>
#include <pidseries/memory_budget.h>
#include <pidseries/point_store.h>
#include <pidui/unit1.h>

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

using pidui::TForm1;
using pidui::kEscapedErrorWarning;

namespace {

QMenu* ChartMenu(const TForm1& form) { return form.findChild<QMenu*>("chartMenu"); }

QAction* Action(const TForm1& form, const QString& text) {
    for (QAction* action : ChartMenu(form)->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// The texts of the menu's commands, "-" for a separator.
QStringList Entries(const QMenu& menu) {
    QStringList entries;
    for (const QAction* action : menu.actions()) entries << (action->isSeparator() ? "-" : action->text());
    return entries;
}

QStringList Enabled(const QMenu& menu) {
    QStringList enabled;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
    return enabled;
}

// The next file dialog, once open, is told what to do (from inside its own
// event loop, which the command that opens it runs in).
void WhenFileDialogOpens(std::function<void(QFileDialog&)> answer) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, poll] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

void Save(QFileDialog& dialog, const QString& filter, const QString& name) {
    if (!filter.isEmpty()) {
        // Chosen as the user chooses it, in the list of file types.
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(types != nullptr);
        const int index = types->findText(filter);
        QVERIFY(index >= 0);
        types->setCurrentIndex(index);
        emit types->activated(index);
        emit types->textActivated(filter);
    }
    dialog.selectFile(name);
    static_cast<QDialog&>(dialog).accept();  // as its Save button does
}

void SetMemoText(QPlainTextEdit* memo, const QByteArray& bytes) {
    pidui::MemoFileText(*memo).SetText(bytes.toStdString());
}

// For its lifetime, the process acts as user 65534 in the file system, whom
// permission bits bind (they do not bind root).
class ActingAsNobody {
public:
    ActingAsNobody() { QVERIFY(seteuid(65534) == 0); }
    ~ActingAsNobody() { QVERIFY(seteuid(0) == 0); }
};

// The address space the process takes now (VmSize), in bytes.
std::size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        std::size_t kib = 0;
        if (key == "VmSize:" && status >> kib) return kib * 1024;
    }
    return 0;
}

// For its lifetime, the process's address space is limited so that a chart
// made meanwhile gets a memory budget of about bytes for its points.
class ChartBudget {
public:
    explicit ChartBudget(std::size_t bytes) {
        QVERIFY(getrlimit(RLIMIT_AS, &saved_) == 0);
        // The budget the system gives with a limit well above what the
        // process takes tells how much of it the budget keeps in reserve.
        rlimit limit = saved_;
        limit.rlim_cur = AddressSpace() + (std::size_t{4} << 30);
        QVERIFY(setrlimit(RLIMIT_AS, &limit) == 0);
        const std::size_t roomy = pidseries::MemoryBudget::SystemBudget();
        QVERIFY(roomy > bytes);
        limit.rlim_cur -= roomy - bytes;
        QVERIFY(setrlimit(RLIMIT_AS, &limit) == 0);
    }
    ~ChartBudget() { setrlimit(RLIMIT_AS, &saved_); }

private:
    rlimit saved_{};
};

QString MetricsText(const TForm1& form) {
    const auto* window = form.findChild<QWidget*>("metrics");
    return window == nullptr ? QString() : window->findChild<QPlainTextEdit*>()->toPlainText();
}

// The table of `pidcompare --batch --metrics` for the window's series.
QString ExpectedMetrics(const TForm1& form, const std::optional<pidanalysis::RunStop>& stop) {
    pidanalysis::MetricsAccumulator metrics;
    for (std::size_t i = 0; i < std::min({form.Series1->Count(), form.Series2->Count(), form.Series3->Count()}); ++i)
        metrics.Add({.normal = form.Series1->Y(i), .scaled = form.Series2->Y(i), .setpoint = form.Series3->Y(i)});
    return QString::fromStdString(pidanalysis::MetricsTable(metrics.Result(), stop));
}

}  // namespace

class ChartMenuTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WorkDir> workDir_;

private slots:
    void init() {
        workDir_ = std::make_unique<WorkDir>();
        QTest::failOnWarning(QRegularExpression(QString("^") + kEscapedErrorWarning));
        CopyExamples();
    }
    void cleanup() { workDir_.reset(); }

    // A right-click, Shift+F10 and the Menu key open it; what cannot be done
    // yet is disabled.
    void opensWithItsCommands() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QMenu* menu = ChartMenu(form);
        QVERIFY(menu != nullptr);
        const QPoint middle = form.Chart1->rect().center();
        QTest::mousePress(form.Chart1, Qt::RightButton, {}, middle);
        QTest::mouseRelease(form.Chart1, Qt::RightButton, {}, middle);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(Entries(*menu), (QStringList{"Copy image", "Save image as...", "Export points as CSV...", "-",
                                              "Reset zoom", "Legend and axis titles", "-", "Keep as reference",
                                              "Clear reference", "-", "Step-response metrics...", "Stability..."}));
        QCOMPARE(Enabled(*menu), (QStringList{"Copy image", "Save image as...", "Legend and axis titles",
                                              "Step-response metrics...", "Stability..."}));
        QVERIFY(Action(form, "Legend and axis titles")->isCheckable());
        QVERIFY(!Action(form, "Legend and axis titles")->isChecked());
        menu->close();

        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTest::mouseClick(form.Chart1, Qt::LeftButton);  // focused by a click
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
            QVERIFY(!menu->isVisible());
            QTest::keyClick(form.Chart1, key, modifiers);
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(Enabled(*menu),
                     (QStringList{"Copy image", "Save image as...", "Export points as CSV...", "Legend and axis titles",
                                  "Keep as reference", "Step-response metrics...", "Stability..."}));
            menu->close();
        }
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
    }

    // Copy image puts the chart on the clipboard; Reset zoom undoes a zoom.
    void copiesAndResetsTheZoom() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QApplication::clipboard()->setText("before");
        Action(form, "Copy image")->trigger();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), form.Chart1->Render());

        const QRect plot = form.Chart1->Layout().plot;
        const qreal ratio = form.Chart1->devicePixelRatioF();
        QTest::mousePress(form.Chart1, Qt::LeftButton, {}, (plot.topLeft() / ratio) + QPoint(10, 10));
        QTest::mouseMove(form.Chart1, plot.center() / ratio);
        QTest::mouseRelease(form.Chart1, Qt::LeftButton, {}, plot.center() / ratio);
        QVERIFY(!form.Chart1->AutomaticRanges());
        Action(form, "Reset zoom")->trigger();
        QVERIFY(form.Chart1->AutomaticRanges());
        QVERIFY(errors.texts.isEmpty());
    }

    // Save image as: PNG or BMP by the name's suffix, else by the chosen
    // type; what the chart shows, legend included; the folder kept for the
    // next dialog.
    void savesTheImage_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << ""
                             << "chart.png"
                             << "chart.png" << QByteArray("png");
        QTest::newRow("bmp by its suffix") << ""
                                           << "chart.BMP"
                                           << "chart.BMP" << QByteArray("bmp");
        QTest::newRow("bmp by the type") << "BMP image (*.bmp)"
                                         << "chart"
                                         << "chart.bmp" << QByteArray("bmp");
        QTest::newRow("another suffix") << ""
                                        << "chart.jpg"
                                        << "chart.jpg.png" << QByteArray("png");
    }
    void savesTheImage() {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QFETCH(QByteArray, format);
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        Action(form, "Legend and axis titles")->trigger();
        QVERIFY(form.Chart1->LegendShown());
        QVERIFY(QDir().mkdir("images"));
        const QString folder = QDir::current().absoluteFilePath("images");

        QString shownFolder;
        WhenFileDialogOpens([&](QFileDialog& dialog) {
            shownFolder = dialog.directory().absolutePath();
            Save(dialog, filter, folder + "/" + name);
        });
        Action(form, "Save image as...")->trigger();
        QCOMPARE(shownFolder, QDir::currentPath());
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        const QString file = folder + "/" + saved;
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QCOMPARE(ReadBytes(file).left(2), format == "bmp" ? QByteArray("BM") : QByteArray("\x89P"));
        QCOMPARE(QImage(file, format).convertToFormat(QImage::Format_RGB32), form.Chart1->Render());

        // The next dialog opens where the last one saved; cancelled, it saves nothing.
        WhenFileDialogOpens([&](QFileDialog& dialog) {
            shownFolder = dialog.directory().absolutePath();
            dialog.reject();
        });
        Action(form, "Save image as...")->trigger();
        QCOMPARE(shownFolder, folder);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        QVERIFY(errors.texts.isEmpty());
    }

    // A file that cannot be written is reported in the error box.
    void failedSaveIsReported() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QVERIFY(QDir().mkdir("taken.png"));
        WhenFileDialogOpens([&](QFileDialog& dialog) {
            // A folder of that name: the dialog would open it, so the name
            // goes in with the folder's full path as a file's.
            dialog.selectFile(QDir::current().absoluteFilePath("taken.png"));
            dialog.QDialog::accept();
        });
        Action(form, "Save image as...")->trigger();
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY2(errors.texts[0].startsWith("Cannot create file"), qPrintable(errors.texts[0]));
    }

    // Export points as CSV writes the command line's table of the series.
    void exportsThePoints() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        WhenFileDialogOpens([](QFileDialog& dialog) { Save(dialog, {}, "points"); });
        Action(form, "Export points as CSV...")->trigger();
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        std::string expected;
        const pidplot::LineSeriesValues normal(*form.Series1), scaled(*form.Series2), setpoint(*form.Series3);
        pidtable::CsvTable(normal, scaled, setpoint).WriteTo([&](std::string_view piece) { expected += piece; });
        const QByteArray written = ReadBytes("points.csv");
        QCOMPARE(written, QByteArray::fromStdString(expected));
        QVERIFY(written.startsWith("step,normal,scaled,setpoint\n0,0,0,10\n"));
        QCOMPARE(written.count('\n'), 402);
    }

    // Kept as reference, the curves stay behind the next run, and the
    // readout reads them too, marked; cleared, they are gone. The series hold
    // only the new run.
    void keepsAReference() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const PointList first = Points(*form.Series1);
        Action(form, "Keep as reference")->trigger();
        QVERIFY(form.Chart1->HasReference());
        SetMemoText(form.Memo3, "1\r\n0.5\r\n0.05\r\n0.1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(Points(*form.Series1) != first);
        QCOMPARE(form.Series1->Count(), 401u);

        const QRect plot = form.Chart1->Layout().plot;
        const qreal ratio = form.Chart1->devicePixelRatioF();
        const QPoint at = QPointF(form.Chart1->Layout().x.map.Snap(50) / ratio, plot.center().y() / ratio).toPoint();
        QTest::mouseMove(form.Chart1, at);
        const auto* readout = form.Chart1->findChild<const QLabel*>("readout");
        QVERIFY(readout != nullptr && readout->isVisible());
        QTextDocument lines;
        lines.setHtml(readout->text());
        QCOMPARE(lines.blockCount(), 7);
        QVERIFY2(lines.toPlainText().contains(QString::fromUtf8("Нормальный ПИДР (reference): ")),
                 qPrintable(lines.toPlainText()));

        Action(form, "Clear reference")->trigger();
        QVERIFY(!form.Chart1->HasReference());
        QVERIFY(errors.texts.isEmpty());
    }

    // With a reference kept, a run that runs out of the chart's memory says
    // that clearing the reference gives memory back; cleared, the same run
    // completes.
    void outOfMemoryWithAReferenceSaysClearingItHelps() {
        // A ramp over the whole run: each step's values differ, so the points
        // take memory in proportion to the steps.
        WriteBytes("memo5.txt", "10000000\r\n100\r\n200\r\n10000000\r\n0.1\r\n10\r\n5\r\n252");
        std::size_t runBytes = 0;
        {
            RecordedErrors errors;
            TForm1 roomy;
            QTest::mouseClick(roomy.Button1, Qt::LeftButton);
            QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
            for (const pidplot::TLineSeries* series : {roomy.Series1, roomy.Series2, roomy.Series3})
                runBytes += series->Points().Bytes();
        }
        // Far more than the chunks each series fills at a time.
        QVERIFY(runBytes > 15 * pidseries::PointStore::ChunkBytes());
        RecordedErrors errors;
        std::unique_ptr<TForm1> form;
        {
            // Room for one run and a half.
            const ChartBudget budget(runBytes + runBytes / 2);
            form = std::make_unique<TForm1>();
        }
        ShowOnScreen(*form);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        Action(*form, "Keep as reference")->trigger();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{"Out of memory. The reference kept on the chart holds points too: "
                                           "\"Clear reference\" in the chart's menu gives their memory back."});
        Action(*form, "Clear reference")->trigger();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(form->Series2->Count(), 10000001u);

        // Without a reference, the message is the plain one.
        form->Memo5->setPlainText("20000000\n100\n200\n20000000\n0.1\n10\n5\n252");
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(errors.texts.size(), 2);
        QCOMPARE(errors.texts[1], "Out of memory.");
    }

    // Every export of the window into a folder that takes no new file is
    // refused, the old file left whole: rewritten in place, a kill in the
    // middle would leave it torn. As user 65534, whom the folder's mode binds.
    void exportsIntoAFolderThatTakesNoNewFileAreRefused_data() {
        QTest::addColumn<QString>("command");  // of the chart's menu, or a double-click
        QTest::addColumn<QString>("name");
        QTest::newRow("points") << "Export points as CSV..."
                                << "points.csv";
        QTest::newRow("png image") << "Save image as..."
                                   << "chart.png";
        QTest::newRow("bmp image") << "Save image as..."
                                   << "chart.bmp";
        QTest::newRow("tmp.bmp") << "double-click"
                                 << "tmp.bmp";
    }
    void exportsIntoAFolderThatTakesNoNewFileAreRefused() {
        QFETCH(QString, command);
        QFETCH(QString, name);
        if (geteuid() != 0) QSKIP("another user's view of the folder needs root to take");
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        WriteBytes(name, "old bytes\n");
        const QByteArray path = QFile::encodeName(QDir::current().absoluteFilePath(name));
        QVERIFY(chmod(path.constData(), 0666) == 0);
        const QStringList entries = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY(chmod(".", 0555) == 0);
        {
            const ActingAsNobody nobody;
            if (command == "double-click") {
                QTest::mouseDClick(form.Chart1, Qt::LeftButton);
            } else {
                WhenFileDialogOpens([&](QFileDialog& dialog) {
                    // As the user's Yes to replacing the file.
                    dialog.setOption(QFileDialog::DontConfirmOverwrite);
                    Save(dialog, {}, QString::fromUtf8(path));
                });
                Action(form, command)->trigger();
            }
        }
        QVERIFY(chmod(".", 0700) == 0);
        QCOMPARE(errors.texts, QStringList{"Cannot replace file \"" + QString::fromUtf8(path) +
                                           "\" atomically. Permission denied in its folder; the old file is left as "
                                           "it was."});
        QCOMPARE(ReadBytes(name), QByteArray("old bytes\n"));
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    }

    // The metrics window shows the table of --metrics for the last run and
    // follows the runs while open; for a run that stopped it says where and
    // why. Its text can be selected and copied.
    void showsTheMetricsOfTheLastRun() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        Action(form, "Step-response metrics...")->trigger();
        QVERIFY(MetricsText(form).startsWith("No run yet"));
        auto* window = form.findChild<QWidget*>("metrics");
        QVERIFY(window->isVisible() && window->isWindow() && !window->isModal());

        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_COMPARE(MetricsText(form), ExpectedMetrics(form, std::nullopt));
        QVERIFY(MetricsText(form).startsWith("Whole run: 401 steps"));

        SetMemoText(form.Memo1, "0.1\r\n0.1\r\n0.01\r\n1e4932");  // overflows at the scaled run's first step
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{"Floating point overflow."});
        QTRY_COMPARE(MetricsText(form), ExpectedMetrics(form, pidanalysis::RunStop{pidcore::Controller::Scaled,
                                                                                   "Floating point overflow."}));
        QVERIFY(MetricsText(form).startsWith("ПИДР VEL'a stopped at step 1: Floating point overflow.\nSteps 0 to 0 "));

        auto* text = window->findChild<QPlainTextEdit*>();
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), MetricsText(form));
    }
};

PIDCOMPARE_TEST_MAIN(ChartMenuTest)
#include "chart_menu_test.moc"
