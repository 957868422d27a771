#include <pidstorage/file_contents.h>

#include "file_errors.h"
#include "file_writing.h"

#include <unistd.h>

namespace pidstorage {

std::size_t ContentsSize(const FileContents& contents) {
    std::size_t size = 0;
    contents.WriteTo([&size](std::string_view piece) { size += piece.size(); });
    return size;
}

void WriteToStandardOutput(const FileContents& contents) {
    // Standard output is shared with whoever started us, so its flags are
    // not ours to change: a full pipe is waited for, never an error.
    contents.WriteTo([](std::string_view piece) {
        if (const int errnum = WriteAll(STDOUT_FILENO, piece, true)) throw StandardOutputWriteError(errnum);
    });
}

}  // namespace pidstorage
