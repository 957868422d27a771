#include "error_box.h"
#include "ui_test_support.h"

#include <pidcore/pidcore.h>

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <new>
#include <stdexcept>

namespace {

// Throws from its event handler, as a failing click handler does.
class TThrowingObject final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw pidcore::EConvertError("'' is not a valid integer value");
        return QObject::event(event);
    }
};

}  // namespace

class TErrorBoxTest final : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "'' is not a valid integer value" << "'' is not a valid integer value.";
        QTest::newRow("ends in a digit") << "code 7" << "code 7.";
        QTest::newRow("ends in a slash (0x2F)") << "path a/" << "path a/.";
        QTest::newRow("ends in Cyrillic") << QString::fromUtf8("нет файла") << QString::fromUtf8("нет файла.");
        QTest::newRow("ends in a full stop") << "Done." << "Done.";
        QTest::newRow("ends in a hyphen (0x2D)") << "range -" << "range -";
        QTest::newRow("ends in a comma") << "a," << "a,";
        QTest::newRow("ends in a quote") << "'x'" << "'x'";
        QTest::newRow("ends in a parenthesis") << "(x)" << "(x)";
        QTest::newRow("ends in a space") << "x " << "x ";
        QTest::newRow("empty") << "" << "";
    }
    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(WithFinalFullStop(message), shown);
    }

    void titleRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain name") << "/usr/bin/pidcompare" << "pidcompare";
        QTest::newRow("first kept, rest lowered") << "/opt/PIDCompare" << "Pidcompare";
        QTest::newRow("cut at first full stop") << "/x/Project1.Tool.exe" << "Project1";
        QTest::newRow("directory with dots") << "/a.b/c.d/MyApp" << "Myapp";
        QTest::newRow("lower first stays lower") << "rel/dir/aBC" << "abc";
        QTest::newRow("Cyrillic") << QString::fromUtf8("/x/ПИДР.bin") << QString::fromUtf8("Пидр");
        QTest::newRow("starts with a full stop") << "/x/.hidden" << "";
    }
    void titleRule() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void exceptionMessage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("runtime_error") << 0 << QString::fromUtf8("Cannot open file \"/tmp/ü\". No such file");
        QTest::newRow("bad_alloc") << 1 << "Out of memory";
        QTest::newRow("not a std::exception") << 2 << "An unknown error occurred";
    }
    void exceptionMessage() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        std::exception_ptr error;
        if (kind == 0) error = std::make_exception_ptr(std::runtime_error("Cannot open file \"/tmp/\xC3\xBC\". No such file"));
        if (kind == 1) error = std::make_exception_ptr(std::bad_alloc());
        if (kind == 2) error = std::make_exception_ptr(42);
        QCOMPARE(ExceptionMessage(error), message);
    }

    // An exception leaving an event handler reaches the error box once per
    // event, with the application's title, and the program goes on.
    void eventLoopShowsHandlerErrors() {
        TRecordedErrors errors;
        TThrowingObject object;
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
        QMessageBox* seen = nullptr;
        QString title, text;
        QMessageBox::Icon icon{};
        Qt::WindowModality modality{};
        QObject* parent = this;
        QList<QAbstractButton*> buttons;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (seen == nullptr) return;
            title = seen->windowTitle(), text = seen->text(), icon = seen->icon();
            modality = seen->windowModality(), parent = seen->parent(), buttons = seen->buttons();
            seen->button(QMessageBox::Ok)->click();
        });
        TApplication::Instance()->ShowError(std::make_exception_ptr(std::runtime_error("Stream write error")));
        QVERIFY(seen != nullptr);
        QCOMPARE(title, ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(text, "Stream write error.");
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(parent, nullptr);
        QCOMPARE(buttons.size(), 1);
    }

    void errorsOutsideEventsUseTheSameBox() {
        TRecordedErrors errors;
        ShowErrorsOf([] { throw std::bad_alloc(); });
        QCOMPARE(errors.texts, QStringList{"Out of memory."});
    }
};

PIDCOMPARE_TEST_MAIN(TErrorBoxTest)
#include "error_box_test.moc"
