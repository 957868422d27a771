// A small window beside the main one with the step-response metrics of the
// last run, as `pidcompare --batch --metrics` prints them, with the two
// settings of its level figures (the settling band, the rise's limits) and
// the choice of the extended figures above them, as --settling-band,
// --rise-limits and --extended give them. Not modal; its text can be
// selected and copied.
#pragma once

#include <pidanalysis/metrics.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

namespace pidui {

class MetricsWindow final : public QWidget {
    Q_OBJECT
public:
    // A window of owner's, closed and deleted with it.
    explicit MetricsWindow(QWidget* owner);

    // Shows text (lines of aligned columns) in a fixed-pitch font, the
    // window sized to it within the screen.
    void SetText(const QString& text);
    QString Text() const { return text_->toPlainText(); }

    // The settings as last entered (the defaults at first).
    const pidanalysis::MetricsSettings& Settings() const { return settings_; }

signals:
    // A setting was entered that differs from before.
    void SettingsChanged();

private:
    // Reads a field when its editing is finished: a text that is not a
    // setting is put back to the last one and reported.
    void ReadBand();
    void ReadRise();
    void Take(const pidanalysis::MetricsSettings& settings);

    QLineEdit* band_;
    QLineEdit* rise_;
    QCheckBox* extended_;
    QPlainTextEdit* text_;
    pidanalysis::MetricsSettings settings_;
};

}  // namespace pidui
