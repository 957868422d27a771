// The main window.
#pragma once

#include "chart.h"

#include <QWidget>

// Exposes a chart and three series through public pointers without initialisers, indeterminate
// until assigned.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    TChart* Chart1;
    TLineSeries* Series1;
    TLineSeries* Series2;
    TLineSeries* Series3;
};
