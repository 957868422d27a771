// The stable-region map in the stability window: the controller and the two
// of its values it is drawn over, the map itself, computed a slice of rows at
// a time from the event loop (the window goes on answering) with its
// progress and Cancel, and "Save image..." for it. A widget: the GUI
// thread's alone; no thread of its own.
#pragma once

#include "figure_view.h"
#include "run_loops.h"
#include "save_dialog.h"

#include <pidplot/stability_map.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace pidui {

class StabilityMapView final : public QWidget {
    Q_OBJECT
public:
    // Points of the map across and up.
    static constexpr int kSamples = 400;

    // dialog: the window's save dialog; it outlives the view.
    StabilityMapView(SaveDialog* dialog, QWidget* parent);

    // The loops' values as the last run read them: the chosen controller's
    // map is computed anew from them, or, where its values did not convert,
    // their message is shown instead.
    void SetLoops(const RunLoops& loops);

    // Computes the map anew from the values last set ("Draw").
    void Draw();
    // Stops computing ("Cancel"); the map drawn before stays.
    void Cancel();
    bool Computing() const { return computing_ != nullptr; }

    // The map as "Save image..." writes it: at the view's size in device
    // pixels.
    QImage Render() const { return view_->Render(); }
    bool HasMap() const { return shown_ != nullptr; }

signals:
    // A map was computed whole and is shown.
    void MapDrawn();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Slice();
    void ChooseLoop();
    void ChooseValue(QComboBox* chosen, QComboBox* other, int& chosenLine, int& otherLine);
    void SaveImage();
    void DrawInto(QImage& image) const;
    std::optional<pidplot::MapLoop> ChosenLoop() const;
    void SetStatus(const QString& text);

    SaveDialog* dialog_;
    std::optional<RunLoops> loops_;
    // The map being computed, its next row, and the map shown.
    std::unique_ptr<pidplot::RadiusGrid> computing_;
    int nextRow_ = 0;
    std::unique_ptr<pidplot::RadiusGrid> shown_;
    QString message_;  // shown instead of a map

    QComboBox* loop_;
    QComboBox* x_;
    QComboBox* y_;
    int xLine_ = 0, yLine_ = 1;
    FigureView* view_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* draw_;
    QPushButton* cancel_;
    QPushButton* save_;
    QTimer* slices_;
};

}  // namespace pidui
