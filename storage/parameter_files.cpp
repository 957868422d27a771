#include <pidstorage/parameter_files.h>

#include <pidstorage/atomic_file.h>
#include <pidstorage/parameter_file_names.h>
#include "file_errors.h"
#include "file_reading.h"
#include "kept_copy.h"
#include <pidtext/error_text.h>
#include <pidtext/line_breaks.h>
#include <pidtext/messages.h>

#include <sys/stat.h>

#include <array>
#include <utility>

namespace pidstorage {

namespace {

void LoadParameterFile(const std::string& name, MemoText& memo) {
    // The normalised text is never shorter than the bytes it came from, so
    // reading one byte past the capacity is enough to know it will not fit.
    const std::string bytes = ReadBytesBeforeNul(name, kMemoCapacity);
    if (!FitsMemoCapacity(bytes)) throw CapacityError(name);
    memo.SetText(pidtext::NormaliseLineBreaks(bytes));
}

}  // namespace

bool FitsMemoCapacity(std::string_view text) {
    // Loading keeps the text before the first NUL and turns every break into
    // CR LF; the box must take what is left.
    return pidtext::NormalisedLength(text.substr(0, text.find('\0'))) <= kMemoCapacity;
}

void UnloadedFiles::Keep() {
    for (; kept_ < names_.size(); ++kept_) {
        try {
            KeepCopy(names_[kept_]);
        } catch (const EFileError& error) {
            throw EFileError(pidtext::WithFinalFullStop(error.what()) + '\n' +
                             pidtext::Message(pidtext::kNotSavedUntilKept, {names_[kept_]}));
        }
    }
}

void LoadParameterFiles(MemoText& memo1, MemoText& memo3, MemoText& memo5, UnloadedFiles* unloaded) {
    const std::array<std::pair<const char*, MemoText*>, 3> files = {{{ParameterFileName(Box::Memo1), &memo1},
                                                                     {ParameterFileName(Box::Memo3), &memo3},
                                                                     {ParameterFileName(Box::Memo5), &memo5}}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            LoadParameterFile(files[i].first, *files[i].second);
        } catch (...) {
            if (unloaded != nullptr) {
                // A missing file, a directory or a pipe holds nothing to keep.
                for (std::size_t j = i; j < files.size(); ++j) {
                    struct stat status {};
                    if (::stat(files[j].first, &status) == 0 && S_ISREG(status.st_mode)) {
                        unloaded->names_.emplace_back(files[j].first);
                        unloaded->keptNames_.push_back(NextKeptCopyName(files[j].first));
                    }
                }
            }
            throw;
        }
    }
}

void SaveParameterFiles(const MemoText& memo1, const MemoText& memo3, const MemoText& memo5, UnloadedFiles* unloaded) {
    const std::string texts[] = {memo1.Text(), memo3.Text(), memo5.Text()};
    // All three are checked before the first is written, so a refused text
    // never leaves the files of one run mixed with those of another.
    for (const std::string& text : texts)
        if (!FitsMemoCapacity(text)) throw CapacityError();
    if (unloaded != nullptr) unloaded->Keep();
    SaveFileAtomically(ParameterFileName(Box::Memo1), texts[0], kParameterFile);
    SaveFileAtomically(ParameterFileName(Box::Memo3), texts[1], kParameterFile);
    SaveFileAtomically(ParameterFileName(Box::Memo5), texts[2], kParameterFile);
}

}  // namespace pidstorage
