#include <pidanalysis/stability.h>
#include <pidtext/series_titles.h>

#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "figure_text.h"
#include "text_columns.h"

namespace pidanalysis {

namespace {

std::string Cell(const Figure& figure) { return FigureText(TextForm::Table, figure); }

std::string Cell(long double value) { return Cell(Figure::Of(static_cast<double>(value))); }

std::string Cell(const std::optional<long double>& value) { return value ? Cell(*value) : Cell(Figure{}); }

// "z^3 - 1.745 z^2 + 0.7 z + 0.05": a coefficient of 1 left out, one of 0
// with its term.
std::string PolynomialCell(const std::vector<long double>& c) {
    const std::size_t degree = c.size() - 1;
    std::string text;
    for (std::size_t k = 0; k <= degree; ++k) {
        const std::size_t power = degree - k;
        if (c[k] == 0) continue;
        const bool minus = std::signbit(c[k]) && !std::isnan(c[k]);
        if (k > 0)
            text += minus ? " - " : " + ";
        else if (minus)
            text += "-";
        const long double size = minus ? -c[k] : c[k];
        if (size != 1 || power == 0) text += Cell(size) + (power > 0 ? " " : "");
        if (power > 0) text += power == 1 ? "z" : "z^" + std::to_string(power);
    }
    return text;
}

std::string PoleCell(const std::complex<long double>& pole) {
    if (pole.imag() == 0) return Cell(pole.real());
    return Cell(pole.real()) + (pole.imag() < 0 ? "-" : "+") + Cell(std::fabs(pole.imag())) + "i";
}

std::string RangeCell(const std::vector<Interval>& ranges) {
    if (ranges.empty()) return "none";
    std::string text;
    for (const Interval& r : ranges) text += (text.empty() ? "(" : " (") + Cell(r.low) + ", " + Cell(r.high) + ")";
    return text;
}

std::string VerdictCell(Verdict verdict) {
    return verdict == Verdict::Stable ? "stable" : verdict == Verdict::Marginal ? "marginal" : "unstable";
}

// One loop's cells, row by row; "-" for each where it has no figures.
std::vector<std::string> Cells(const std::optional<LoopStability>& loop) {
    const std::string none = Cell(Figure{});
    const LoopFigures* f = loop && loop->figures ? &*loop->figures : nullptr;
    const Margins* m = f && f->margins ? &*f->margins : nullptr;
    std::vector<std::string> cells;
    cells.push_back(f ? PolynomialCell(f->polynomial) : none);
    for (std::size_t k = 0; k < 3; ++k)
        cells.push_back(!f || !f->poles ? none : k < f->poles->size() ? PoleCell((*f->poles)[k]) : "");
    cells.push_back(f ? Cell(f->spectralRadius) : none);
    cells.push_back(f ? VerdictCell(f->verdict) : none);
    cells.push_back(f ? Cell(f->dampingRatio) : none);
    cells.push_back(f ? Cell(f->periodSteps) : none);
    cells.push_back(!f                 ? none
                    : f->settlingSteps ? Cell(Figure::Steps(*f->settlingSteps))
                                       : Cell(Figure{Figure::Kind::NotReached}));
    cells.push_back(m ? Cell(m->gain) : none);
    cells.push_back(m ? Cell(m->gainDb) : none);
    cells.push_back(m ? Cell(m->gainFrequency) : none);
    cells.push_back(m ? Cell(m->phaseDegrees) : none);
    cells.push_back(m ? Cell(m->phaseFrequency) : none);
    cells.push_back(m ? Cell(m->delaySteps) : none);
    for (std::size_t k = 0; k < 4; ++k) cells.push_back(loop ? RangeCell(loop->stableRanges[k]) : none);
    return cells;
}

constexpr const char* kLabels[] = {"Polynomial",
                                   "Pole 1",
                                   "Pole 2",
                                   "Pole 3",
                                   "Spectral radius",
                                   "Verdict",
                                   "Damping ratio",
                                   "Period steps",
                                   "Settling steps (2 %)",
                                   "Gain margin",
                                   "Gain margin dB",
                                   "Gain margin at rad/step",
                                   "Phase margin degrees",
                                   "Phase margin at rad/step",
                                   "Delay margin steps",
                                   "Stable Kp",
                                   "Stable Ki",
                                   "Stable Kd",
                                   "Stable Dt / Pot"};
constexpr std::size_t kFirstRange = 15;

constexpr const char* kSharedState =
    "The scaled run starts from the integral and the previous error that the normal run leaves:\n"
    "that shared state changes where the scaled run starts, not the poles of either loop.\n";

}  // namespace

std::string StabilityTable(const std::optional<LoopStability>& normal, const std::optional<LoopStability>& scaled) {
    const std::vector<std::string> n = Cells(normal), s = Cells(scaled);
    TextColumns table;
    table.Row({"Closed loop", pidtext::kNormalOutputTitle, pidtext::kScaledOutputTitle});
    for (std::size_t k = 0; k < std::size(kLabels); ++k) {
        if (k == kFirstRange) {
            table.Line("");
            table.Line("Stable ranges, the other three values held:");
        }
        table.Row({kLabels[k], n[k], s[k]});
    }
    // The figures are of the loops alone, whatever the two runs share.
    return table.Text() + "\n" + kSharedState;
}

}  // namespace pidanalysis
