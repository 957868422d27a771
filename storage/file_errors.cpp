#include "file_errors.h"

#include "system_error_text.h"

#include <pidtext/messages.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

EFileError FileError(const char* pattern, const std::string& name, const std::string& reason) {
    return EFileError(pidtext::Message(pattern, {PathInCurrentDirectory(name), reason}));
}

EFileError FileError(const char* pattern, const std::string& name, int errnum) {
    return FileError(pattern, name, SystemErrorText(errnum));
}

}  // namespace

EFileError CannotOpenFileError(const std::string& name, int errnum) {
    return FileError(pidtext::kCannotOpenFile, name, errnum);
}

EFileError CannotCreateFileError(const std::string& name, int errnum) {
    return FileError(pidtext::kCannotCreateFile, name, errnum);
}

EFileError StreamWriteError(const std::string& name, int errnum) {
    return FileError(pidtext::kStreamWriteError, name, errnum);
}

EFileError StandardOutputWriteError(int errnum) {
    return EFileError(pidtext::Message(pidtext::kStandardOutputWriteError, {SystemErrorText(errnum)}));
}

EFileError CannotReplaceAtomicallyError(const std::string& name, int errnum) {
    return FileError(pidtext::kCannotReplaceAtomically, name, errnum);
}

EFileError LockedFileOpenError(const std::string& name) {
    return FileError(pidtext::kCannotOpenFile, name, pidtext::kLockedByAnotherProgram);
}

EFileError LockedFileCreateError(const std::string& name) {
    return FileError(pidtext::kCannotCreateFile, name, pidtext::kLockedByAnotherProgram);
}

EFileError NotRegularFileError(const std::string& name, mode_t type) {
    const char* reason = S_ISFIFO(type)   ? pidtext::kIsAFifo
                         : S_ISSOCK(type) ? pidtext::kIsASocket
                                          : pidtext::kIsADevice;
    return FileError(pidtext::kCannotOpenFile, name, reason);
}

EFileError CapacityError() { return EFileError(pidtext::kTextExceedsCapacity); }

EFileError CapacityError(const std::string& name) {
    return EFileError(pidtext::Message(pidtext::kFileExceedsCapacity,
                                       {PathInCurrentDirectory(name), std::to_string(kMemoCapacity / 1024)}));
}

std::string PathInCurrentDirectory(const std::string& name) {
    if (name.starts_with('/')) return name;
    std::string directory(256, '\0');
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE) return name;
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + name;
}

}  // namespace pidstorage
