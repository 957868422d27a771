/*
 * Checks that the decimal separator follows the locale and that the window parses its numbers with
 * it. A data-driven test asks DecimalSeparatorOf about named locales; the window test takes the
 * expected character from the environment, fills a form's memos and clicks its button. One form
 * and one error list serve that whole test, so the list must still be empty before the last click
 * adds its message.
 */
#include "memo_adapters.h"
#include "ui_test_support.h"

#include <pidtextqt/decimal_separator.h>
#include <pidui/unit1.h>

#include <memory>

using pidtextqt::DecimalSeparatorOf;
using pidui::TForm1;
using pidui::MemoFileText;

class DecimalSeparatorTest final : public QObject {
    Q_OBJECT
private slots:
    void firstCharacterOfTheLocaleSymbol_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<uint>("separator");
        QTest::newRow("C") << "C" << uint{U'.'};
        QTest::newRow("en_US") << "en_US" << uint{U'.'};
        QTest::newRow("de_DE") << "de_DE" << uint{U','};
        QTest::newRow("ru_RU") << "ru_RU" << uint{U','};
        QTest::newRow("ar_EG") << "ar_EG" << uint{U'\u066B'};
    }
    void firstCharacterOfTheLocaleSymbol() {
        QFETCH(QString, locale);
        QFETCH(uint, separator);
        QCOMPARE(uint{DecimalSeparatorOf(QLocale(locale))}, separator);
    }

    // The window parses with the separator of the locale it was started in
    // (ctest runs this once with a comma locale and once with a full-stop one).
    void windowParsesWithTheSystemSeparator() {
        const QByteArray expected = qgetenv("EXPECTED_DECIMAL_SEPARATOR");
        if (expected.isEmpty()) QSKIP("run by ctest with a locale and its expected separator");
        const char separator = expected[0];
        const char other = separator == ',' ? '.' : ',';
        // The example files and the error recorder must be in place before the form is built,
        // because its constructor loads the files and reports a missing one.
        WorkDir workDir;
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        QCOMPARE(uint{form.DecimalSeparator()}, uint{static_cast<unsigned char>(separator)});

        const QByteArray schedule("400\r\n100\r\n200\r\n300\r\n0#1\r\n10\r\n5\r\n25");
        const QByteArray gains("0#3\r\n0#1\r\n0#05\r\n1");
        const QByteArray normal("2\r\n0#5\r\n0#05\r\n0#1");
        // Each # stands for the separator, so with a comma 0#1 becomes 0,1; text is taken by value
        // because replace edits it in place.
        const auto with = [](QByteArray text, char c) { return text.replace('#', c); };
        const auto set = [](QPlainTextEdit* memo, const QByteArray& bytes) {
            MemoFileText(*memo).SetText(bytes.toStdString());
        };
        set(form.Memo5, with(schedule, separator));
        set(form.Memo1, with(gains, separator));
        set(form.Memo3, with(normal, separator));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        // A limit of 400 gives steps 0 to 400, hence 401 points.
        QCOMPARE(form.Series3->Count(), 401u);

        // A locale change announced to the window is read again; the system
        // locale is unchanged here, so the separator stays.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form, &change);
        QCOMPARE(uint{form.DecimalSeparator()}, uint{static_cast<unsigned char>(separator)});

        set(form.Memo5, with(schedule, other));
        // Only Memo5 now has the wrong separator, so in a comma locale the message quotes '0.1'.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{QString("'0") + other + "1' is not a valid floating point value."});
    }
};

PIDCOMPARE_TEST_MAIN(DecimalSeparatorTest)
#include "decimal_separator_test.moc"
