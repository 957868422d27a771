// The contents of a file handed over a piece at a time, so that a large file
// (a long run's table) is written without first being built in memory whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace pidstorage {

// Receives the pieces of a file's contents in order.
using PieceWriter = std::function<void(std::string_view piece)>;

class FileContents {
public:
    virtual ~FileContents() = default;
    // Hands the whole contents to write, piece by piece, in order. A save may
    // ask twice (the first time only to measure them), so every call must
    // give the same bytes.
    virtual void WriteTo(const PieceWriter& write) const = 0;
};

// Contents already whole in memory: one piece. bytes must outlive it.
class BytesContents final : public FileContents {
public:
    explicit BytesContents(std::string_view bytes) : bytes_(bytes) {}
    void WriteTo(const PieceWriter& write) const override { write(bytes_); }

private:
    std::string_view bytes_;
};

// The number of bytes the contents hand over.
std::size_t ContentsSize(const FileContents& contents);

// Writes the contents to standard output as they come, waiting while a pipe
// is full; throws a "Stream write error" on standard output with the
// system's reason (a full disk, a closed descriptor, a reader gone) when a
// piece does not all get written.
void WriteToStandardOutput(const FileContents& contents);

}  // namespace pidstorage
