// The lossless box text beside Qt's own UTF-8 conversion of the same bytes
// (which replaces invalid bytes and so cannot give a file back unchanged), and
// what putting a full box into a value box costs beside the conversion alone.
// Run them in one invocation and compare their bytes per second.
#include "lossless_text.h"
#include "memo_adapters.h"

#include <pidstorage/parameter_files.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A full box of parameter lines, as large as a box may be.
std::string FullBox() {
    std::string text;
    while (text.size() + 20 <= pidstorage::kMemoCapacity) text += "0.05\r\n\xD0\x9F\xD0\x98\xD0\x94 12,5\r\n";
    return text;
}

const std::string& Bytes() {
    static const std::string bytes = FullBox();
    return bytes;
}

void BM_DecodeLossless(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(pidui::DecodeLossless(Bytes()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}

void BM_QtFromUtf8(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(QString::fromUtf8(Bytes().data(), qsizetype(Bytes().size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}

void BM_EncodeLossless(benchmark::State& state) {
    const QString text = pidui::DecodeLossless(Bytes());
    for (auto _ : state) benchmark::DoNotOptimize(pidui::EncodeLossless(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}

void BM_QtToUtf8(benchmark::State& state) {
    const QString text = QString::fromUtf8(Bytes().data(), qsizetype(Bytes().size()));
    for (auto _ : state) benchmark::DoNotOptimize(text.toUtf8());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}

// The whole load of one full box shown at its size in the window: conversion,
// the text document taking it and the wrapped layout. Argument 0: many short
// lines; 1: one line as long as a box may hold, the hardest case to wrap.
void BM_SetTextIntoBox(benchmark::State& state) {
    const std::string bytes = state.range(0) == 0 ? Bytes() : std::string(pidstorage::kMemoCapacity, '7');
    QPlainTextEdit memo;
    memo.setWordWrapMode(QTextOption::WrapAnywhere);
    memo.resize(92, 140);
    memo.show();
    pidui::MemoFileText text(memo);
    for (auto _ : state) {
        text.SetText(bytes);
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_DecodeLossless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFromUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLossless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTextIntoBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
