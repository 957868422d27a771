// A click's series in a chart whose memory runs out during the scaled run:
// Series3 ends as long as Series2 or one point shorter, as it would with the
// points handed one at a time, whichever series the memory runs out in.
#include "chart.h"
#include "point_store.h"
#include "ui_test_support.h"

#include <pidcore/pidcore.h>

#include <QObject>

#include <cstddef>
#include <string>

class TScaledSeriesMemoryTest final : public QObject {
    Q_OBJECT
private slots:
    // 200,000 steps: Series1 takes four chunks of 65,536 points; the chunks
    // left over go to Series2 and Series3 in turn, Series2 first.
    void series3StaysInStepWithSeries2_data() {
        QTest::addColumn<int>("chunksLeft");
        QTest::addColumn<int>("count2");
        QTest::addColumn<int>("count3");
        QTest::newRow("none left") << 0 << 0 << 0;
        QTest::newRow("one left") << 1 << 1 << 0;
        QTest::newRow("two left") << 2 << 65536 << 65536;
        QTest::newRow("three left") << 3 << 65537 << 65536;
        QTest::newRow("five left") << 5 << 131073 << 131072;
        QTest::newRow("enough") << 8 << 200000 << 200000;
    }
    void series3StaysInStepWithSeries2() {
        QFETCH(int, chunksLeft);
        QFETCH(int, count2);
        QFETCH(int, count3);
        TChart chart(nullptr, (4 + std::size_t(chunksLeft)) * TPointStore::ChunkBytes());
        TLineSeries* series1 = chart.AddSeries(Qt::red);
        TLineSeries* series2 = chart.AddSeries(Qt::green);
        TLineSeries* series3 = chart.AddSeries(Qt::blue);
        const std::string memo5 = "199999" + ExampleBytes("memo5.txt").toStdString().substr(3);
        QString error;
        try {
            pidcore::RunCommand(pidcore::TTextLines(memo5),
                                pidcore::TTextLines(ExampleBytes("memo3.txt").toStdString()),
                                pidcore::TTextLines(ExampleBytes("memo1.txt").toStdString()), *series1,
                                *series2, *series3, '.');
        } catch (const EOutOfMemory& e) {
            error = e.what();
        }
        QCOMPARE(error, count3 < 200000 ? "Out of memory" : "");
        QCOMPARE(series1->Count(), 200000u);
        QCOMPARE(series2->Count(), std::size_t(count2));
        QCOMPARE(series3->Count(), std::size_t(count3));
        // What each keeps are its first points, in step order.
        for (const TLineSeries* series : {series2, series3})
            if (series->Count() > 0) QCOMPARE(series->X(series->Count() - 1), double(series->Count() - 1));
    }
};

PIDCOMPARE_TEST_MAIN(TScaledSeriesMemoryTest)
#include "scaled_series_memory_test.moc"
