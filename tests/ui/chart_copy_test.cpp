// Ctrl+C copies the window's chart: focused, or under the pointer unless a
// text box has a selection to copy.
#include "ui_test_support.h"

#include <pidui/unit1.h>

#include <QClipboard>
#include <QMimeData>

using pidui::TForm1;
using pidui::kEscapedErrorWarning;

class ChartCopyTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WorkDir> workDir_;

    // The window after a run, the pointer at the named place, focus in the
    // named widget.
    static void Prepare(TForm1& form, const QString& focus, const QString& pointer) {
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QWidget* focused = focus == "chart"    ? static_cast<QWidget*>(form.Chart1)
                           : focus == "button" ? static_cast<QWidget*>(form.Button1)
                                               : form.Memo3;
        if (focused == form.Chart1)
            QTest::mouseClick(form.Chart1, Qt::LeftButton);  // a click focuses it
        else
            focused->setFocus(Qt::OtherFocusReason);
        QTest::mouseMove(pointer == "chart" ? static_cast<QWidget*>(form.Chart1) : form.Panel1);
        QCOMPARE(QApplication::focusWidget(), focused);
        QCOMPARE(form.Chart1->underMouse(), pointer == "chart");
    }

private slots:
    void init() {
        workDir_ = std::make_unique<WorkDir>();
        QTest::failOnWarning(QRegularExpression(QString("^") + kEscapedErrorWarning));
        CopyExamples();
        QApplication::clipboard()->setText("before");
    }
    void cleanup() { workDir_.reset(); }

    void copies_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("selection");  // in the focused text box
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("copied");  // "chart", or the clipboard's text
        QTest::newRow("chart focused") << "chart" << false << "panel"
                                       << "chart";
        QTest::newRow("pointer over the chart, box without selection") << "box" << false << "chart"
                                                                       << "chart";
        QTest::newRow("pointer over the chart, button focused") << "button" << false << "chart"
                                                                << "chart";
        QTest::newRow("pointer over the chart, box with selection") << "box" << true << "chart"
                                                                    << "2";
        QTest::newRow("pointer elsewhere, box without selection") << "box" << false << "panel"
                                                                  << "before";
    }
    void copies() {
        QFETCH(QString, focus);
        QFETCH(bool, selection);
        QFETCH(QString, pointer);
        QFETCH(QString, copied);
        RecordedErrors errors;
        TForm1 form;
        Prepare(form, focus, pointer);
        if (selection) {
            form.Memo3->moveCursor(QTextCursor::Start);
            form.Memo3->moveCursor(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (copied == "chart") {
            QVERIFY(data->hasImage());
            const QImage expected = form.Chart1->Render();
            QCOMPARE(QApplication::clipboard()->image().convertToFormat(expected.format()), expected);
        } else {
            QVERIFY(!data->hasImage());
            QCOMPARE(QApplication::clipboard()->text(), copied);
        }
        QVERIFY(errors.texts.isEmpty());
    }

    // A chart too large to draw is reported in the error box; the clipboard
    // keeps what it had.
    void failedCopyIsReported_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("chart focused") << "chart";
        QTest::newRow("pointer over the chart") << "box";
    }
    void failedCopyIsReported() {
        QFETCH(QString, focus);
        RecordedErrors errors;
        TForm1 form;
        Prepare(form, focus, "chart");
        form.Chart1->resize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(errors.texts, QStringList{"Out of system resources."});
        QCOMPARE(QApplication::clipboard()->text(), "before");
    }
};

PIDCOMPARE_TEST_MAIN(ChartCopyTest)
#include "chart_copy_test.moc"
