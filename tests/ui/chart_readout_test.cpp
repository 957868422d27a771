// The readout that follows the pointer over the window's chart.
#include "series_points.h"
#include "ui_test_support.h"

#include <pidui/unit1.h>

#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

using pidplot::ChartLayout;
using pidui::TChart;
using pidui::TForm1;
using pidui::kEscapedErrorWarning;

namespace {

using Lines = std::vector<std::pair<QString, QColor>>;

// Each line of the readout with the colour it is drawn in.
Lines ReadoutLines(const QLabel& readout) {
    QTextDocument document;
    document.setHtml(readout.text());
    Lines lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.emplace_back(block.text(), block.begin().fragment().charFormat().foreground().color());
    return lines;
}

// The readout's window, made when first shown.
const QLabel* Readout(const TChart& chart) { return chart.findChild<const QLabel*>("readout"); }

bool ReadoutShown(const TChart& chart) { return Readout(chart) != nullptr && Readout(chart)->isVisible(); }

// Counts the chart's repaints.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Steps 12340 to 12359 of the two loops, the setpoint stopped after 12352;
// step 12347 holds values that tell the separators and the digits apart.
void FillSeries(TForm1& form) {
    for (int step = 12340; step < 12360; ++step) {
        const int k = step - 12340;
        const bool marked = step == 12347;
        AddPoint(*form.Series1, step, marked ? 1234.5 : 1000 + k);
        AddPoint(*form.Series2, step, marked ? 0.1 + 0.2 : k / 10.0);
        if (step <= 12352) AddPoint(*form.Series3, step, marked ? -2.5e-7 : -k);
    }
}

}  // namespace

class ChartReadoutTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WorkDir> workDir_;

