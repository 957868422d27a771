// The metrics window: the figures of a run that stopped, over what it
// reached, and the settings of the level figures.
#include "memo_adapters.h"
#include "ui_test_support.h"

#include <pidanalysis/metrics.h>
#include <pidui/unit1.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <memory>
#include <string>
#include <vector>

using pidui::TForm1;
using pidui::kEscapedErrorWarning;

namespace {

void SetMemoText(QPlainTextEdit* memo, const QByteArray& bytes) {
    pidui::MemoFileText(*memo).SetText(bytes.toStdString());
}

void ShowMetrics(const TForm1& form) {
    for (QAction* action : form.findChild<QMenu*>("chartMenu")->actions())
        if (action->text() == "Step-response metrics...") action->trigger();
}

QWidget* MetricsWindow(const TForm1& form) { return form.findChild<QWidget*>("metrics"); }

QString MetricsText(const TForm1& form) { return MetricsWindow(form)->findChild<QPlainTextEdit*>()->toPlainText(); }

std::vector<double> Values(const pidplot::TLineSeries& series) {
    std::vector<double> values;
    for (std::size_t i = 0; i < series.Count(); ++i) values.push_back(series.Y(i));
    return values;
}

// A field's new text, entered as the user enters it.
void Enter(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace

class MetricsWindowTest final : public QObject {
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

    // The normal run of Kp 50 leaves the double range at step 505, before
    // the scaled run draws the setpoint: its figures cover steps 0 to 504,
    // each against the setpoint the scaled run draws when it runs, and the
    // scaled controller has none. A scaled value that does not convert
    // stops the scaled run before its first step, after the normal run.
    void stoppedRunHasTheFiguresOfWhatItReached() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        SetMemoText(form.Memo5, "1000\r\n100\r\n200\r\n300\r\n0.1\r\n10\r\n5\r\n25");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const std::vector<double> setpoints = Values(*form.Series3);
        QCOMPARE(setpoints.size(), std::size_t{1001});
        ShowMetrics(form);

        SetMemoText(form.Memo3, "50\r\n0.5\r\n0.05\r\n0.1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(errors.texts, QStringList{"Floating point overflow."});
        QCOMPARE(form.Series1->Count(), std::size_t{505});
        QCOMPARE(form.Series3->Count(), std::size_t{0});
        pidanalysis::MetricsAccumulator alone({}, pidanalysis::MetricsAccumulator::Controllers::NormalAlone);
        const std::vector<double> normal = Values(*form.Series1);
        for (std::size_t i = 0; i < normal.size(); ++i)
            alone.Add({.normal = normal[i], .scaled = 0, .setpoint = setpoints[i]});
        const std::string expected = pidanalysis::MetricsTable(
            alone.Result(), pidanalysis::RunStop{pidcore::Controller::Normal, "Floating point overflow."});
        QTRY_COMPARE(MetricsText(form), QString::fromStdString(expected));
        const QStringList lines = MetricsText(form).split('\n');
        QCOMPARE(lines[0], QString("Нормальный ПИДР stopped at step 505: Floating point overflow."));
        QVERIFY2(lines[1].startsWith("Steps 0 to 504 ") && lines[1].endsWith(" Нормальный ПИДР"), qPrintable(lines[1]));
        QVERIFY2(!lines[2].endsWith(" 0"), qPrintable(lines[2]));  // IAE

        SetMemoText(form.Memo3, "2\r\n0.5\r\n0.05\r\n0.1");
        SetMemoText(form.Memo1, "0.1\r\n0.1\r\nx\r\n1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_VERIFY(
            MetricsText(form).startsWith("ПИДР VEL'a stopped at step 0: 'x' is not a valid floating point "
                                         "value.\nSteps 0 to 1000 "));
        QVERIFY(MetricsText(form).split('\n')[1].endsWith(" Нормальный ПИДР"));
    }

    // The settling band, the rise's limits and the extended figures give the
    // table of --metrics with --settling-band, --rise-limits and --extended,
    // for this run and the next; a text that is no such setting is reported
    // and put back.
    void settingsGiveTheFiguresOfTheOptions() {
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        ShowMetrics(form);
        QWidget* window = MetricsWindow(form);
        auto* band = window->findChild<QLineEdit*>("settlingBand");
        auto* rise = window->findChild<QLineEdit*>("riseLimits");
        auto* extended = window->findChild<QCheckBox*>("extended");
        QCOMPARE(band->text(), QString("2"));
        QCOMPARE(rise->text(), QString("10:90"));
        QVERIFY(!extended->isChecked());
        const auto expected = [&form](const pidanalysis::MetricsSettings& settings) {
            const std::vector<double> normal = Values(*form.Series1), scaled = Values(*form.Series2),
                                      setpoint = Values(*form.Series3);
            pidanalysis::MetricsAccumulator metrics(settings);
            for (std::size_t i = 0; i < setpoint.size(); ++i)
                metrics.Add({.normal = normal[i], .scaled = scaled[i], .setpoint = setpoint[i]});
            return QString::fromStdString(pidanalysis::MetricsTable(metrics.Result()));
        };
        QTRY_COMPARE(MetricsText(form), expected({}));

        Enter(band, "5");
        Enter(rise, "2.5:95");
        extended->click();
        const pidanalysis::MetricsSettings settings{5, 2.5L, 95, true};
        QTRY_COMPARE(MetricsText(form), expected(settings));
        QVERIFY(MetricsText(form).contains("Rise steps (2.5-95 %)"));
        QVERIFY(MetricsText(form).contains("Settling max"));

        Enter(band, "100");
        QCOMPARE(errors.texts, QStringList{"Settling band %: '100' is not a percentage above 0 and below 100."});
        QCOMPARE(band->text(), QString("5"));
        Enter(rise, "90:10");
        QCOMPARE(errors.texts.size(), 2);
        QCOMPARE(errors.texts[1],
                 QString("Rise limits %: '90:10' is not A:B, two percentages with 0 <= A < B <= 100."));
        QCOMPARE(rise->text(), QString("2.5:95"));
        QCOMPARE(MetricsText(form), expected(settings));

        SetMemoText(form.Memo3, "1\r\n0.5\r\n0.05\r\n0.1");
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_COMPARE(MetricsText(form), expected(settings));
        QCOMPARE(errors.texts.size(), 2);
    }
};

PIDCOMPARE_TEST_MAIN(MetricsWindowTest)
#include "metrics_window_test.moc"
