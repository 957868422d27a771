// Zoom, pan, wheel and double-click.
#include "chart_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace pidui {

using pidplot::AxisMap;
using pidplot::TLineSeries;
using pidplot::ValueRange;

namespace {

struct MouseFixture : ChartFixture {
    MouseFixture() {
        const auto walk = RandomWalk(1000, 7);
        series[0]->Add(walk);
        AddPoint(*series[2], 0, 100);
        AddPoint(*series[2], 999, -100);
        plot = chart.Layout().plot;
    }
    ValueRange X() const {
        const auto m = chart.Layout().x.map;
        return {m.min, m.max};
    }
    ValueRange Y() const {
        const auto m = chart.Layout().y.map;
        return {m.min, m.max};
    }
    QRect plot;
};

}  // namespace

TEST(ChartMouse, ZoomTakesTheRubberBandsRange) {
    MouseFixture f;
    const AxisMap x = f.chart.Layout().x.map;
    const AxisMap y = f.chart.Layout().y.map;
    const QPoint from = f.plot.topLeft() + QPoint(100, 50);
    const QPoint to = from + QPoint(200, 150);
    Drag(f.chart, Qt::LeftButton, from, to);
    EXPECT_FALSE(f.chart.AutomaticRanges());
    EXPECT_DOUBLE_EQ(f.X().min, x.ValueAt(from.x()));
    EXPECT_DOUBLE_EQ(f.X().max, x.ValueAt(to.x()));
    EXPECT_DOUBLE_EQ(f.Y().min, y.ValueAt(to.y()));
    EXPECT_DOUBLE_EQ(f.Y().max, y.ValueAt(from.y()));
}

TEST(ChartMouse, RubberBandNeedsMoreThanSixteenPixelsBothWays) {
    const struct {
        QPoint move;
        bool zoomed;
    } cases[] = {
        {{17, 17}, true}, {{16, 100}, false}, {{100, 16}, false}, {{100, 0}, false}, {{17, 200}, true}, {{0, 0}, false},
    };
    for (const auto& c : cases) {
        MouseFixture f;
        const QPoint from = f.plot.center() - QPoint(150, 150);
        Drag(f.chart, Qt::LeftButton, from, from + c.move);
        EXPECT_EQ(!f.chart.AutomaticRanges(), c.zoomed) << c.move.x() << "," << c.move.y();
    }
}

TEST(ChartMouse, DragLeftOrUpRestoresAutomaticRanges) {
    const QPoint backs[] = {{-30, -30}, {-30, 30}, {30, -30}};
    for (const QPoint back : backs) {
        MouseFixture f;
        const ValueRange autoX = f.X();
        const ValueRange autoY = f.Y();
        const QPoint from = f.plot.center() - QPoint(100, 100);
        Drag(f.chart, Qt::LeftButton, from, from + QPoint(100, 100));
        ASSERT_FALSE(f.chart.AutomaticRanges());
        // Too short to count: the zoom stays.
        Drag(f.chart, Qt::LeftButton, f.plot.center(), f.plot.center() + back / 3);
        EXPECT_FALSE(f.chart.AutomaticRanges());
        Drag(f.chart, Qt::LeftButton, f.plot.center(), f.plot.center() + back);
        EXPECT_TRUE(f.chart.AutomaticRanges());
        EXPECT_EQ(f.X().min, autoX.min);
        EXPECT_EQ(f.X().max, autoX.max);
        EXPECT_EQ(f.Y().min, autoY.min);
        EXPECT_EQ(f.Y().max, autoY.max);
    }
}

TEST(ChartMouse, RightDragPansWhileInsideThePlot) {
    MouseFixture f;
    const AxisMap x = f.chart.Layout().x.map;
    const AxisMap y = f.chart.Layout().y.map;
    const double unitsPerPixelX = (x.max - x.min) / (x.to - x.from);
    const double unitsPerPixelY = (y.max - y.min) / (y.from - y.to);
    const QPoint start = f.plot.center();
    Drag(f.chart, Qt::RightButton, start, start + QPoint(40, 20));
    EXPECT_FALSE(f.chart.AutomaticRanges());
    // Dragging right and down brings smaller X and larger Y into view. The
    // plot may change width a little as the left labels change.
    EXPECT_NEAR(f.X().min, x.min - 40 * unitsPerPixelX, 2 * unitsPerPixelX);
    EXPECT_NEAR(f.X().max - f.X().min, x.max - x.min, 1e-9 * (x.max - x.min));
    EXPECT_NEAR(f.Y().min, y.min + 20 * unitsPerPixelY, 1e-6 * unitsPerPixelY);
    EXPECT_NEAR(f.Y().max - f.Y().min, y.max - y.min, 1e-9 * (y.max - y.min));

    // Moves outside the plot area leave the view alone.
    const ValueRange before = f.X();
    SendMouse(f.chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, start);
    SendMouse(f.chart, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(2, 2));
    SendMouse(f.chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(2, 2));
    EXPECT_EQ(f.X().min, before.min);
}

