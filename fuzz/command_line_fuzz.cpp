// Fuzzes the command line's parser: any arguments give either options that
// hold together or a usage error, never another failure.
//
// Input: byte 0 picks the locale's separator; then the arguments, separated
// by NUL bytes.
#include <pidbatch/command_line.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char32_t kSeparators[] = {U'.', U',', U'\u066B', U'\u00B7'};

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Has(const std::vector<std::string>& args, const char* arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t k = 1; k < size; ++k) {
        if (data[k] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[k]);
        }
    }
    if (size > 1) args.push_back(arg);

    // The window's command line is the one the parser gives the window, and
    // starts with one of Qt's options, which take one dash.
    const bool window = pidbatch::IsWindowCommandLine(args);
    pidbatch::CommandLine command;
    try {
        command = pidbatch::ParseCommandLine(args, kSeparators[data[0] & 3]);
    } catch (const pidbatch::EUsageError&) {
        Check(!window);
        return 0;
    }
    Check(window == (command.mode == pidbatch::Mode::Window));
    switch (command.mode) {
        case pidbatch::Mode::Window:
            Check(args.empty() || (args[0].starts_with('-') && !args[0].starts_with("--")));
            break;
        case pidbatch::Mode::Help:
            Check(Has(args, "--help") || Has(args, "-h"));
            break;
        case pidbatch::Mode::Version:
            Check(Has(args, "--version"));
            break;
        case pidbatch::Mode::Batch: {
            const pidbatch::BatchOptions& o = command.batch;
            Check(Has(args, "--batch"));
            for (const pidbatch::LineSetting& s : o.settings) {
                Check(s.where.line < pidbatch::MaxBoxLines());
                Check(s.text.find_first_of("\r\n") == std::string::npos);
            }
            if (o.csvFile) Check(!o.csvFile->empty());
            if (o.csvFile == "-") Check(o.metrics == pidbatch::MetricsFormat::None);
            if (o.image) {
                Check(o.image->width >= 1 && o.image->width <= pidbatch::kMaxImageSide);
                Check(o.image->height >= 1 && o.image->height <= pidbatch::kMaxImageSide);
                Check(!o.csvFile || *o.csvFile != o.image->file);
            }
            if (o.sweep) {
                Check(!o.csvFile && !o.image && o.metrics == pidbatch::MetricsFormat::None);
                Check(!o.sweep->lines.empty());
                for (const pidbatch::SweptLine& line : o.sweep->lines) {
                    Check(line.values.Count() >= 1 && line.values.Count() <= pidbatch::kMaxSweepValues);
                    Check(line.where.line < pidbatch::MaxBoxLines());
                }
                Check(o.sweep->Runs() <= pidbatch::kMaxSweepRuns);
                const pidbatch::Shard& shard = o.sweep->shard;
                Check(shard.part >= 1 && shard.part <= shard.parts);
                Check(o.sweep->FirstRow() <= o.sweep->EndRow() && o.sweep->EndRow() <= o.sweep->Runs());
            }
            if (o.sweep && o.sweep->figures == pidbatch::SweepFigures::StabilityOnly) Check(!o.sweep->level);
            if (o.stability != pidbatch::MetricsFormat::None) {
                Check(!o.sweep && o.csvFile != "-");
                if (o.stability == pidbatch::MetricsFormat::Json) Check(o.metrics == pidbatch::MetricsFormat::None);
            }
            if (o.stabilityMap) {
                const pidbatch::StabilityMapRequest& map = *o.stabilityMap;
                Check(o.image && !o.image->legend && !o.csvFile && !o.sweep);
                Check(map.box != pidbatch::Box::Memo5 && map.x.line < 4 && map.y.line < 4 && map.x.line != map.y.line);
                for (const pidbatch::MapAxisRequest* axis : {&map.x, &map.y})
                    if (axis->range)
                        Check(axis->range->low < axis->range->high && std::isfinite(axis->range->low) &&
                              std::isfinite(axis->range->high));
            }
            if (!o.mergeParts.empty()) Check(o.sweep && o.sweep->shard.parts == 1);
            if (o.jobs) Check(*o.jobs >= 1 && *o.jobs <= pidbatch::kMaxJobs);
            break;
        }
    }
    return 0;
}
