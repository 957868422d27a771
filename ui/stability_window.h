// The stability window beside the main one: the loops' figures in the
// analysis' table, each controller's heading in its colour (a loop
// whose values did not convert gives the message instead), the pole map, the
// Bode plot and the stable-region map. Not modal; its text can be selected
// and copied. A widget: the GUI thread's alone, as all of the window.
#pragma once

#include "figure_view.h"
#include "run_loops.h"
#include "save_dialog.h"
#include "stability_map_view.h"

#include <pidanalysis/stability.h>

#include <QPlainTextEdit>
#include <QSplitter>
#include <QString>
#include <QWidget>

#include <optional>

namespace pidui {

class StabilityWindow final : public QWidget {
    Q_OBJECT
public:
    // A window of owner's, closed and deleted with it; dialog: the save
    // dialog of the window's exports, which outlives it.
    StabilityWindow(SaveDialog* dialog, QWidget* owner);

    // The figures of the last run's loops; the map is computed anew.
    void SetLoops(const RunLoops& loops);
    // The poles of the reference's loops, hollow; none when no reference is
    // kept.
    void SetReference(const std::optional<RunLoops>& reference);

    QString Text() const { return text_->toPlainText(); }
    StabilityMapView* Map() const { return map_; }
    FigureView* Poles() const { return poles_; }
    FigureView* Bode() const { return bode_; }

private:
    // The figures' text, then what the shared state changes.
    void SetText(const QString& text);

    QSplitter* rows_;
    QSplitter* top_;
    QPlainTextEdit* text_;
    FigureView* poles_;
    FigureView* bode_;
    StabilityMapView* map_;
    // What the figures are drawn from.
    std::optional<pidanalysis::LoopStability> normal_, scaled_;
    std::optional<RunLoops> loops_;
    std::optional<pidanalysis::LoopStability> referenceNormal_, referenceScaled_;
    bool tableFitted_ = false;
};

}  // namespace pidui
