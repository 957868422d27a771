#include <pidui/unit1.h>

#include "chart_copy_keys.h"
#include "chart_menu.h"
#include "lossless_text.h"
#include "memo_adapters.h"
#include "panel_scroll.h"
#include "run_progress_dialog.h"
#include "window_placement.h"

#include <pidcore/pidcore.h>
#include <pidplot/series_colours.h>
#include <pidseries/memory_budget.h>
#include <pidseries/storing_thread.h>
#include <pidtext/series_titles.h>
#include <pidstorage/parameter_files.h>
#include <pidtextqt/decimal_separator.h>
#include <pidtext/error_text.h>
#include <pidtext/messages.h>
#include <pidtext/resource_errors.h>
#include <pidui/error_box.h>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QScopeGuard>
#include <QScreen>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <new>
#include <optional>

namespace pidui {
namespace {

// The layout is designed for 96 dots per inch; other resolutions scale it.
constexpr int kDesignDpi = 96;
// In the screen's logical pixels.
constexpr QRect kOuterFrame(835, 256, 947, 585);
constexpr int kPanelWidth = 179;
constexpr int kPanelBorder = 1;
constexpr QRect kButton1(48, 358, 75, 25);
// The least room left below OK, as much as above it.
constexpr int kButton1Margin = 13;
constexpr int kGroupHeight12 = 88;
constexpr int kGroupHeight3 = 168;
constexpr int kLabelWidth12 = 47;
constexpr int kLabelWidth3 = 87;
// How often the chart shows a run's points while it goes on.
constexpr std::chrono::milliseconds kChartDuringRun{250};

template <class Memo = QPlainTextEdit>
Memo* NewMemo(const QString& name, const QString& designText, QWidget* parent) {
    auto* memo = new Memo(parent);
    memo->setObjectName(name);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaking at any character keeps the layout of a long unbroken line linear;
    // looking for word boundaries first makes it quadratic and freezes the window
    // on a pasted or loaded line of a few hundred kilobytes. Numbers wrap alike.
    memo->setWordWrapMode(QTextOption::WrapAnywhere);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTabChangesFocus(true);
    memo->setPlainText(designText);
    return memo;
}

// A group box of the panel, docked top, full width inside the panel's border.
QGroupBox* NewGroup(const QString& name, const QString& caption, int top, int height, QFrame* panel) {
    auto* group = new QGroupBox(caption, panel);
    group->setObjectName(name);
    group->setGeometry(kPanelBorder, top, panel->width() - 2 * kPanelBorder, height);
    return group;
}

// The label box docked left, the value box filling the rest, both at the same
// top so that label line k stands beside value line k.
void DockInGroup(QGroupBox* group, QPlainTextEdit* value, QPlainTextEdit* label, int labelWidth) {
    label->setFixedWidth(labelWidth);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
    layout->addWidget(value, 1);
}

// A value box's lines as a run reads them, taken when made; the last line read
// is noted in last. A run converts each line before it reads the next, so
// after a conversion error last names the line that failed.
struct LineRead {
    QPlainTextEdit* memo;
    std::size_t line;
};

class NotedLines final : public pidcore::MemoLines {
public:
    NotedLines(QPlainTextEdit& memo, std::optional<LineRead>& last)
        : memo_(&memo), lines_(LinesOf(memo)), last_(&last) {}
    std::string Line(std::size_t k) const override {
        *last_ = LineRead{memo_, k};
        return lines_.Line(k);
    }

private:
    QPlainTextEdit* memo_;
    pidcore::TextLines lines_;
    std::optional<LineRead>* last_;
};

// The line the start-up box adds after a failed load: which files were not
// loaded and where the first save keeps them.
QString UnloadedFilesLine(const pidstorage::UnloadedFiles& unloaded) {
    std::string files, kept;
    for (std::size_t i = 0; i < unloaded.Names().size(); ++i) {
        const char* separator = i == 0 ? "" : ", ";
        files += separator + unloaded.Names()[i];
        kept += separator + unloaded.KeptNames()[i];
    }
    return QString::fromStdString(pidtext::Message(
        unloaded.Names().size() == 1 ? pidtext::kNotLoadedOne : pidtext::kNotLoadedMany, {files, kept}));
}

// Memory that ran out while the chart keeps a reference: its points count
// against the chart's memory too, and clearing it gives them back.
std::exception_ptr WithReferenceHint(std::exception_ptr error, bool referenceKept) {
    if (!error || !referenceKept) return error;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return std::make_exception_ptr(pidtext::EOutOfMemory(pidtext::kOutOfMemoryWithReference));
    } catch (...) {
        return error;
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), decimalSeparator_(pidtextqt::DecimalSeparatorOf(QLocale::system())) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFont(QFont("Liberation Sans", 8));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    const double scale = static_cast<double>(logicalDpiY()) / kDesignDpi;
    const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };

