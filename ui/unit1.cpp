#include <pidui/unit1.h>

#include "chart_copy_keys.h"
#include "memo_adapters.h"
#include "run_progress_dialog.h"

#include <pidcore/pidcore.h>
#include <pidplot/series_colours.h>
#include <pidstorage/parameter_files.h>
#include <pidtextqt/decimal_separator.h>
#include <pidui/error_box.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QScopeGuard>
#include <QWindow>

#include <cmath>

namespace pidui {
namespace {

// The layout is designed for 96 dots per inch; other resolutions scale it.
constexpr int kDesignDpi = 96;
constexpr QRect kOuterFrame(835, 256, 947, 585);
constexpr int kPanelWidth = 179;
constexpr int kPanelBorder = 1;
constexpr QRect kButton1(48, 358, 75, 25);
constexpr int kGroupHeight12 = 88;
constexpr int kGroupHeight3 = 168;
constexpr int kLabelWidth12 = 47;
constexpr int kLabelWidth3 = 87;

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

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), decimalSeparator_(pidtextqt::DecimalSeparatorOf(QLocale::system())) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFont(QFont("Liberation Sans", 8));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    const double scale = static_cast<double>(logicalDpiY()) / kDesignDpi;
    const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };

    Chart1 = new TChart(this);
    Chart1->setObjectName("Chart1");
    Series1 = Chart1->AddSeries(pidplot::kNormalOutputColour);
    Series2 = Chart1->AddSeries(pidplot::kScaledOutputColour);
    Series3 = Chart1->AddSeries(pidplot::kSetpointColour);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(kPanelBorder);
    Panel1->setFixedWidth(scaled(kPanelWidth));

    Button1 = new QPushButton("OK", Panel1);
    Button1->setObjectName("Button1");
    // Return and Enter press the focused button, as Space does.
    Button1->setAutoDefault(true);
    Button1->setGeometry(scaled(kButton1.x()), scaled(kButton1.y()), scaled(kButton1.width()),
                         scaled(kButton1.height()));

    GroupBox1 = NewGroup("GroupBox1", QString::fromUtf8("ПИДР VEL'a"), kPanelBorder, scaled(kGroupHeight12),
                         Panel1);
    Memo1 = NewMemo<TValueMemo>("Memo1", {}, GroupBox1);
    Memo2 = NewMemo("Memo2", "kp\nki\nkd\npot", GroupBox1);
    DockInGroup(GroupBox1, Memo1, Memo2, scaled(kLabelWidth12));

    GroupBox2 = NewGroup("GroupBox2", QString::fromUtf8("Нормальный ПИДР"), GroupBox1->geometry().bottom() + 1,
                         scaled(kGroupHeight12), Panel1);
    Memo3 = NewMemo<TValueMemo>("Memo3", {}, GroupBox2);
    Memo4 = NewMemo("Memo4", "kp\nki\nkd\ndt", GroupBox2);
    DockInGroup(GroupBox2, Memo3, Memo4, scaled(kLabelWidth12));

    GroupBox3 = NewGroup("GroupBox3", QString::fromUtf8("график"), GroupBox2->geometry().bottom() + 1,
                         scaled(kGroupHeight3), Panel1);
    Memo5 = NewMemo<TValueMemo>("Memo5", {}, GroupBox3);
    Memo6 = NewMemo("Memo6",
                    QString::fromUtf8("Предел\nИнтервал 1\nИнтервал 2\nИнтервал 3\nподьем\nA1\nA2\nA3"),
                    GroupBox3);
    DockInGroup(GroupBox3, Memo5, Memo6, scaled(kLabelWidth3));

    // The readout names each curve as its group box does.
    Series1->SetTitle(GroupBox2->title());
    Series2->SetTitle(GroupBox1->title());
    Series3->SetTitle(GroupBox3->title());
    Chart1->SetXTitle(QString::fromUtf8("Шаг"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Chart1, 1);
    layout->addWidget(Panel1);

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

    // The outer frame keeps its place and size in screen pixels whatever the
    // resolution; the frame, once the window manager has added one, is taken
    // off the client size.
    const qreal pixelRatio = devicePixelRatioF();
    const auto logical = [pixelRatio](int v) { return static_cast<int>(std::lround(v / pixelRatio)); };
    outerFrame_ = QRect(logical(kOuterFrame.x()), logical(kOuterFrame.y()), logical(kOuterFrame.width()),
                        logical(kOuterFrame.height()));
    move(outerFrame_.topLeft());
    resize(outerFrame_.size());

    ShowErrorsOf([this] { FormCreate(); });
}

void TForm1::FormCreate() {
    MemoFileText memo1(*Memo1), memo3(*Memo3), memo5(*Memo5);
    pidstorage::LoadParameterFiles(memo1, memo3, memo5);
}

void TForm1::Button1Click() {
    // Events are processed during a long run. The window takes no input then,
    // but a press can still come another way (an assistive tool's): it starts
    // nothing.
    if (running_) return;
    running_ = true;
    const auto finished = qScopeGuard([this] { running_ = false; });
    RunProgressDialog progress(this);
    pidcore::RunCommand(LinesOf(*Memo5), LinesOf(*Memo3), LinesOf(*Memo1), *Series1, *Series2,
                        *Series3, decimalSeparator_, &progress);
    pidstorage::SaveParameterFiles(MemoFileText(*Memo1), MemoFileText(*Memo3), MemoFileText(*Memo5));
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

void TForm1::FitFrameOnce() {
    if (frameFitted_ || !isVisible() || windowHandle() == nullptr) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return;
    frameFitted_ = true;
    // A size or state that someone else chose (Qt's -geometry, the window
    // manager's maximise) is left as it is; a pixel off is only the screen's
    // rounding of logical pixels, at fractional scale factors.
    const QSize off = size() - outerFrame_.size();
    if (windowState() != Qt::WindowNoState || std::abs(off.width()) > 1 || std::abs(off.height()) > 1) return;
    resize(outerFrame_.width() - frame.left() - frame.right(),
           outerFrame_.height() - frame.top() - frame.bottom());
    move(outerFrame_.topLeft());
}

}  // namespace pidui