private slots:
    void init() {
        workDir_ = std::make_unique<WorkDir>();
        QTest::failOnWarning(QRegularExpression(QString("^") + kEscapedErrorWarning));
    }
    void cleanup() { workDir_.reset(); }

    // Zoomed in, the pointer between two steps reads the nearer one: the step
    // and each series that has a point there, in its colour, named as the
    // window names it, in the chart's number format.
    void readsTheNearestStep_data() {
        QTest::addColumn<double>("pointerAt");  // in steps
        QTest::addColumn<Lines>("expected");
        const QString red = QString::fromUtf8("Нормальный ПИДР: "), green = QString::fromUtf8("ПИДР VEL'a: ");
        QTest::newRow("all three") << 12347.3
                                   << Lines{{QString::fromUtf8("Шаг: 12.347"), Qt::black},
                                            {red + "1.234,5", QColor(255, 0, 0)},
                                            {green + "0,30000000000000004", QColor(0, 128, 0)},
                                            {QString::fromUtf8("график: -2,5E-07"), QColor(0, 0, 255)}};
        QTest::newRow("the setpoint stopped before") << 12354.6
                                                     << Lines{{QString::fromUtf8("Шаг: 12.355"), Qt::black},
                                                              {red + "1.015", QColor(255, 0, 0)},
                                                              {green + "1,5", QColor(0, 128, 0)}};
    }
    void readsTheNearestStep() {
        QFETCH(double, pointerAt);
        QFETCH(Lines, expected);
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        form.Chart1->SetLocale(QLocale(QLocale::German, QLocale::Germany));
        FillSeries(form);
        const qreal ratio = form.Chart1->devicePixelRatioF();
        const auto logical = [ratio](qreal x, qreal y) { return QPointF(x / ratio, y / ratio).toPoint(); };

        // Zoom to steps 12344 to 12375: the readout has room on the pointer's
        // right, whatever the screen gives the window.
        ChartLayout layout = form.Chart1->Layout();
        const QPoint from = logical(layout.x.map.Snap(12344), layout.plot.top() + 5);
        const QPoint to = logical(layout.x.map.Snap(12375), layout.plot.bottom() - 5);
        QTest::mousePress(form.Chart1, Qt::LeftButton, {}, from);
        QTest::mouseMove(form.Chart1, to);
        QTest::mouseRelease(form.Chart1, Qt::LeftButton, {}, to);
        QVERIFY(!form.Chart1->AutomaticRanges());
        layout = form.Chart1->Layout();
        QVERIFY(layout.x.map.min > 12343 && layout.x.map.max < 12376);

        const int y = layout.plot.center().y();
        const QPoint at = logical(layout.x.map.Snap(pointerAt), y);
        PaintCounter counter;
        QTest::qWait(50);  // the zoom's repaint is done
        form.Chart1->installEventFilter(&counter);
        QTest::mouseMove(form.Chart1, at);
        QVERIFY(ReadoutShown(*form.Chart1));
        const QLabel* readout = Readout(*form.Chart1);
        QCOMPARE(ReadoutLines(*readout), expected);
        const QPoint offset = readout->pos() - form.Chart1->mapToGlobal(at);
        QVERIFY(!readout->geometry().contains(form.Chart1->mapToGlobal(at)));

        // It follows the pointer, a step on, without the chart drawing anew.
        const QPoint next = logical(layout.x.map.Snap(pointerAt - 1), y + 10);
        QTest::mouseMove(form.Chart1, next);
        QCOMPARE(readout->pos() - form.Chart1->mapToGlobal(next), offset);
        QVERIFY(ReadoutLines(*readout) != expected);
        QTest::qWait(50);
        QCOMPARE(counter.paints, 0);
        form.Chart1->removeEventFilter(&counter);

        // Gone during a zoom's rubber band and a pan, back after them.
        for (const auto& [button, move] :
             {std::pair{Qt::LeftButton, QPoint(3, 3)}, {Qt::RightButton, QPoint(30, 30)}}) {
            QTest::mouseMove(form.Chart1, at);
            QTest::mousePress(form.Chart1, button, {}, at);
            QVERIFY(!ReadoutShown(*form.Chart1));
            QTest::mouseMove(form.Chart1, at - move);
            QVERIFY(!ReadoutShown(*form.Chart1));
            QTest::mouseRelease(form.Chart1, button, {}, at - move);
            QTest::mouseMove(form.Chart1, at);
            QVERIFY(ReadoutShown(*form.Chart1));
        }
        // Gone outside the plot and once the pointer leaves the chart.
        QTest::mouseMove(form.Chart1, layout.plot.topLeft() / ratio - QPoint(3, 3));
        QVERIFY(!ReadoutShown(*form.Chart1));
        QTest::mouseMove(form.Chart1, at);
        QVERIFY(ReadoutShown(*form.Chart1));
        QTest::mouseMove(form.Panel1);
        QVERIFY(!ReadoutShown(*form.Chart1));

        // The chart's image never holds it.
        const QImage shown = form.Chart1->grab().toImage();
        QTest::mouseMove(form.Chart1, at);
        QCOMPARE(form.Chart1->grab().toImage(), shown);
        QVERIFY(errors.texts.isEmpty());
    }

    // Near the chart's right and bottom edges the readout turns to the
    // pointer's other side, so that it stays over the chart and never hides
    // the panel, even where the screen goes on.
    void readoutStaysOverTheChart() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        // Smaller than the screen, which goes on right of and below it (and
        // as high as the panel, which does not scroll).
        form.resize(form.width() * 2 / 3, std::max(form.height() * 2 / 3, form.Panel1->minimumHeight()));
        FillSeries(form);
        const qreal ratio = form.Chart1->devicePixelRatioF();
        const QRect plot = form.Chart1->Layout().plot;
        const QRect chart(form.Chart1->mapToGlobal(QPoint(0, 0)), form.Chart1->size());
        QVERIFY(form.screen()->availableGeometry().right() > chart.right() + 200);
        QVERIFY(form.screen()->availableGeometry().bottom() > chart.bottom() + 100);
        for (const QPoint device : {QPoint(plot.right() - 2, plot.center().y()), plot.bottomRight() - QPoint(2, 2),
                                    plot.topLeft() + QPoint(2, 2)}) {
            const QPoint at = QPointF(QPointF(device) / ratio).toPoint();
            QTest::mouseMove(form.Chart1, at);
            QVERIFY(ReadoutShown(*form.Chart1));
            const QRect shown = Readout(*form.Chart1)->frameGeometry();
            QVERIFY2(chart.contains(shown),
                     qPrintable(
                         QString("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
            QVERIFY(!shown.contains(form.Chart1->mapToGlobal(at)));
        }
        QVERIFY(errors.texts.isEmpty());
    }

    // An empty chart, and a place past every series' end, show none.
    void noReadoutWithoutPoints() {
        CopyExamples();
        RecordedErrors errors;
        TForm1 form;
        ShowOnScreen(form);
        const qreal ratio = form.Chart1->devicePixelRatioF();
        const QPoint middle = form.Chart1->Layout().plot.center() / ratio;
        QTest::mouseMove(form.Chart1, middle);
        QVERIFY(!ReadoutShown(*form.Chart1));

        FillSeries(form);
        // Pan the last steps to the middle of the plot: its right half is past them.
        ChartLayout layout = form.Chart1->Layout();
        const QPoint end = QPointF(layout.x.map.Snap(12359) / ratio, middle.y()).toPoint();
        QTest::mousePress(form.Chart1, Qt::RightButton, {}, end);
        QTest::mouseMove(form.Chart1, middle);
        QTest::mouseRelease(form.Chart1, Qt::RightButton, {}, middle);
        layout = form.Chart1->Layout();
        QVERIFY(layout.x.map.max > 12365);
        QTest::mouseMove(form.Chart1, QPointF(layout.x.map.Snap(12359.2) / ratio, middle.y()).toPoint());
        QVERIFY(ReadoutShown(*form.Chart1));
        QTest::mouseMove(form.Chart1, QPointF(layout.x.map.Snap(12362) / ratio, middle.y()).toPoint());
        QVERIFY(!ReadoutShown(*form.Chart1));
        QVERIFY(errors.texts.isEmpty());
    }
};

PIDCOMPARE_TEST_MAIN(ChartReadoutTest)
#include "chart_readout_test.moc"