    // The points may take what the system gives, less the parcels in which
    // the storing thread takes them over during a run.
    const std::size_t budget = pidseries::MemoryBudget::SystemBudget();
    const std::size_t parcels = pidseries::StoringThread::MostParcelBytes();
    Chart1 = new TChart(this, budget > parcels ? budget - parcels : 0);
    Chart1->setObjectName("Chart1");
    Series1 = Chart1->AddSeries(pidplot::kNormalOutputColour);
    Series2 = Chart1->AddSeries(pidplot::kScaledOutputColour);
    Series3 = Chart1->AddSeries(pidplot::kSetpointColour);

    Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(kPanelBorder);
    Panel1->setFixedWidth(scaled(kPanelWidth));
    // The panel never gets so low that OK is cut: in a window lower than
    // that, it scrolls.
    Panel1->setMinimumHeight(scaled(kButton1.y() + kButton1.height() + kButton1Margin));

    Button1 = new QPushButton("OK", Panel1);
    Button1->setObjectName("Button1");
    // Return and Enter press the focused button, as Space does.
    Button1->setAutoDefault(true);
    Button1->setGeometry(scaled(kButton1.x()), scaled(kButton1.y()), scaled(kButton1.width()),
                         scaled(kButton1.height()));

    GroupBox1 = NewGroup("GroupBox1", QString::fromUtf8(pidtext::kScaledOutputTitle), kPanelBorder,
                         scaled(kGroupHeight12), Panel1);
    Memo1 = NewMemo<TValueMemo>("Memo1", {}, GroupBox1);
    Memo2 = NewMemo("Memo2", "kp\nki\nkd\npot", GroupBox1);
    DockInGroup(GroupBox1, Memo1, Memo2, scaled(kLabelWidth12));

    GroupBox2 = NewGroup("GroupBox2", QString::fromUtf8(pidtext::kNormalOutputTitle),
                         GroupBox1->geometry().bottom() + 1, scaled(kGroupHeight12), Panel1);
    Memo3 = NewMemo<TValueMemo>("Memo3", {}, GroupBox2);
    Memo4 = NewMemo("Memo4", "kp\nki\nkd\ndt", GroupBox2);
    DockInGroup(GroupBox2, Memo3, Memo4, scaled(kLabelWidth12));

    GroupBox3 = NewGroup("GroupBox3", QString::fromUtf8(pidtext::kSetpointTitle), GroupBox2->geometry().bottom() + 1,
                         scaled(kGroupHeight3), Panel1);
    Memo5 = NewMemo<TValueMemo>("Memo5", {}, GroupBox3);
    Memo6 = NewMemo("Memo6", QString::fromUtf8("Предел\nИнтервал 1\nИнтервал 2\nИнтервал 3\nподьем\nA1\nA2\nA3"),
                    GroupBox3);
    DockInGroup(GroupBox3, Memo5, Memo6, scaled(kLabelWidth3));

    // The readout names each curve as its group box does.
    Series1->SetTitle(GroupBox2->title());
    Series2->SetTitle(GroupBox1->title());
    Series3->SetTitle(GroupBox3->title());
    Chart1->SetXTitle(QString::fromUtf8(pidtext::kStepTitle));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Chart1, 1);
    auto* panelScroll = new PanelScroll(Panel1, this);
    panelScroll->setObjectName("PanelScroll");
    layout->addWidget(panelScroll);

    setTabOrder(Chart1, Button1);
    setTabOrder(Button1, Memo1);
    setTabOrder(Memo1, Memo2);
    setTabOrder(Memo2, Memo3);
    setTabOrder(Memo3, Memo4);
    setTabOrder(Memo4, Memo5);
    setTabOrder(Memo5, Memo6);

    // Each handler's errors end at its connection, in the error box: none
    // may unwind through Qt's frames.
    connect(Button1, &QPushButton::clicked, this, [this] { ShowErrorsOf([this] { Button1Click(); }); });
    connect(Chart1, &TChart::DblClick, this, [this] { ShowErrorsOf([this] { Chart1DblClick(); }); });
    connect(Chart1, &TChart::Failed, this, [](std::exception_ptr error) { ReportError(error); });
    new ChartCopyKeys(Chart1, this);
    chartMenu_ = new ChartMenu(Chart1, Series1, Series2, Series3, this);

    // Placed with no frame yet; once the window manager has framed it, the
    // frame is fitted again.
    FitFrame(QMargins());

    ShowErrorsOf([this] { FormCreate(); });
}

void TForm1::FormCreate() {
    MemoFileText memo1(*Memo1), memo3(*Memo3), memo5(*Memo5);
    try {
        pidstorage::LoadParameterFiles(memo1, memo3, memo5, &unloaded_);
    } catch (const pidstorage::EFileError& error) {
        if (unloaded_.Names().empty()) throw;
        throw pidstorage::EFileError(
            (QString::fromUtf8(pidtext::WithFinalFullStop(error.what())) + u'\n' + UnloadedFilesLine(unloaded_))
                .toStdString());
    }
}

