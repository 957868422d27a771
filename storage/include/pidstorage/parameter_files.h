// The three value boxes' texts in "memo1.txt", "memo3.txt" and "memo5.txt" of
// the current directory.
#pragma once

#include <pidstorage/file_error.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pidstorage {

// The most a value box takes, in bytes of its text after line-break
// normalisation: thousands of parameter lines, and small enough that a full box
// (even one single wrapped line) loads into the window in a fraction of a second.
inline constexpr std::size_t kMemoCapacity = 256 * 1024;

// Whether a box's text, saved as its file, loads back into a box: the one
// test that loading, saving and the boxes themselves all apply, so that no
// text a box holds is ever written where the next start would refuse it.
bool FitsMemoCapacity(std::string_view text);

// A value box as the parameter files see it: its whole text as bytes, lines
// separated by CR LF.
class MemoText {
public:
    virtual ~MemoText() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// The parameter files that were there when the boxes were loaded but did not
// reach them: the one that failed to load (unless it was missing) and those
// after it. A save would replace them unseen, so the first save keeps each
// one's bytes beside it first, under a name no file had: the name with "~"
// appended, or, where a copy is kept already, the next of the numbered ones
// "<name>.~2~", "<name>.~3~", ... (as GNU's numbered backups are named), so
// that no copy ever replaces an older one.
class UnloadedFiles {
public:
    // Their names, in loading order, as found at loading.
    const std::vector<std::string>& Names() const { return names_; }
    // Where each one's bytes will be kept, as things stood at loading.
    const std::vector<std::string>& KeptNames() const { return keptNames_; }

    // Keeps each file not kept yet (once); throws EFileError for the first
    // that cannot be kept, saying that the parameters were not saved, and
    // leaves it and the later ones for the next call.
    void Keep();

private:
    friend void LoadParameterFiles(MemoText&, MemoText&, MemoText&, UnloadedFiles*);
    std::vector<std::string> names_;
    std::vector<std::string> keptNames_;
    std::size_t kept_ = 0;  // names_[0, kept_) are kept
};

// Loads memo1.txt, memo3.txt, memo5.txt in that order; the first failure
// throws and leaves the later boxes untouched: a file that cannot be read, is
// locked, holds more than a box takes, or is no regular file (a FIFO or
// device, which is never opened). Before it throws, unloaded (when given)
// learns which files did not reach their boxes.
void LoadParameterFiles(MemoText& memo1, MemoText& memo3, MemoText& memo5, UnloadedFiles* unloaded = nullptr);

// Saves the three boxes in the same order; the first failure throws and the
// later files keep their old contents. A text that would not load back is
// refused ("Text exceeds memo capacity") before any file is written; then the
// files of unloaded (when given) are kept, and a file that cannot be kept
// stops the save before any file is written. Each file is replaced as
// SaveFileAtomically does (rewritten in place in a folder that takes no new
// file), and its owner may read and write it afterwards, whatever its mode
// was, so that it loads at the next start.
void SaveParameterFiles(const MemoText& memo1, const MemoText& memo3, const MemoText& memo5,
                        UnloadedFiles* unloaded = nullptr);

}  // namespace pidstorage
