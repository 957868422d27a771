#include "memo_adapters.h"
#include "ui_test_support.h"
#include "window_placement.h"

#include <pidstorage/parameter_files.h>
#include <pidtext/resource_errors.h>
#include <pidui/unit1.h>

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>

using pidplot::TLineSeries;
using pidtext::EOutOfResources;
using pidui::MemoBytes;
using pidui::FittedFrame;
using pidui::TForm1;
using pidui::MemoFileText;
using pidui::kEscapedErrorWarning;

namespace {

const QStringList kFiles{"memo1.txt", "memo3.txt", "memo5.txt"};

QByteArray Text(const QPlainTextEdit* memo) { return QByteArray::fromStdString(MemoBytes(*memo)); }

void SetText(QPlainTextEdit* memo, const QByteArray& bytes) { MemoFileText(*memo).SetText(bytes.toStdString()); }

void ClickOk(TForm1& form) { QTest::mouseClick(form.Button1, Qt::LeftButton); }

QList<QByteArray> FileBytes() {
    QList<QByteArray> files;
    for (const QString& name : kFiles) files << ReadBytes(name);
    return files;
}

// A widget's rectangle in the window's coordinates.
QRect InForm(const QWidget& form, const QWidget* widget) { return {widget->mapTo(&form, QPoint()), widget->size()}; }

}  // namespace

class Form1Test final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WorkDir> workDir_;

