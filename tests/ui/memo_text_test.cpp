#include "lossless_text.h"
#include "memo_adapters.h"
#include "ui_test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <string>

using pidui::EncodeLossless;
using pidui::MemoBytes;
using pidui::LinesOf;
using pidui::MemoFileText;

namespace {

std::string Bytes(const QByteArray& a) { return a.toStdString(); }

// Sets the bytes as the parameter files do and reads them back the same way.
QByteArray ThroughBox(const QByteArray& bytes) {
    QPlainTextEdit memo;
    MemoFileText text(memo);
    text.SetText(Bytes(bytes));
    return QByteArray::fromStdString(text.Text());
}

}  // namespace

class MemoTextTest final : public QObject {
    Q_OBJECT
private slots:
    // A file with CR LF breaks comes back byte for byte, whatever it holds.
    void unchangedThroughTheBox_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("values") << QByteArray("400\r\n100\r\n0,5\r\n-7");
        QTest::newRow("final break") << QByteArray("1\r\n2\r\n");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n3\r\n");
        QTest::newRow("UTF-8 byte-order mark") << QByteArray(
            "\xEF\xBB\xBF"
            "12\r\n3");
        QTest::newRow("non-breaking space") << QByteArray(
            "1\xC2\xA0"
            "2");
        QTest::newRow("Cyrillic") << QByteArray("\xD0\x9F\xD0\x98\xD0\x94");
        QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80 x");
        QTest::newRow("tab and control bytes") << QByteArray("\t1\x01\x1F\x7F");
        QTest::newRow("Latin-1 text") << QByteArray("caf\xE9 12\xB0");
        QTest::newRow("lone continuation bytes") << QByteArray(
            "\x80\xBF"
            "a");
        QTest::newRow("bytes never in UTF-8") << QByteArray("\xC0\xC1\xF5\xFF\xFE");
        QTest::newRow("overlong form") << QByteArray("\xC0\x80\xE0\x80\xAF");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80\xED\xBF\xBF");
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("truncated at the end") << QByteArray("1\xE2\x82");
        QTest::newRow("truncated before a break") << QByteArray("\xF0\x9F\x98\r\n1");
        QTest::newRow("line and paragraph separators") << QByteArray(
            "1\xE2\x80\xA8"
            "2\xE2\x80\xA9"
            "3");
        QTest::newRow("noncharacters that break blocks") << QByteArray("\xEF\xB7\x90\xEF\xB7\x91");
        QTest::newRow("bytes that look like carried ones") << QByteArray("\xED\xB2\x80");
    }
    void unchangedThroughTheBox() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ThroughBox(bytes), bytes);
    }

    // Every character and every single byte survives the box.
    void everyCharacterAndByte() {
        std::string all;
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            if (c == '\r' || c == '\n' || (c >= 0xD800 && c <= 0xDFFF)) continue;
            all += EncodeLossless(QString::fromUcs4(&c, 1));
        }
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n') all += static_cast<char>(b);
        QVERIFY(ThroughBox(QByteArray::fromStdString(all)) == QByteArray::fromStdString(all));
    }

    void otherBreaksBecomeCrLf_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("lone LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    }
    void otherBreaksBecomeCrLf() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        QCOMPARE(ThroughBox(bytes), saved);
    }

    // Enter and Shift+Enter both start a new line of the text; Tab leaves the box.
    void typedKeys() {
        QWidget window;
        auto* memo = new QPlainTextEdit(&window);
        auto* next = new QPlainTextEdit(&window);
        memo->setTabChangesFocus(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        memo->setFocus();
        QTest::keyClicks(memo, "1");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "2");
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(memo, "3");
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(MemoBytes(*memo), std::string("1\r\n2\r\n3"));
        const pidcore::TextLines lines = LinesOf(*memo);
        QCOMPARE(lines.Line(2), std::string("3"));
        QVERIFY(next->hasFocus());
    }

    // Runs read the box's lines as typed: a line wider than the box, and
    // longer than 4096 characters, is still one whole line.
    void linesAreLogicalLines() {
        QPlainTextEdit memo;
        memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo.resize(60, 200);
        const std::string longLine = "1" + std::string(5000, '0');
        MemoFileText(memo).SetText(longLine + "\r\n7");
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        QVERIFY(memo.document()->documentLayout()->documentSize().height() > 2);
        const pidcore::TextLines lines = LinesOf(memo);
        QCOMPARE(lines.Line(0), longLine);
        QCOMPARE(lines.Line(1), std::string("7"));
        QCOMPARE(lines.Line(2), std::string());
    }
};

PIDCOMPARE_TEST_MAIN(MemoTextTest)
#include "memo_text_test.moc"
