#include "error_dialog.h"
#include "ui_test_support.h"

#include <pidcore/pidcore.h>
#include <pidtext/error_text.h>
#include <pidui/error_box.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include <new>
#include <stdexcept>

using pidui::ApplicationTitle;
using pidui::ShowErrorsOf;
using pidui::TApplication;
using pidui::ErrorDialog;
using pidui::kEscapedErrorWarning;

namespace {

// Shows the error in the real box and hands the box to inspect before
// pressing its OK button.
void ShowInBox(const QString& message, const std::function<void(ErrorDialog&)>& inspect) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen = true;
        inspect(*box);
        box->Buttons()->button(QDialogButtonBox::Ok)->click();
    });
    TApplication::Instance()->ShowError(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    QVERIFY(seen);
}

// Throws from its event handler, as a handler that let an error out would.
class ThrowingObject final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw pidcore::EConvertError("'' is not a valid integer value");
        return QObject::event(event);
    }
};

}  // namespace

class ErrorBoxTest final : public QObject {
    Q_OBJECT
private slots:
    void titleRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain name") << "/usr/bin/pidcompare"
                                    << "pidcompare";
        QTest::newRow("first kept, rest lowered") << "/opt/PIDCompare"
                                                  << "Pidcompare";
        QTest::newRow("cut at first full stop") << "/x/Project1.Tool.exe"
                                                << "Project1";
        QTest::newRow("directory with dots") << "/a.b/c.d/MyApp"
                                             << "Myapp";
        QTest::newRow("lower first stays lower") << "rel/dir/aBC"
                                                 << "abc";
        QTest::newRow("Cyrillic") << QString::fromUtf8("/x/ПИДР.bin") << QString::fromUtf8("Пидр");
        QTest::newRow("starts with a full stop") << "/x/.hidden"
                                                 << "";
    }
    void titleRule() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    // The last resort: an exception that a handler let out still reaches the
    // error box once per event, with the application's title, and the
    // program goes on; it also warns, so that tests catch the handler.
    void eventLoopShowsHandlerErrors() {
        RecordedErrors errors;
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString("^") + kEscapedErrorWarning));
        ThrowingObject object;
        for (int i = 0; i < 2; ++i) {
            QEvent event(QEvent::User);
            QVERIFY(!QCoreApplication::sendEvent(&object, &event));
        }
        QCOMPARE(errors.texts, QStringList(2, "'' is not a valid integer value."));
        QCOMPARE(errors.titles, QStringList(2, ApplicationTitle(QCoreApplication::applicationFilePath())));
        QCOMPARE(QCoreApplication::applicationName(), errors.titles.front());
    }

    // Without a reporter the error is a critical message box with one OK
    // button, owned by the application and blocking every window.
    void defaultBoxIsAnApplicationModalCriticalBox() {
        ShowInBox("Stream write error", [](ErrorDialog& box) {
            QCOMPARE(box.windowTitle(), ApplicationTitle(QCoreApplication::applicationFilePath()));
            QCOMPARE(box.Text(), "Stream write error.");
            QCOMPARE(box.windowModality(), Qt::ApplicationModal);
            QCOMPARE(box.parent(), nullptr);
            QCOMPARE(box.findChildren<QAbstractButton*>().size(), 1);
            QCOMPARE(box.focusWidget(), box.Buttons()->button(QDialogButtonBox::Ok));
            const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
            const QImage critical = box.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize).toImage();
            bool hasIcon = false;
            for (const QLabel* label : box.findChildren<QLabel*>())
                hasIcon = hasIcon || label->pixmap().toImage() == critical;
            QVERIFY(hasIcon);
        });
    }

    // However long the message, the box stays inside the screen's free area
    // with OK on it; the text is all there, unchanged, and scrolls when it
    // does not fit.
    void boxFitsTheScreen_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << "Cannot open file \"/tmp/memo1.txt\". No such file or directory" << false;
        QTest::newRow("255 KB line") << "'" + QString(255 * 1024, u'7') + "' is not a valid integer value" << true;
        QTest::newRow("10,000 lines") << QString("line of text\n").repeated(10000) + "end" << true;
    }
    void boxFitsTheScreen() {
        QFETCH(QString, message);
        QFETCH(bool, scrolls);
        ShowInBox(message, [&](ErrorDialog& box) {
            const QRect available = box.screen()->availableGeometry();
            QVERIFY2(available.contains(box.frameGeometry()), qPrintable(QString("%1x%2 on %3x%4")
                                                                             .arg(box.frameGeometry().width())
                                                                             .arg(box.frameGeometry().height())
                                                                             .arg(available.width())
                                                                             .arg(available.height())));
            const QPushButton* ok = box.Buttons()->button(QDialogButtonBox::Ok);
            QVERIFY(ok->isVisible());
            QVERIFY(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size())));
            QVERIFY(box.Text() == QString::fromUtf8(pidtext::WithFinalFullStop(message.toStdString())));
            QCOMPARE(box.TextView()->verticalScrollBar()->maximum() > 0, scrolls);
            // A short message is not broken where it need not be.
            if (!scrolls) QCOMPARE(box.TextView()->document()->lineCount(), 1);
        });
    }

    // After the box, the control that had the focus has it again, with its
    // focus frame when the keyboard had put it there.
    void focusReturnsAfterTheBox() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QPushButton("first", &window);
        auto* second = new QPushButton("second", &window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(window.testAttribute(Qt::WA_KeyboardFocusChange));
        ShowInBox("x", [](ErrorDialog&) {});
        QTRY_VERIFY(second->hasFocus());
        QVERIFY(window.testAttribute(Qt::WA_KeyboardFocusChange));
    }

    void errorsOutsideEventsUseTheSameBox() {
        RecordedErrors errors;
        ShowErrorsOf([] { throw std::bad_alloc(); });
        QCOMPARE(errors.texts, QStringList{"Out of memory."});
    }
};

PIDCOMPARE_TEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
