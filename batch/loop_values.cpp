#include <pidbatch/loop_values.h>

namespace pidbatch {
namespace {

template <class Values, class Read>
void ReadInto(std::optional<Values>& values, std::exception_ptr& error, Read read) {
    try {
        values = read();
    } catch (const pidcore::EConvertError&) {
        error = std::current_exception();
    }
}

template <class Values>
std::optional<pidanalysis::LoopStability> StabilityOf(const std::optional<Values>& values) {
    if (!values) return std::nullopt;
    return pidanalysis::StabilityOf(*values);
}

}  // namespace

LoopValues ReadLoops(const BoxTexts& texts, char32_t decimalSeparator) {
    LoopValues loops;
    ReadInto(loops.normal, loops.normalError,
             [&] { return pidcore::ReadNormalPid(pidcore::TextLines(texts.memo3), decimalSeparator); });
    ReadInto(loops.scaled, loops.scaledError,
             [&] { return pidcore::ReadScaledPid(pidcore::TextLines(texts.memo1), decimalSeparator); });
    return loops;
}

std::optional<pidanalysis::LoopSummary> SummaryOf(const std::optional<pidcore::TNormalPidParams>& values) {
    if (!values) return std::nullopt;
    return pidanalysis::SummaryOf(*values);
}

std::optional<pidanalysis::LoopSummary> SummaryOf(const std::optional<pidcore::TScaledPidParams>& values) {
    if (!values) return std::nullopt;
    return pidanalysis::SummaryOf(*values);
}

pidanalysis::SweepStability SummariesOf(const LoopValues& loops) {
    return {SummaryOf(loops.normal), SummaryOf(loops.scaled)};
}

std::string StabilityText(const LoopValues& loops, MetricsFormat form) {
    const auto normal = StabilityOf(loops.normal);
    const auto scaled = StabilityOf(loops.scaled);
    return form == MetricsFormat::Json ? pidanalysis::StabilityJson(normal, scaled)
                                       : pidanalysis::StabilityTable(normal, scaled);
}

}  // namespace pidbatch
