#include "figure_text.h"

#include <pidtext/number_text.h>
#include <pidtext/utf8.h>

#include <cmath>
#include <cstdio>

namespace pidanalysis {

namespace {

// The overshoot is defined exactly when the change gives a direction and a band.
Figure Missing(const LevelResponse& response) {
    return response.overshootPercent ? Figure{Figure::Kind::NotReached} : Figure{};
}

}  // namespace

Figure LevelSteps(const std::optional<std::int64_t>& steps, const LevelResponse& response) {
    return steps ? Figure::Steps(*steps) : Missing(response);
}

Figure LevelValue(const std::optional<double>& value, const LevelResponse& response) {
    return value ? Figure::Of(*value) : Missing(response);
}

namespace {

std::string Number(TextForm form, double value) {
    if (value == 0) value = 0;  // no "-0"
    if (form == TextForm::Table) return pidtext::ReadableText(value);
    const std::string text = pidtext::ExactText(value);
    return form == TextForm::Json && !std::isfinite(value) ? '"' + text + '"' : text;
}

}  // namespace

std::string FigureText(TextForm form, const Figure& figure) {
    switch (figure.kind) {
        case Figure::Kind::Number:
            return Number(form, figure.number);
        case Figure::Kind::Count:
            return std::to_string(figure.count);
        case Figure::Kind::NotReached:
            return form == TextForm::Json ? "\"never\"" : "never";
        case Figure::Kind::Undefined:
            break;
    }
    return form == TextForm::Table ? "-" : form == TextForm::Json ? "null" : "";
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const pidtext::Utf8Sequence s = pidtext::FirstSequence(text);
        const char32_t c = s.length == 0 ? pidtext::kReplacementCharacter : s.codePoint;
        text.remove_prefix(s.length == 0 ? 1 : s.length);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[7];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            pidtext::AppendUtf8(out, c);
        }
    }
    return out + '"';
}

}  // namespace pidanalysis
