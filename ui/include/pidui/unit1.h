// The main window: the chart on the left, the panel with the three parameter
// groups and "OK" on the right.
#pragma once

#include <pidui/chart.h>
#include <pidui/value_memo.h>

#include <pidstorage/parameter_files.h>

#include <QFrame>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace pidui {

class ChartMenu;

class TForm1 final : public QWidget {
    Q_OBJECT
public:
    // Builds the window from its layout, reads the decimal separator and runs
    // FormCreate; an error there is shown before the constructor returns.
    explicit TForm1(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();
    void Chart1DblClick();

    // The separator the next run parses with.
    char32_t DecimalSeparator() const { return decimalSeparator_; }

    TChart* Chart1;
    QFrame* Panel1;
    QPushButton* Button1;
    QGroupBox* GroupBox1;
    TValueMemo* Memo1;
    QPlainTextEdit* Memo2;
    QGroupBox* GroupBox2;
    TValueMemo* Memo3;
    QPlainTextEdit* Memo4;
    QGroupBox* GroupBox3;
    TValueMemo* Memo5;
    QPlainTextEdit* Memo6;
    pidplot::TLineSeries* Series1;
    pidplot::TLineSeries* Series2;
    pidplot::TLineSeries* Series3;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the window on its screen, with frame the window manager's
    // decorations around the client area.
    void FitFrame(const QMargins& frame);
    void FitFrameOnce();
    // Line line of memo gets the focus, its text selected.
    static void SelectLine(QPlainTextEdit& memo, std::size_t line);

    char32_t decimalSeparator_;
    // The client area as placed before the window manager's frame was known.
    QRect placed_;
    bool frameFitted_ = false;
    bool running_ = false;  // a click's run is going on
    // The parameter files that existed at start-up but were not loaded.
    pidstorage::UnloadedFiles unloaded_;
    ChartMenu* chartMenu_;  // a child of the window's
};

}  // namespace pidui
