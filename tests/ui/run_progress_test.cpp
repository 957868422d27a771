// A long run in the window: the progress dialog after half a second, Cancel
// and Esc, and a window that takes no input while the run goes on.
#include "memo_adapters.h"
#include "ui_test_support.h"

#include <pidui/unit1.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>

using pidui::MemoBytes;
using pidui::TForm1;
using pidui::MemoFileText;
using pidui::kEscapedErrorWarning;

namespace {

const QStringList kFiles{"memo1.txt", "memo3.txt", "memo5.txt"};

QList<QByteArray> FileBytes() {
    QList<QByteArray> files;
    for (const QString& name : kFiles) files << ReadBytes(name);
    return files;
}

// The example values with Limit = 5·10^7: seconds of work, cancelled long
// before they are done.
QByteArray LongMemo5() { return "50000000" + ExampleBytes("memo5.txt").mid(3); }

QProgressDialog* ShownProgress() { return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()); }

// Clicks OK and, while the run goes on, calls poll every few milliseconds
// until it returns true.
void ClickOkPolling(TForm1& form, const std::function<bool()>& poll) {
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (poll()) timer.stop();
    });
    timer.start();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
}

void Cancel(QProgressDialog* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton); }

}  // namespace

class RunProgressTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WorkDir> workDir_;
    std::unique_ptr<RecordedErrors> errors_;
    std::unique_ptr<TForm1> form_;

private slots:
    void init() {
        QTest::failOnWarning(QRegularExpression(QString("^") + kEscapedErrorWarning));
        workDir_ = std::make_unique<WorkDir>();
        CopyExamples();
        errors_ = std::make_unique<RecordedErrors>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        MemoFileText(*form_->Memo5).SetText(LongMemo5().toStdString());
    }
    void cleanup() {
        form_.reset();
        errors_.reset();
        workDir_.reset();
    }

    // Half a second in, the dialog shows the steps done of both runs' total;
    // Cancel or Esc stops the run as an error would (the series keep their
    // points, no file is saved) but with no error box. The window then runs
    // again as before.
    void cancelStopsTheRunQuietly_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelStopsTheRunQuietly() {
        QFETCH(bool, escape);
        TForm1& form = *form_;
        const QList<QByteArray> files = FileBytes();
        QElapsedTimer clock;
        clock.start();
        qint64 shownAfter = -1;
        QString label;
        ClickOkPolling(form, [&] {
            QProgressDialog* dialog = ShownProgress();
            if (dialog == nullptr) return false;
            shownAfter = clock.elapsed();
            label = dialog->labelText();
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                Cancel(dialog);
            return true;
        });
        QVERIFY(shownAfter >= 500);
        QVERIFY2(label.startsWith("Step ") && label.endsWith(" of " + QLocale().toString(100000002LL)),
                 qPrintable(label));
        QCOMPARE(ShownProgress(), nullptr);
        QVERIFY2(errors_->texts.isEmpty(), qPrintable(errors_->texts.join('\n')));
        QVERIFY(form.Series1->Count() > 0);
        QVERIFY(form.Series3->Count() < 50000001u);
        QCOMPARE(form.Series3->Count(), form.Series2->Count());
        QCOMPARE(FileBytes(), files);

        MemoFileText(*form.Memo5).SetText(ExampleBytes("memo5.txt").toStdString());
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.Series3->Count(), 401u);
        QVERIFY(errors_->texts.isEmpty());
    }

    // A click or key on OK, typing into a value box: none reaches the window
    // while a run goes on, before the dialog shows or with it. No second run
    // starts, nothing changes.
    void windowTakesNoInputDuringARun_data() {
        QTest::addColumn<bool>("withDialog");
        QTest::newRow("before the dialog") << false;
        QTest::newRow("with the dialog") << true;
    }
    void windowTakesNoInputDuringARun() {
        QFETCH(bool, withDialog);
        TForm1& form = *form_;
        const QList<QByteArray> files = FileBytes();
        bool tried = false;
        std::size_t countBefore = 0, countAfter = 0;
        ClickOkPolling(form, [&] {
            QProgressDialog* dialog = ShownProgress();
            if (!tried && (dialog != nullptr) == withDialog) {
                tried = true;
                countBefore = form.Series1->Count();
                form.Button1->setFocus();
                QTest::mouseClick(form.Button1, Qt::LeftButton);
                QTest::keyClick(form.Button1, Qt::Key_Return);
                QTest::keyClick(form.Button1, Qt::Key_Space);
                form.Button1->click();
                QTest::keyClicks(form.Memo5, "9");
                countAfter = form.Series1->Count();
            }
            if (dialog == nullptr) return false;
            Cancel(dialog);
            return true;
        });
        QVERIFY(tried);
        // The run was paused throughout, and nothing started another.
        QVERIFY(countBefore > 0);
        QCOMPARE(countAfter, countBefore);
        QCOMPARE(QByteArray::fromStdString(MemoBytes(*form.Memo5)), LongMemo5());
        QVERIFY2(errors_->texts.isEmpty(), qPrintable(errors_->texts.join('\n')));
        QCOMPARE(FileBytes(), files);
    }
};

PIDCOMPARE_TEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
