// The three value boxes' texts in "memo1.txt", "memo3.txt" and "memo5.txt" of
// the current directory.
#pragma once

#include <pidstorage/file_error.h>

#include <cstddef>
#include <string>
#include <string_view>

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

// Loads memo1.txt, memo3.txt, memo5.txt in that order; the first failure
// throws and leaves the later boxes untouched.
void LoadParameterFiles(MemoText& memo1, MemoText& memo3, MemoText& memo5);

// Saves the three boxes in the same order; the first failure throws and the
// later files keep their old contents. A text that would not load back is
// refused ("Text exceeds memo capacity") before any file is written.
void SaveParameterFiles(const MemoText& memo1, const MemoText& memo3, const MemoText& memo5);

}  // namespace pidstorage
