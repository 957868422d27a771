#include <pidstorage/parameter_files.h>

#include <pidstorage/atomic_file.h>
#include "file_errors.h"
#include "file_reading.h"
#include "line_breaks.h"

namespace pidstorage {

namespace {

void LoadParameterFile(const std::string& name, TMemoText& memo)
{
    // The normalised text is never shorter than the bytes it came from, so
    // reading one byte past the capacity is enough to know it will not fit.
    std::string text = NormaliseLineBreaks(ReadBytesBeforeNul(name, kMemoCapacity));
    if (text.size() > kMemoCapacity)
        throw CapacityError();
    memo.SetText(text);
}

}  // namespace

void LoadParameterFiles(TMemoText& memo1, TMemoText& memo3, TMemoText& memo5)
{
    LoadParameterFile("memo1.txt", memo1);
    LoadParameterFile("memo3.txt", memo3);
    LoadParameterFile("memo5.txt", memo5);
}

void SaveParameterFiles(const TMemoText& memo1, const TMemoText& memo3, const TMemoText& memo5)
{
    SaveFileAtomically("memo1.txt", memo1.Text());
    SaveFileAtomically("memo3.txt", memo3.Text());
    SaveFileAtomically("memo5.txt", memo5.Text());
}

}  // namespace pidstorage
