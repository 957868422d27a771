#include <pidanalysis/stability.h>

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "figure_text.h"

namespace pidanalysis {

namespace {

std::string Json(const Figure& figure) { return FigureText(TextForm::Json, figure); }

std::string Json(long double value) { return Json(Figure::Of(static_cast<double>(value))); }

std::string Json(const std::optional<long double>& value) { return value ? Json(*value) : Json(Figure{}); }

template <class T, class Write>
std::string List(const std::vector<T>& items, Write write) {
    std::string text = "[";
    for (const T& item : items) text += (text.size() > 1 ? "," : "") + write(item);
    return text + "]";
}

std::string Pole(const std::complex<long double>& p) { return "[" + Json(p.real()) + "," + Json(p.imag()) + "]"; }

std::string Range(const Interval& r) { return "[" + Json(r.low) + "," + Json(r.high) + "]"; }

std::string VerdictText(Verdict verdict) {
    return verdict == Verdict::Stable ? "\"stable\"" : verdict == Verdict::Marginal ? "\"marginal\"" : "\"unstable\"";
}

std::string Loop(const std::optional<LoopStability>& loop, const char* lastValue) {
    if (!loop) return "null";
    const std::string none = Json(Figure{});
    const LoopFigures* f = loop->figures ? &*loop->figures : nullptr;
    const Margins* m = f && f->margins ? &*f->margins : nullptr;
    const auto json = [](long double v) { return Json(v); };
    std::string text = "{\"polynomial\":" + (f ? List(f->polynomial, json) : none);
    text += ",\"poles\":" + (f && f->poles ? List(*f->poles, Pole) : none);
    text += ",\"spectral_radius\":" + (f ? Json(f->spectralRadius) : none);
    text += ",\"stable\":" + (f ? f->verdict == Verdict::Stable ? std::string("true") : "false" : none);
    text += ",\"verdict\":" + (f ? VerdictText(f->verdict) : none);
    text += ",\"damping_ratio\":" + (f ? Json(f->dampingRatio) : none);
    text += ",\"period_steps\":" + (f ? Json(f->periodSteps) : none);
    text += ",\"settling_steps\":" + (!f                 ? none
                                      : f->settlingSteps ? Json(Figure::Steps(*f->settlingSteps))
                                                         : Json(Figure{Figure::Kind::NotReached}));
    text += ",\"gain_margin\":" + (m ? Json(m->gain) : none);
    text += ",\"gain_margin_db\":" + (m ? Json(m->gainDb) : none);
    text += ",\"gain_margin_frequency\":" + (m ? Json(m->gainFrequency) : none);
    text += ",\"phase_margin\":" + (m ? Json(m->phaseDegrees) : none);
    text += ",\"phase_margin_frequency\":" + (m ? Json(m->phaseFrequency) : none);
    text += ",\"delay_margin_steps\":" + (m ? Json(m->delaySteps) : none);
    const auto& r = loop->stableRanges;
    text += ",\"stable_ranges\":{\"kp\":" + List(r[0], Range) + ",\"ki\":" + List(r[1], Range) +
            ",\"kd\":" + List(r[2], Range) + ",\"" + lastValue + "\":" + List(r[3], Range) + "}}";
    return text;
}

}  // namespace

std::string StabilityJson(const std::optional<LoopStability>& normal, const std::optional<LoopStability>& scaled) {
    return "{\"normal\":" + Loop(normal, "dt") + ",\"scaled\":" + Loop(scaled, "pot") + "}\n";
}

}  // namespace pidanalysis
