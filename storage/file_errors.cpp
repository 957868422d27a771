#include "file_errors.h"

#include "system_error_text.h"

#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

EFileError FileError(const char* what, const std::string& name, int errnum)
{
    return EFileError(std::string(what) + " \"" + PathInCurrentDirectory(name) + "\". " +
                      SystemErrorText(errnum));
}

}  // namespace

EFileError CannotOpenFileError(const std::string& name, int errnum)
{
    return FileError("Cannot open file", name, errnum);
}

EFileError CannotCreateFileError(const std::string& name, int errnum)
{
    return FileError("Cannot create file", name, errnum);
}

EFileError StreamWriteError()
{
    return EFileError("Stream write error");
}

EFileError CapacityError()
{
    return EFileError("Text exceeds memo capacity");
}

std::string PathInCurrentDirectory(const std::string& name)
{
    std::string directory(256, '\0');
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
        if (errno != ERANGE)
            return name;
        directory.resize(directory.size() * 2);
    }
    directory.resize(directory.find('\0'));
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory + name;
}

}  // namespace pidstorage
