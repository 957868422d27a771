#include <pidbatch/sweep_merge.h>

#include <pidanalysis/metrics.h>
#include <pidbatch/sweep.h>
#include <pidstorage/file_error.h>
#include <pidstorage/file_reader.h>
#include <pidtext/messages.h>

#include <cstring>
#include <optional>
#include <vector>

namespace pidbatch {
namespace {

using pidtext::Message;

constexpr std::size_t kReadPiece = 1 << 20;

// Part k of n, its lines one at a time, each with its line end.
class PartLines {
public:
    PartLines(const std::string& name, std::size_t k, std::size_t n)
        : number_(std::to_string(k)), count_(std::to_string(n)), file_(Open(name)), buffer_(kReadPiece) {}

    // The next whole line, valid until the next call; nothing at the end.
    std::optional<std::string_view> Next() {
        for (std::size_t searched = start_;;) {
            if (const void* end = std::memchr(buffer_.data() + searched, '\n', filled_ - searched)) {
                const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data());
                const std::string_view line(buffer_.data() + start_, at + 1 - start_);
                start_ = at + 1;
                return line;
            }
            if (atEnd_) return std::nullopt;
            searched = Refill();
        }
    }

    // The bytes without a line end left after the last whole line.
    std::string_view Rest() const { return {buffer_.data() + start_, filled_ - start_}; }

    // What a message says of the part: its number, the number of parts and
    // its file.
    const std::string& Number() const { return number_; }
    const std::string& Count() const { return count_; }
    const std::string& Path() const { return file_.Path(); }
    bool IsRegularFile() const { return file_.IsRegularFile(); }

private:
    EPartError NotRead(const pidstorage::EFileError& e) const {
        return EPartError(Message(pidtext::kPartNotRead, {number_, count_, e.what()}));
    }

    pidstorage::FileReader Open(const std::string& name) const {
        try {
            return pidstorage::FileReader(name);
        } catch (const pidstorage::EFileError& e) {
            throw NotRead(e);
        }
    }

    // Reads on after what the buffer holds, keeping the line begun; returns
    // where the search for its end goes on.
    std::size_t Refill() {
        const std::size_t kept = filled_ - start_;
        std::memmove(buffer_.data(), buffer_.data() + start_, kept);
        start_ = 0;
        filled_ = kept;
        if (filled_ == buffer_.size()) buffer_.resize(2 * buffer_.size());  // a line longer than the buffer
        try {
            const std::size_t got = file_.Read(buffer_.data() + filled_, buffer_.size() - filled_);
            atEnd_ = got == 0;
            filled_ += got;
        } catch (const pidstorage::EFileError& e) {
            throw NotRead(e);
        }
        return kept;
    }

    std::string number_, count_;
    pidstorage::FileReader file_;
    std::vector<char> buffer_;
    std::size_t start_ = 0, filled_ = 0;
    bool atEnd_ = false;
};

// "memo3:0=0.5; memo3:3=0.1" (a value may hold a comma).
std::string Described(const SweepRequest& sweep, const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i > 0 ? "; " : "") + LineName(sweep.lines[i].where) + '=' + values[i];
    return text;
}

// A completed run's row ends in its empty error field.
bool HoldsError(std::string_view row) { return row.size() < 2 || row[row.size() - 2] != ','; }

// One reading of every part; deliver is null while only checking.
std::size_t ReadParts(const SweepRequest& sweep, std::span<const std::string> parts,
                      const std::function<void(std::string_view)>* deliver) {
    const std::string header = SweepHeaderOf(sweep);
    SweepRequest shard = sweep;
    std::size_t stopped = 0;
    for (std::size_t k = 1; k <= parts.size(); ++k) {
        shard.shard = {k, parts.size()};
        PartLines lines(parts[k - 1], k, parts.size());
        const auto fault = [&lines](const char* pattern, std::string_view detail = {}, std::string_view more = {}) {
            return EPartError(Message(pattern, {lines.Number(), lines.Count(), lines.Path(), detail, more}));
        };
        if (!lines.IsRegularFile()) throw fault(pidtext::kPartNotAFile);
        const std::optional<std::string_view> first = lines.Next();
        const std::size_t rows = shard.EndRow() - shard.FirstRow();
        if (!first && lines.Rest().empty()) throw fault(pidtext::kPartEmpty);
        // Cut off before its header's end, as a task stopped at its start leaves it.
        if (!first && header.starts_with(lines.Rest())) throw fault(pidtext::kPartShort, "0", std::to_string(rows));
        if (first != header) throw fault(pidtext::kPartOtherHeader);
        if (deliver && k == 1) (*deliver)(*first);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::optional<std::string_view> row = lines.Next();
            if (!row) throw fault(pidtext::kPartShort, std::to_string(r), std::to_string(rows));
            const std::vector<std::string> values = shard.ValueTexts(shard.FirstRow() + r);
            if (!row->starts_with(pidanalysis::SweepValueFields(values) + ','))
                throw fault(pidtext::kPartOtherRow, std::to_string(r + 2), Described(sweep, values));
            stopped += HoldsError(*row);
            if (deliver) (*deliver)(*row);
        }
        if (lines.Next() || !lines.Rest().empty()) throw fault(pidtext::kPartLong, std::to_string(rows));
    }
    return stopped;
}

}  // namespace

std::size_t MergeParts(const SweepRequest& sweep, std::span<const std::string> parts,
                       const std::function<void(std::string_view)>& deliver) {
    // Nothing goes out before every part is known whole: a merged grid on
    // standard output is the whole grid or nothing.
    ReadParts(sweep, parts, nullptr);
    return ReadParts(sweep, parts, &deliver);
}

}  // namespace pidbatch
