// A long run in the window: the progress dialog after half a second, named by
// run, centred over the window, Cancel, Esc and the window's close button, and
// a window that takes no input while the run goes on.
#include "memo_adapters.h"
#include "run_progress_dialog.h"
#include "ui_test_support.h"

#include <pidui/unit1.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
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
constexpr qlonglong kLongLimit = 50000000;
QByteArray LongMemo5() { return QByteArray::number(kLongLimit) + ExampleBytes("memo5.txt").mid(3); }

const QString kNormalCaption = QString::fromUtf8("Нормальный ПИДР");
const QString kScaledCaption = QString::fromUtf8("ПИДР VEL'a");

// The progress dialog while it is up.
QProgressDialog* ShownProgress() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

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

    // Half a second in, the dialog shows the normal run's step of Limit;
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
        QVERIFY2(
            label.startsWith(kNormalCaption + "\nStep ") && label.endsWith(" of " + QLocale().toString(kLongLimit)),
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

    // Each run is named by its group box's caption and counted from 0 to
    // Limit; the dialog keeps its size as the numbers grow, so Cancel stays
    // where it is.
    void progressNamesEachRunAtAFixedWidth() {
        TForm1& form = *form_;
        const QRegularExpression labelForm(QString("^(%1|%2)\nStep ([\\d,]+) of %3$")
                                               .arg(QRegularExpression::escape(kNormalCaption),
                                                    QRegularExpression::escape(kScaledCaption),
                                                    QLocale().toString(kLongLimit)));
        QStringList labels;
        QList<QSize> sizes;
        ClickOkPolling(form, [&] {
            QProgressDialog* dialog = ShownProgress();
            if (dialog == nullptr) return false;
            if (labels.isEmpty() || labels.back() != dialog->labelText()) {
                labels << dialog->labelText();
                sizes << dialog->size();
            }
            // A few reports into the second run are enough.
            if (labels.filter(kScaledCaption).size() < 3) return false;
            Cancel(dialog);
            return true;
        });
        QVERIFY(labels.filter(kScaledCaption).size() >= 3);
        QString run = kNormalCaption;
        qlonglong step = -1;
        for (const QString& label : labels) {
            const QRegularExpressionMatch match = labelForm.match(label);
            QVERIFY2(match.hasMatch(), qPrintable(label));
            if (match.captured(1) != run) {
                QCOMPARE(run, kNormalCaption);  // the normal run first, then the scaled one
                run = match.captured(1);
                step = -1;
            }
            const qlonglong now = QLocale().toLongLong(match.captured(2));
            QVERIFY2(now > step && now <= kLongLimit, qPrintable(label));
            step = now;
        }
        for (const QSize& size : sizes) QCOMPARE(size, sizes.front());
        QVERIFY2(errors_->texts.isEmpty(), qPrintable(errors_->texts.join('\n')));
    }

    // Whatever keeps the window waiting after a click, not only a run's
    // steps: half a second from the click the dialog shows, before any step
    // is reported.
    void dialogShowsForAnyWaitFromTheClick() {
        QElapsedTimer clock;
        clock.start();
        pidui::RunProgressDialog progress(form_.get(), kNormalCaption, kScaledCaption);
        while (ShownProgress() == nullptr && clock.elapsed() < 5000) progress.KeepAnswering();
        QVERIFY(ShownProgress() != nullptr);
        QVERIFY(clock.elapsed() >= 500);
        QVERIFY2(ShownProgress()->labelText().startsWith(kNormalCaption), qPrintable(ShownProgress()->labelText()));
    }

    // Every time, centred over the window and wholly on its screen.
    void progressOpensCentredOverTheWindow() {
        TForm1& form = *form_;
        for (int run = 0; run < 3; ++run) {
            QRect dialogFrame;
            ClickOkPolling(form, [&] {
                QProgressDialog* dialog = ShownProgress();
                if (dialog == nullptr || !dialog->isVisible()) return false;
                dialogFrame = dialog->frameGeometry();
                Cancel(dialog);
                return true;
            });
            const QPoint off = dialogFrame.center() - form.frameGeometry().center();
            QVERIFY2(off.manhattanLength() <= 2,
                     qPrintable(QString("run %1: %2, %3 off the centre").arg(run).arg(off.x()).arg(off.y())));
            QVERIFY(form.screen()->availableGeometry().contains(dialogFrame));
        }
    }

    // The window's close button during a run, before the dialog shows or with
    // it: the run stops as with Cancel (nothing saved, no box) and the window
    // closes once it has.
    void closeButtonCancelsTheRunAndClosesTheWindow_data() {
        QTest::addColumn<bool>("withDialog");
        QTest::newRow("before the dialog") << false;
        QTest::newRow("with the dialog") << true;
    }
    void closeButtonCancelsTheRunAndClosesTheWindow() {
        QFETCH(bool, withDialog);
        TForm1& form = *form_;
        const QList<QByteArray> files = FileBytes();
        bool closed = false;
        ClickOkPolling(form, [&] {
            if (closed || (ShownProgress() != nullptr) != withDialog || form.Series1->Count() == 0) return closed;
            // What the window system sends for the close button; Qt would
            // drop it if a modal dialog blocked the window.
            if (QGuiApplication::modalWindow() != nullptr) return true;
            QCloseEvent close;
            QCoreApplication::sendEvent(form.windowHandle(), &close);
            closed = true;
            return false;
        });
        QVERIFY(closed);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(ShownProgress(), nullptr);
        QVERIFY(form.Series3->Count() < std::size_t(kLongLimit + 1));
        QCOMPARE(FileBytes(), files);
        QVERIFY2(errors_->texts.isEmpty(), qPrintable(errors_->texts.join('\n')));
    }
};

PIDCOMPARE_TEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
