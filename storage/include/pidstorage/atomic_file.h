// Replacing a file so that no failure can cost its old contents: the
// parameter files, the window's exports and the command line's outputs all
// use it, each with its rules.
#pragma once

#include <pidstorage/file_contents.h>
#include <pidstorage/file_error.h>

#include <string>
#include <string_view>

namespace pidstorage {

// What a save does where a new file cannot be renamed over the old one, and
// with the new file's mode.
struct SaveRules {
    // A file we may write, in a directory we may not add to: rewrite it in
    // place, its new size claimed on the disk before a byte changes (a kill
    // meanwhile can leave it torn); or refuse, leaving it whole.
    bool rewriteInPlace = false;
    // A FIFO in the file's place: wait for a reader and for it to take the
    // bytes; or fail at once rather than hold the caller up.
    bool waitForReader = false;
    // The file is read back by its owner: whatever mode it had, the owner may
    // read and write it after the save.
    bool ownerReadsBack = false;
};

// The window's parameter files: saved where they can be, never hanging, and
// loadable at the next start.
inline constexpr SaveRules kParameterFile{.rewriteInPlace = true, .waitForReader = false, .ownerReadsBack = true};
// What the window exports (points, images, tmp.bmp): whole and new, or the
// old file untouched, as a script's output; a FIFO without a reader fails
// at once, as the window may not hang.
inline constexpr SaveRules kWindowExport{.rewriteInPlace = false, .waitForReader = false};
// A script's output: whole and new, or the old file untouched; a pipe's
// reader may take its time, as any writer's would.
inline constexpr SaveRules kScriptOutput{.rewriteInPlace = false, .waitForReader = true};

// Replaces the contents of name (absolute, or relative to the current
// directory) with bytes: a new file beside it is written and flushed to disk,
// then renamed over it. Until that rename the old file stays whole; whatever
// fails, the new file is removed again. While it is written it has no name,
// so even a process killed meanwhile leaves nothing behind (where the file
// system or a missing /proc rule that out, it has a temporary name from the
// start, removed also when SIGINT, SIGTERM or SIGHUP ends the process). A
// symbolic link stays a link and its target is replaced; every component of
// name is followed so, and a link that another user planted in a shared
// folder (sticky, and writable by a group or everyone: /tmp) on the way is
// refused. The new file keeps the old one's owner and mode, or gets those of
// any newly created file. A file we may write in a directory we may not add
// to is handled as rules say. A FIFO, device or socket in the file's place is
// written through, never locked, unless another user planted it in a shared
// folder; a regular file another user planted there is not replaced either
// (it would keep its planter as owner).
//
// Throws EFileError: "Cannot create file" when the existing file may not be
// written (read-only, no access, locked, a directory, planted) or the new file
// cannot be made, "Cannot replace file ... atomically" when only an in-place
// rewrite could serve and rules forbid it, "Stream write error" when the
// bytes do not all reach the disk; each with the file and the reason.
void SaveFileAtomically(const std::string& name, std::string_view bytes, SaveRules rules);

// The same for contents handed over a piece at a time; the file rewritten in
// place asks for them twice, first to claim their size on the disk.
void SaveFileAtomically(const std::string& name, const FileContents& contents, SaveRules rules);

}  // namespace pidstorage
