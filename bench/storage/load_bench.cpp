// Loading a full box against a bare read() of the same file, side by side.
// Run: build/bench/storage/bench_storage
#include <pidstorage/parameter_files.h>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class NullMemo final : public pidstorage::MemoText {
public:
    std::string Text() const override { return {}; }
    void SetText(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
};

// A scratch directory holding the three files, current while it lives.
class ScratchFiles {
public:
    explicit ScratchFiles(const std::string& memo1) {
        std::string pattern = (fs::temp_directory_path() / "pidstorage-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        directory_ = pattern;
        fs::current_path(directory_);
        std::ofstream("memo1.txt", std::ios::binary) << memo1;
        std::ofstream("memo3.txt", std::ios::binary) << "1\r\n0,1\r\n0\r\n0,01";
        std::ofstream("memo5.txt", std::ios::binary) << "10\r\n100\r\n200\r\n300\r\n1\r\n1\r\n2\r\n3";
    }
    ~ScratchFiles() {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }

private:
    fs::path previous_ = fs::current_path();
    fs::path directory_;
};

// Lines like the boxes hold, up to the capacity.
std::string FullText(const std::string& lineBreak) {
    const std::string value = "0,123456789";
    const std::size_t lines = pidstorage::kMemoCapacity / (value.size() + 2);
    std::string text;
    text.reserve(lines * (value.size() + lineBreak.size()));
    for (std::size_t i = 0; i < lines; ++i) text += value + lineBreak;
    return text;
}

void ReadRaw(benchmark::State& state, const std::string& lineBreak) {
    const ScratchFiles files(FullText(lineBreak));
    const auto fileSize = static_cast<std::size_t>(fs::file_size("memo1.txt"));
    for (auto _ : state) {
        // A fresh buffer each time, as any load needs one.
        std::string bytes(fileSize, '\0');
        const int fd = ::open("memo1.txt", O_RDONLY);
        std::size_t size = 0;
        ssize_t got;
        while ((got = ::read(fd, bytes.data() + size, bytes.size() - size)) > 0) size += static_cast<std::size_t>(got);
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::DoNotOptimize(size);
    }
}

void Load(benchmark::State& state, const std::string& lineBreak) {
    const ScratchFiles files(FullText(lineBreak));
    NullMemo memo1, memo3, memo5;
    for (auto _ : state) pidstorage::LoadParameterFiles(memo1, memo3, memo5);
}

BENCHMARK_CAPTURE(ReadRaw, CrLf, std::string("\r\n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, CrLf, std::string("\r\n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRaw, Lf, std::string("\n"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, Lf, std::string("\n"))->Unit(benchmark::kMillisecond);

}  // namespace
