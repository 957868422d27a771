#include "readout_popup.h"

#include <QToolTip>

#include <algorithm>

namespace pidui {
namespace {

// From the pointer's hot spot to the popup's corner: clear of the cursor's
// arrow below and to the right, closer on the other sides.
constexpr QPoint kBelowRight(12, 20);
constexpr int kAboveLeft = 4;

}  // namespace

ReadoutPopup::ReadoutPopup(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("readout");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::RichText);
    setFont(QToolTip::font());
    // The series' colours are chosen to be read on the chart's white, so the
    // popup keeps white whatever the desktop's theme.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setMargin(3);
}

void ReadoutPopup::ShowAt(const QString& html, QPoint at, const QRect& room) {
    if (text() != html) {
        setText(html);
        resize(sizeHint());
    }
    QPoint corner = at + kBelowRight;
    if (corner.x() + width() - 1 > room.right()) corner.setX(at.x() - kAboveLeft - width());
    if (corner.y() + height() - 1 > room.bottom()) corner.setY(at.y() - kAboveLeft - height());
    corner.setX(std::max(corner.x(), room.left()));
    corner.setY(std::max(corner.y(), room.top()));
    move(corner);
    if (!isVisible()) show();
}

}  // namespace pidui
