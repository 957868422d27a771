// The window's panel in a scroll area: on a screen lower than the panel (a
// small one at a large scale factor) the window fits the screen and the panel
// scrolls, instead of OK lying below the screen's edge. As wide as the panel,
// and its scroll bar beside it while one is needed.
#pragma once

#include <QScrollArea>

namespace pidui {

class PanelScroll final : public QScrollArea {
public:
    // panel has a fixed width; the area takes it over.
    PanelScroll(QWidget* panel, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitWidth();
};

}  // namespace pidui
