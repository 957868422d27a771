#include "unit1.h"

#include <QHBoxLayout>

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Form1");
    Chart1 = new TChart(this);
    Series1 = Chart1->AddSeries(Qt::red);
    Series2 = Chart1->AddSeries(Qt::darkGreen);
    Series3 = Chart1->AddSeries(Qt::blue);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Chart1);
}