void TForm1::Button1Click() {
    // Events are processed during a long run. The window takes no input then,
    // but a press can still come another way (an assistive tool's): it starts
    // nothing.
    if (running_) return;
    running_ = true;
    const auto finished = qScopeGuard([this] { running_ = false; });
    chartMenu_->RunStarts();
    // From the click on: whatever takes the time, a wait of more than half a
    // second shows the dialog.
    RunProgressDialog progress(this, GroupBox2->title(), GroupBox1->title());

    // The run hands its points to a second thread, which stores them while
    // the run goes on and empties the series (unmapping their memory) first.
    pidseries::StoringThread storing;
    pidcore::SeriesSink& series1 = storing.SinkOf(Series1->PointsToWrite());
    pidcore::SeriesSink& series2 = storing.SinkOf(Series2->PointsToWrite());
    pidcore::SeriesSink& series3 = storing.SinkOf(Series3->PointsToWrite());
    storing.InStep(series2, series3);
    const auto seriesChanged = [this] {
        for (pidplot::TLineSeries* series : {Series1, Series2, Series3}) series->Changed();
    };
    // Now and then the chart shows what is stored so far, drawn while the
    // thread waits.
    std::chrono::steady_clock::time_point shown{};
    progress.SetEventGuard([&](const std::function<void()>& processEvents) {
        const pidseries::StoringThread::Pause pause(storing);
        if (const auto now = std::chrono::steady_clock::now(); now - shown >= kChartDuringRun) {
            shown = now;
            seriesChanged();
        }
        processEvents();
    });

    std::optional<LineRead> lastRead;
    std::exception_ptr runError, storingError;
    pidcore::RunStage stage(&progress);
    try {
        pidcore::RunCommand(NotedLines(*Memo5, lastRead), NotedLines(*Memo3, lastRead), NotedLines(*Memo1, lastRead),
                            series1, series2, series3, decimalSeparator_, &stage);
    } catch (...) {
        runError = std::current_exception();
    }
    try {
        storing.Finish([&progress] { progress.KeepAnswering(); });
    } catch (...) {
        storingError = std::current_exception();
    }
    seriesChanged();
    // Memory ran out for points handed before whatever else stopped the run.
    const std::exception_ptr error = WithReferenceHint(storingError ? storingError : runError, Chart1->HasReference());
    chartMenu_->RunEnded(error, stage.Run(), ReadRunLoops(LinesOf(*Memo3), LinesOf(*Memo1), decimalSeparator_),
                         LinesOf(*Memo5), decimalSeparator_);
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const pidcore::EConvertError&) {
            // The error box gives the focus back to where it was: to the line.
            if (lastRead) SelectLine(*lastRead->memo, lastRead->line);
            throw;
        }
    }
    pidstorage::SaveParameterFiles(MemoFileText(*Memo1), MemoFileText(*Memo3), MemoFileText(*Memo5), &unloaded_);
}

void TForm1::SelectLine(QPlainTextEdit& memo, std::size_t line) {
    // The raw text holds one character per position of the document.
    const auto [start, end] = LineSpan(memo.document()->toRawText(), line);
    QTextCursor cursor(memo.document());
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    memo.setFocus(Qt::OtherFocusReason);
}

void TForm1::Chart1DblClick() { Chart1->SaveToBitmapFile("tmp.bmp"); }

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        ShowErrorsOf([this] {
            decimalSeparator_ = pidtextqt::DecimalSeparatorOf(QLocale::system());
            Chart1->SetLocale(QLocale::system());
        });
    }
    QWidget::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitFrameOnce();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FitFrameOnce();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitFrameOnce();
}

void TForm1::FitFrame(const QMargins& frame) {
    QScreen* screen = QGuiApplication::screenAt(kOuterFrame.topLeft());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // As high as the whole panel where the screen is; lower, the panel scrolls.
    QSize minimum = minimumSizeHint().grownBy(frame);
    minimum.setHeight(std::min(std::max(minimum.height(), Panel1->minimumHeight() + frame.top() + frame.bottom()),
                               std::max(minimum.height(), available.height())));
    const QRect outer = FittedFrame(kOuterFrame, minimum, available);
    placed_ = outer.marginsRemoved(frame);
    resize(placed_.size());
    move(outer.topLeft());
}

void TForm1::FitFrameOnce() {
    if (frameFitted_ || !isVisible() || windowHandle() == nullptr) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return;
    frameFitted_ = true;
    // A size or state that someone else chose (Qt's -geometry, the window
    // manager's maximise) is left as it is; a pixel off is only the screen's
    // rounding of logical pixels, at fractional scale factors.
    const QSize off = size() - placed_.size();
    if (windowState() != Qt::WindowNoState || std::abs(off.width()) > 1 || std::abs(off.height()) > 1) return;
    FitFrame(frame);
}

}  // namespace pidui
