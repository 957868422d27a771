// A click's series in a chart whose memory runs out during the scaled run:
// Series3 ends as long as Series2 or one point shorter, as it would with the
// points handed one at a time, whichever series the memory runs out in.
#include "ui_test_support.h"

#include <pidcore/pidcore.h>
#include <pidseries/point_store.h>
#include <pidtext/resource_errors.h>
#include <pidui/chart.h>

#include <QObject>

#include <array>
#include <cstddef>
#include <string>

using pidplot::TLineSeries;
using pidseries::PointStore;
using pidtext::EOutOfMemory;
using pidui::TChart;

class ScaledSeriesMemoryTest final : public QObject {
    Q_OBJECT
private slots:
    // 200,000 steps. The budget holds what Series1 takes and a few chunks
    // more, which go to Series2 and Series3 in turn, Series2 first; a full
    // chunk gives back what its coded points do not need, so a little room
    // goes a long way.
    void series3StaysInStepWithSeries2_data() {
        QTest::addColumn<int>("chunksLeft");
        QTest::addColumn<bool>("runsOut");
        QTest::newRow("none left") << 0 << true;
        QTest::newRow("one left") << 1 << true;
        QTest::newRow("enough") << 100 << false;
    }
    void series3StaysInStepWithSeries2() {
        QFETCH(int, chunksLeft);
        QFETCH(bool, runsOut);
        const std::string memo5 = "199999" + ExampleBytes("memo5.txt").toStdString().substr(3);
        const auto run = [&](TChart& chart, QString& error) {
            TLineSeries* series[] = {chart.AddSeries(Qt::red), chart.AddSeries(Qt::green), chart.AddSeries(Qt::blue)};
            try {
                pidcore::RunCommand(pidcore::TextLines(memo5),
                                    pidcore::TextLines(ExampleBytes("memo3.txt").toStdString()),
                                    pidcore::TextLines(ExampleBytes("memo1.txt").toStdString()), *series[0], *series[1],
                                    *series[2], '.');
            } catch (const EOutOfMemory& e) {
                error = e.what();
            }
            return std::array{series[0], series[1], series[2]};
        };
        // What Series1 takes of the budget, from a run with room to spare.
        TChart roomy(nullptr, std::size_t{1} << 32);
        QString none;
        const std::size_t series1Bytes = run(roomy, none)[0]->Points().Bytes();

        TChart chart(nullptr, series1Bytes + std::size_t(chunksLeft) * PointStore::ChunkBytes());
        QString error;
        const auto [series1, series2, series3] = run(chart, error);
        QCOMPARE(error, runsOut ? "Out of memory" : "");
        QCOMPARE(series1->Count(), 200000u);
        QCOMPARE(runsOut, series3->Count() < 200000u);
        // Series3 as long as Series2, or one point behind when it was the one
        // that ran out; each holds its first points, in step order.
        QVERIFY2(series3->Count() == series2->Count() || series3->Count() + 1 == series2->Count(),
                 qPrintable(QString("%1 and %2").arg(series2->Count()).arg(series3->Count())));
        for (const TLineSeries* series : {series2, series3})
            if (series->Count() > 0) QCOMPARE(series->X(series->Count() - 1), double(series->Count() - 1));
    }
};

PIDCOMPARE_TEST_MAIN(ScaledSeriesMemoryTest)
#include "scaled_series_memory_test.moc"
