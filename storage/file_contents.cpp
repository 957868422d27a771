#include <pidstorage/file_contents.h>

#include "file_writing.h"

namespace pidstorage {

std::size_t ContentsSize(const FileContents& contents)
{
    std::size_t size = 0;
    contents.WriteTo([&size](std::string_view piece) { size += piece.size(); });
    return size;
}

void WriteContents(int fd, const FileContents& contents)
{
    contents.WriteTo([fd](std::string_view piece) { WriteAll(fd, piece); });
}

}  // namespace pidstorage