private slots:
    void init() {
        workDir_ = std::make_unique<WorkDir>();
        // Every handler's error must end in its own wrapper, never in the
        // event loop's last resort.
        QTest::failOnWarning(QRegularExpression(QString("^") + kEscapedErrorWarning));
    }
    void cleanup() { workDir_.reset(); }

    // The component table at 96 dots per inch; at other resolutions the
    // controls scale with it (ctest also runs this with other resolutions).
    void layoutAtAnyResolution() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const double scale = form.logicalDpiY() / 96.0;
        const auto s = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
        QCOMPARE(form.objectName(), "Form1");
        QCOMPARE(form.windowTitle(), "Form1");
        QCOMPARE(form.font().family(), "Liberation Sans");
        QCOMPARE(form.font().pointSize(), 8);

        // The panel at the right (with its scroll bar where the window is
        // lower than the panel), the chart filling what it leaves; the
        // panel's controls where it places them.
        const int w = form.width(), h = form.height(), panel = s(179);
        const auto* scroll = form.findChild<QScrollArea*>("PanelScroll");
        QVERIFY(scroll != nullptr);
        const int low = form.Panel1->minimumHeight();
        const int area = panel + (h < low ? scroll->verticalScrollBar()->width() : 0);
        QCOMPARE(scroll->width(), area);
        QCOMPARE(InForm(form, form.Chart1), QRect(0, 0, w - area, h));
        QCOMPARE(InForm(form, form.Panel1), QRect(w - area, 0, panel, std::max(h, low)));
        const struct {
            QWidget* widget;
            QRect geometry;
        } placed[] = {
            {form.Button1, {s(48), s(358), s(75), s(25)}},
            {form.GroupBox1, {1, 1, panel - 2, s(88)}},
            {form.GroupBox2, {1, 1 + s(88), panel - 2, s(88)}},
            {form.GroupBox3, {1, 1 + 2 * s(88), panel - 2, s(168)}},
        };
        for (const auto& p : placed) QCOMPARE(p.widget->geometry(), p.geometry);

        const struct {
            QGroupBox* group;
            QString caption;
            QPlainTextEdit* value;
            QPlainTextEdit* label;
            int labelWidth;
            QString labelText;
        } groups[] = {
            {form.GroupBox1, QString::fromUtf8("ПИДР VEL'a"), form.Memo1, form.Memo2, 47, "kp\nki\nkd\npot"},
            {form.GroupBox2, QString::fromUtf8("Нормальный ПИДР"), form.Memo3, form.Memo4, 47, "kp\nki\nkd\ndt"},
            {form.GroupBox3, QString::fromUtf8("график"), form.Memo5, form.Memo6, 87,
             QString::fromUtf8("Предел\nИнтервал 1\nИнтервал 2\nИнтервал 3\nподьем\nA1\nA2\nA3")},
        };
        for (const auto& g : groups) {
            QCOMPARE(g.group->title(), g.caption);
            QCOMPARE(g.label->parentWidget(), g.group);
            QCOMPARE(g.value->parentWidget(), g.group);
            QCOMPARE(g.label->width(), s(g.labelWidth));
            QCOMPARE(g.label->toPlainText(), g.labelText);
            // Label beside value, same top: label line k lines up with value line k.
            QCOMPARE(g.value->x(), g.label->x() + s(g.labelWidth));
            QCOMPARE(g.value->y(), g.label->y());
            QCOMPARE(g.value->height(), g.label->height());
            QCOMPARE(g.value->geometry().right(), g.group->contentsRect().right());
            QVERIFY(g.value->y() > 0 && g.value->geometry().bottom() < g.group->height());
            for (QPlainTextEdit* memo : {g.value, g.label}) {
                QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
                QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                QVERIFY(memo->tabChangesFocus());
                QVERIFY(!memo->isReadOnly());
            }
        }
        QCOMPARE(form.Button1->text(), "OK");

        // Tab order: the button, then each value box before its label box.
        const QList<QWidget*> order{form.Button1, form.Memo1, form.Memo2, form.Memo3,
                                    form.Memo4,   form.Memo5, form.Memo6};
        for (qsizetype i = 0; i + 1 < order.size(); ++i) {
            QWidget* next = order[i]->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
            QCOMPARE(next, order[i + 1]);
        }

        // Resizing the window resizes the chart; the panel keeps its width.
        form.resize(1200, 700);
        QTRY_COMPARE(form.Chart1->size(), QSize(1200 - panel, 700));
        QCOMPARE(form.Panel1->width(), panel);
        QVERIFY(errors.texts.isEmpty());
    }

    // The designed frame (835, 256, 947 x 585 logical pixels) where the
    // screen's available area holds it, else moved in and at most that area;
    // the panel and OK whole, the chart taking what is lost. ctest runs this
    // on several screens, with the frame expected there in EXPECTED_FRAME.
    void windowFitsTheScreen() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect available = form.screen()->availableGeometry();
        const QRect frame = form.frameGeometry();
        const QStringList expected = qEnvironmentVariable("EXPECTED_FRAME").split(u',', Qt::SkipEmptyParts);
        if (expected.size() == 4) {
            QCOMPARE(frame, QRect(expected[0].toInt(), expected[1].toInt(), expected[2].toInt(), expected[3].toInt()));
        }
        QVERIFY2(available.contains(frame), qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())
                                                           .arg(available.width())
                                                           .arg(available.height())));
        // The panel at the right, full height, the chart left of it. Where
        // the window is lower than the panel, the panel scrolls, with its
        // scroll bar beside it; Tab to OK brings OK into view.
        auto* scroll = form.findChild<QScrollArea*>("PanelScroll");
        QVERIFY(scroll != nullptr);
        const bool scrolls = form.height() < form.Panel1->minimumHeight();
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        QCOMPARE(scroll->width(), form.Panel1->width() + (scrolls ? scroll->verticalScrollBar()->width() : 0));
        QCOMPARE(scroll->geometry(), QRect(form.width() - scroll->width(), 0, scroll->width(), form.height()));
        QCOMPARE(form.Chart1->geometry(), QRect(0, 0, form.width() - scroll->width(), form.height()));
        form.Chart1->setFocus();
        QTest::keyClick(form.Chart1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.Button1);
        const QRect ok = InForm(form, form.Button1);
        QVERIFY2(form.rect().contains(ok), qPrintable(QString("OK at %1,%2").arg(ok.x()).arg(ok.y())));
        QVERIFY(ok.bottom() < InForm(form, form.Panel1).bottom());
        QVERIFY(errors.texts.isEmpty());
    }

    // Where a frame goes on the available area of its screen.
    void fittedFrame_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("fitted");
        const QSize small(200, 400);
        QTest::newRow("holds it") << QRect(0, 0, 1920, 1080) << small << QRect(835, 256, 947, 585);
        QTest::newRow("exactly") << QRect(835, 256, 947, 585) << small << QRect(835, 256, 947, 585);
        QTest::newRow("below a top panel") << QRect(0, 300, 1920, 780) << small << QRect(835, 300, 947, 585);
        QTest::newRow("moved in") << QRect(0, 0, 1366, 768) << small << QRect(419, 183, 947, 585);
        QTest::newRow("larger") << QRect(0, 0, 960, 540) << small << QRect(13, 0, 947, 540);
        QTest::newRow("a screen to the right") << QRect(1920, 0, 800, 600) << small << QRect(1920, 15, 800, 585);
        QTest::newRow("minimum higher than the design")
            << QRect(0, 0, 1920, 1080) << QSize(200, 620) << QRect(835, 256, 947, 620);
        QTest::newRow("minimum higher than the screen") << QRect(0, 0, 683, 384) << small << QRect(0, 0, 683, 400);
    }
    void fittedFrame() {
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QRect, fitted);
        QCOMPARE(FittedFrame(QRect(835, 256, 947, 585), minimum, available), fitted);
    }

    // "OK" with the example values draws all three curves and rewrites the
    // three files with the boxes' texts.
    void okWithExampleValues() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        QCOMPARE(Text(form.Memo1), ExampleBytes("memo1.txt"));
        QCOMPARE(Text(form.Memo3), ExampleBytes("memo3.txt"));
        QCOMPARE(Text(form.Memo5), ExampleBytes("memo5.txt"));
        // Edits since loading are what gets saved.
        SetText(form.Memo1, Text(form.Memo1) +
                                "\r\nnote \xC2\xA0"
                                "kept");
        for (const QString& name : kFiles) QFile::remove(name);

        ClickOk(form);
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        for (TLineSeries* series : {form.Series1, form.Series2, form.Series3}) QCOMPARE(series->Count(), 401u);
        const PointList setpoint = Points(*form.Series3);
        // All three levels and the ramp are shown; both loops start at 0 and settle.
        const struct {
            int step;
            double value;
        } schedule[] = {{0, 10}, {100, -5}, {201, 20.1}, {300, 30}, {301, 25}};
        for (const auto& s : schedule) QCOMPARE(setpoint[s.step].second, s.value);
        for (TLineSeries* series : {form.Series1, form.Series2}) {
            QCOMPARE(series->Y(0), 0.0);
            QVERIFY(qAbs(series->Y(99) - 10) < 0.5);
            QVERIFY(qAbs(series->Y(400) - 25) < 0.1);
        }
        QCOMPARE(FileBytes(), (QList<QByteArray>{Text(form.Memo1), Text(form.Memo3), Text(form.Memo5)}));
        QCOMPARE(ReadBytes("memo1.txt"), ExampleBytes("memo1.txt") +
                                             "\r\nnote \xC2\xA0"
                                             "kept");
    }

    // A value that does not convert is shown with a full stop; the series keep
    // what the run handed before it and no file is written. The box and line
    // that failed get the focus, the line's text selected (a missing line: the
    // cursor at the box's end).
    void badValue_data() {
        QTest::addColumn<QByteArray>("memo5");
        QTest::addColumn<QByteArray>("memo3");
        QTest::addColumn<QByteArray>("memo1");
        QTest::addColumn<QString>("message");
        QTest::addColumn<uint>("series1Count");
        QTest::addColumn<QString>("failedBox");
        QTest::addColumn<QString>("selected");
        const QByteArray memo5 = ExampleBytes("memo5.txt");
        const QByteArray memo3 = ExampleBytes("memo3.txt");
        const QByteArray memo1 = ExampleBytes("memo1.txt");
        QTest::newRow("empty Memo5") << QByteArray() << memo3 << memo1 << "'' is not a valid integer value." << 0u
                                     << "Memo5"
                                     << "";
        QTest::newRow("text as Limit") << "abc\r\n" + memo5.mid(5) << memo3 << memo1
                                       << "'abc' is not a valid integer value." << 0u << "Memo5"
                                       << "abc";
        QTest::newRow("Kd between good lines")
            << memo5 << QByteArray("2\r\n0.5\r\n0,05 \xC2\xA0x\r\n0.1\r\nnote") << memo1
            << QString::fromUtf8("'0,05 \u00A0x' is not a valid floating point value.") << 0u << "Memo3"
            << QString::fromUtf8("0,05 \u00A0x");
        QTest::newRow("Memo1 with three lines") << memo5 << memo3 << QByteArray("0.3\r\n0.1\r\n0.05")
                                                << "'' is not a valid floating point value." << 401u << "Memo1"
                                                << "";
    }
    void badValue() {
        QFETCH(QByteArray, memo5);
        QFETCH(QByteArray, memo3);
        QFETCH(QByteArray, memo1);
        QFETCH(QString, message);
        QFETCH(uint, series1Count);
        QFETCH(QString, failedBox);
        QFETCH(QString, selected);
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        ClickOk(form);  // fills the series, so that emptying them shows
        SetText(form.Memo5, memo5);
        SetText(form.Memo3, memo3);
        SetText(form.Memo1, memo1);
        WriteBytes("memo1.txt", "old 1");
        WriteBytes("memo5.txt", "old 5");
        const QList<QByteArray> before = FileBytes();

        form.Button1->setFocus();
        ClickOk(form);
        QCOMPARE(errors.texts, QStringList{message});
        QCOMPARE(form.Series1->Count(), std::size_t{series1Count});
        QCOMPARE(form.Series2->Count(), 0u);
        QCOMPARE(form.Series3->Count(), 0u);
        QCOMPARE(FileBytes(), before);
        auto* failed = form.findChild<QPlainTextEdit*>(failedBox);
        QCOMPARE(QApplication::focusWidget(), failed);
        const QTextCursor cursor = failed->textCursor();
        QCOMPARE(cursor.selectedText(), selected);
        if (selected.isEmpty()) QCOMPARE(cursor.position(), failed->document()->characterCount() - 1);

        // The window goes on: with the values mended the next click completes.
        SetText(form.Memo5, ExampleBytes("memo5.txt"));
        SetText(form.Memo3, ExampleBytes("memo3.txt"));
        SetText(form.Memo1, ExampleBytes("memo1.txt"));
        ClickOk(form);
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(form.Series2->Count(), 401u);
    }

    // First start in an empty directory: one error about memo1.txt, empty
    // value boxes, label boxes with their design texts; a run then fails at
    // the first value and saves nothing.
    void startInEmptyDirectory() {
        RecordedErrors errors;
        TForm1 form;
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY2(errors.texts[0].startsWith("Cannot open file \"" + QDir::currentPath() + "/memo1.txt\". "),
                 qPrintable(errors.texts[0]));
        QVERIFY(errors.texts[0].endsWith('.'));
        QCOMPARE(errors.titles[0], QCoreApplication::applicationName());
        for (QPlainTextEdit* memo : {form.Memo1, form.Memo3, form.Memo5}) QCOMPARE(Text(memo), QByteArray());
        QCOMPARE(form.Memo2->toPlainText(), "kp\nki\nkd\npot");

        ClickOk(form);
        QCOMPARE(errors.texts.size(), 2);
        QCOMPARE(errors.texts[1], "'' is not a valid integer value.");
        QVERIFY(QDir().entryList(QDir::Files).isEmpty());
    }

    // A missing later file leaves only the boxes from it on empty.
    void missingLaterFile() {
        CopyExamples();
        QFile::remove("memo3.txt");
        RecordedErrors errors;
        TForm1 form;
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY(errors.texts[0].contains("/memo3.txt\""));
        QCOMPARE(Text(form.Memo1), ExampleBytes("memo1.txt"));
        QCOMPARE(Text(form.Memo3), QByteArray());
        QCOMPARE(Text(form.Memo5), QByteArray());
    }

    // A file that did not load, and the files after it, are named in the
    // start-up box; the first save keeps their bytes beside them, so notes
    // the user never saw survive the values typed again, and a copy kept at
    // an earlier start survives too.
    void filesNotLoadedAreKeptAtTheFirstSave() {
        CopyExamples();
        const QByteArray tooLarge =
            ExampleBytes("memo3.txt") + "\r\n" + QByteArray(int(pidstorage::kMemoCapacity), 'n');
        const QByteArray memo5 = ExampleBytes("memo5.txt") + "\r\nnotes kept below the values";
        WriteBytes("memo3.txt", tooLarge);
        WriteBytes("memo5.txt", memo5);
        WriteBytes("memo5.txt~", "kept at an earlier start");
        RecordedErrors errors;
        TForm1 form;
        QCOMPARE(errors.texts,
                 QStringList{"Text exceeds memo capacity: file \"" + QDir::currentPath() +
                             "/memo3.txt\" holds more than the 256 KiB a value box takes.\nNot loaded: memo3.txt, "
                             "memo5.txt. The next save keeps their contents as memo3.txt~, memo5.txt.~2~ in the same "
                             "folder."});
        QCOMPARE(Text(form.Memo1), ExampleBytes("memo1.txt"));

        SetText(form.Memo3, ExampleBytes("memo3.txt"));
        SetText(form.Memo5, ExampleBytes("memo5.txt"));
        ClickOk(form);
        ClickOk(form);
        QCOMPARE(errors.texts.size(), 1);
        QCOMPARE(FileBytes(),
                 (QList<QByteArray>{ExampleBytes("memo1.txt"), ExampleBytes("memo3.txt"), ExampleBytes("memo5.txt")}));
        QCOMPARE(ReadBytes("memo3.txt~"), tooLarge);
        QCOMPARE(ReadBytes("memo5.txt.~2~"), memo5);
        QCOMPARE(ReadBytes("memo5.txt~"), "kept at an earlier start");
        QCOMPARE(ReadBytes("memo1.txt~"), "<missing>");
    }

    // Typing into a label box changes no run and is never stored.
    void labelBoxesAreNotStored() {
        CopyExamples();
        RecordedErrors errors;
        {
            TForm1 form;
            ClickOk(form);
            const PointList before = Points(*form.Series1);
            for (QPlainTextEdit* label : {form.Memo2, form.Memo4, form.Memo6}) {
                label->moveCursor(QTextCursor::Start);
                QTest::keyClicks(label, "99");
                QTest::keyClick(label, Qt::Key_Return);
            }
            ClickOk(form);
            QCOMPARE(Points(*form.Series1), before);
        }
        for (const QString& name : kFiles) QCOMPARE(ReadBytes(name), ExampleBytes(name));
        TForm1 restarted;
        QCOMPARE(restarted.Memo6->toPlainText().left(6), QString::fromUtf8("Предел"));
        QCOMPARE(restarted.Memo4->toPlainText(), "kp\nki\nkd\ndt");
        QVERIFY(errors.texts.isEmpty());
    }

    // A double-click on the chart writes it, at its size, to tmp.bmp.
    void doubleClickExportsTheChart() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickOk(form);
        QTest::mouseDClick(form.Chart1, Qt::LeftButton);
        const QByteArray bmp = ReadBytes("tmp.bmp");
        QVERIFY(bmp.startsWith("BM"));
        QVERIFY(bmp.size() > 26);
        const auto le32 = [&](int at) { return qFromLittleEndian<qint32>(bmp.constData() + at); };
        QCOMPARE(QSize(le32(18), le32(22)), form.Chart1->size());
        QVERIFY(errors.texts.isEmpty());
    }

    // A value box never holds more than a parameter file loads back: text
    // that would overfill it is refused whole, whichever way it comes.
    void valueBoxRefusesTextOverCapacity_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("room");  // bytes left in the box
        QTest::addColumn<QString>("insertion");
        QTest::addColumn<bool>("taken");
        for (const char* way : {"paste", "drop"}) {
            QTest::newRow(qPrintable(QString(way) + ", fits exactly")) << way << 3 << "abc" << true;
            QTest::newRow(qPrintable(QString(way) + ", one byte over")) << way << 3 << "abcd" << false;
            QTest::newRow(qPrintable(QString(way) + ", two-byte letter over"))
                << way << 1 << QString::fromUtf8("ж") << false;
        }
        // Each key press is an insertion of its own.
        QTest::newRow("type, fits exactly") << "type" << 2 << QString::fromUtf8("ж") << true;
        QTest::newRow("type, one byte over") << "type" << 1 << QString::fromUtf8("ж") << false;
        QTest::newRow("type into a full box") << "type" << 0 << "7" << false;
        QTest::newRow("paste, lone CR becomes CR LF") << "paste" << 2 << "\r" << true;
        QTest::newRow("paste, CR LF over") << "paste" << 3 << "a\r\nb" << false;
        QTest::newRow("enter, fits") << "enter" << 2 << "" << true;
        QTest::newRow("enter, over") << "enter" << 1 << "" << false;
    }
    void valueBoxRefusesTextOverCapacity() {
        QFETCH(QString, way);
        QFETCH(int, room);
        QFETCH(QString, insertion);
        QFETCH(bool, taken);
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        const QByteArray full = "1\r\n" + QByteArray(int(pidstorage::kMemoCapacity) - 3 - room, '7');
        SetText(form.Memo1, full);
        form.Memo1->moveCursor(QTextCursor::End);
        if (way == "paste") {
            QApplication::clipboard()->setText(insertion);
            form.Memo1->paste();
        } else if (way == "type") {
            for (const QChar c : insertion) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(form.Memo1, &press);
            }
        } else if (way == "enter") {
            QTest::keyClick(form.Memo1, Qt::Key_Return);
        } else {
            // Dropped from another box: a refused drop must leave its source whole.
            auto* mime = new QMimeData;
            mime->setText(insertion);
            const QPoint at = form.Memo1->viewport()->rect().center();
            QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.Memo1->viewport(), &enter);
            QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.Memo1->viewport(), &drop);
            QCOMPARE(drop.isAccepted(), taken);
            delete mime;
        }
        const QByteArray now = Text(form.Memo1);
        if (taken) {
            QCOMPARE(now.size(), full.size() + room);
        } else {
            QCOMPARE(now, full);
        }
        QVERIFY(pidstorage::FitsMemoCapacity(now.toStdString()));
        QVERIFY(errors.texts.isEmpty());
    }

    // In a full box, typing over a selection replaces it.
    void fullBoxTakesTypingOverASelection() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        SetText(form.Memo1, QByteArray(int(pidstorage::kMemoCapacity), '7'));
        form.Memo1->moveCursor(QTextCursor::End);
        QTest::keyClick(form.Memo1, Qt::Key_9);
        QCOMPARE(Text(form.Memo1).size(), qsizetype(pidstorage::kMemoCapacity));
        form.Memo1->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
        QTest::keyClick(form.Memo1, Qt::Key_9);
        QVERIFY(Text(form.Memo1).endsWith("79"));
        QCOMPARE(Text(form.Memo1).size(), qsizetype(pidstorage::kMemoCapacity));
    }

    // Return and Enter press the focused OK button, as Space does.
    void returnPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void returnPressesTheFocusedButton() {
        QFETCH(int, key);
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Button1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.Button1, Qt::Key(key));
        QCOMPARE(form.Series1->Count(), 401u);
        QVERIFY(errors.texts.isEmpty());
    }

    // A repaint that cannot get its image draws nothing new and opens no
    // box; the chart draws again once it can.
    void repaintWithoutMemoryOpensNoBox() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        ClickOk(form);
        // No memory holds an image of this size.
        form.Chart1->resize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, form.Chart1->Render());
        form.Chart1->grab(QRect(0, 0, 10, 10));
        QVERIFY(errors.texts.isEmpty());
        form.Chart1->resize(400, 300);
        const QImage shown = form.Chart1->grab().toImage();
        QCOMPARE(shown, form.Chart1->Render());
    }

    // An export that fails is reported by its own handler, once.
    void failedExportIsReportedOnce() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QDir().mkdir("tmp.bmp"));
        QTest::mouseDClick(form.Chart1, Qt::LeftButton);
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY2(errors.texts[0].startsWith("Cannot create file \"" + QDir::currentPath() + "/tmp.bmp\"."),
                 qPrintable(errors.texts[0]));
    }

    void twoPressesGiveTheSameResult() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        ClickOk(form);
        const PointList first[] = {Points(*form.Series1), Points(*form.Series2), Points(*form.Series3)};
        const QList<QByteArray> files = FileBytes();
        ClickOk(form);
        QCOMPARE(Points(*form.Series1), first[0]);
        QCOMPARE(Points(*form.Series2), first[1]);
        QCOMPARE(Points(*form.Series3), first[2]);
        QCOMPARE(FileBytes(), files);
        QVERIFY(errors.texts.isEmpty());
    }
};

PIDCOMPARE_TEST_MAIN(Form1Test)
#include "form1_test.moc"