TEST(ChartMouse, ZoomAndPanStayForLaterRuns) {
    MouseFixture f;
    Drag(f.chart, Qt::LeftButton, f.plot.topLeft() + QPoint(50, 50), f.plot.center());
    Drag(f.chart, Qt::RightButton, f.plot.center(), f.plot.center() + QPoint(30, 30));
    const ValueRange x = f.X();
    const ValueRange y = f.Y();
    const QImage before = f.chart.Render();
    for (TLineSeries* s : f.series) s->Clear();
    EXPECT_EQ(f.X().min, x.min);
    f.series[0]->Add(RandomWalk(1000, 7));
    AddPoint(*f.series[2], 0, 100);
    AddPoint(*f.series[2], 999, -100);
    EXPECT_EQ(f.X().min, x.min);
    EXPECT_EQ(f.Y().max, y.max);
    EXPECT_EQ(f.chart.Render(), before);
}

// A right-click asks for the menu where it was released, if the pointer
// moved no more than 16 pixels either way; further, it is a pan (from inside
// the plot) and asks for none.
TEST(ChartMouse, RightClickAsksForTheMenuAndARightDragPans) {
    const struct {
        QPoint move;
        bool insidePlot;
        bool menu;
        bool panned;
    } cases[] = {
        {{0, 0}, true, true, false},   {{16, -16}, true, true, false}, {{17, 0}, true, false, true},
        {{0, -40}, true, false, true}, {{0, 0}, false, true, false},   {{40, 40}, false, false, false},
    };
    for (const auto& c : cases) {
        MouseFixture f;
        QSignalSpy menus(&f.chart, &TChart::MenuRequested);
        const QPoint from = c.insidePlot ? f.plot.center() : QPoint(3, 3);
        Drag(f.chart, Qt::RightButton, from, from + c.move);
        ASSERT_EQ(menus.count(), c.menu ? 1 : 0) << c.move.x() << "," << c.move.y();
        if (c.menu) {
            EXPECT_EQ(menus[0][0].toPoint(), f.chart.mapToGlobal(from + c.move));
        }
        EXPECT_EQ(!f.chart.AutomaticRanges(), c.panned) << c.move.x() << "," << c.move.y();
    }
}

// Shift+F10 and the Menu key ask for the menu too; F10 alone does not.
TEST(ChartMouse, MenuKeysAskForTheMenu) {
    MouseFixture f;
    QSignalSpy menus(&f.chart, &TChart::MenuRequested);
    QTest::keyClick(&f.chart, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(&f.chart, Qt::Key_Menu);
    QTest::keyClick(&f.chart, Qt::Key_F10);
    ASSERT_EQ(menus.count(), 2);
    // Away from the pointer, it goes over the plot.
    for (const QList<QVariant>& menu : menus)
        EXPECT_TRUE(QRect(f.chart.mapToGlobal(f.plot.topLeft()), f.plot.size()).contains(menu[0].toPoint()));
}

TEST(ChartMouse, WheelDoesNothing) {
    MouseFixture f;
    const QImage before = f.chart.Render();
    QWheelEvent wheel(QPointF(f.plot.center()), f.chart.mapToGlobal(QPointF(f.plot.center())), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.chart, &wheel);
    EXPECT_TRUE(wheel.isAccepted());  // not passed on to the window either
    EXPECT_TRUE(f.chart.AutomaticRanges());
    EXPECT_EQ(f.chart.Render(), before);
}

TEST(ChartMouse, DoubleClickEmitsAndItsSecondPressStartsAZoom) {
    MouseFixture f;
    QSignalSpy spy(&f.chart, &TChart::DblClick);
    const QPoint at = f.plot.topLeft() + QPoint(30, 30);
    SendMouse(f.chart, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    SendMouse(f.chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    SendMouse(f.chart, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
    EXPECT_EQ(spy.count(), 1);
    SendMouse(f.chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    EXPECT_TRUE(f.chart.AutomaticRanges());  // released without moving

    SendMouse(f.chart, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
    SendMouse(f.chart, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(60, 60));
    SendMouse(f.chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(60, 60));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(f.chart.AutomaticRanges());
}

// A double-click whose export fails shows an error box, which takes the
// release of the second press: the drag that press began is over, and the
// next plain click, with or without a move before it, does nothing.
TEST(ChartMouse, DragWhoseReleaseWasLostEndsWithoutEffect) {
    for (const bool moveFirst : {true, false}) {
        MouseFixture f;
        const QPoint at = f.plot.topLeft() + QPoint(30, 30);
        const QPoint elsewhere = at + QPoint(200, 150);
        SendMouse(f.chart, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        SendMouse(f.chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        SendMouse(f.chart, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
        if (moveFirst) SendMouse(f.chart, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, elsewhere);
        const QImage shown = f.chart.grab().toImage();
        SendMouse(f.chart, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, elsewhere);
        SendMouse(f.chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, elsewhere);
        EXPECT_TRUE(f.chart.AutomaticRanges()) << moveFirst;
        if (moveFirst) {
            EXPECT_EQ(f.chart.grab().toImage(), shown);  // no rubber band left behind
        }
    }
}

}  // namespace pidui
