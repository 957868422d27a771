// Uncompressed Windows BMP files: encoding an image and writing the file so
// that a failure never leaves a broken file behind.
#pragma once

#include <QImage>

#include <stdexcept>
#include <string>
#include <string_view>

// "Cannot create file "<full path>". <system text>"
class EFCreateError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Stream write error"
class EWriteError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Out of system resources": the bitmap could not be made.
class EOutOfResources final : public std::runtime_error {
public:
    EOutOfResources() : std::runtime_error("Out of system resources") {}
};

// The bits per pixel of a bitmap for a screen of this colour depth:
// 32, 24, 16 (5-5-5), 8, 4 or 1.
int BitmapBitsForDepth(int screenDepth);

// The whole file: 14-byte file header, 40-byte information header, a colour
// table when bitsPerPixel <= 8, rows bottom-up padded to 4 bytes. image is
// converted as needed; at 8 bits or less its own colours form the table when
// they fit, otherwise a fixed palette and the nearest colour are used.
std::string EncodeBitmap(const QImage& image, int bitsPerPixel);

// fileName relative to the current directory (or absolute) as a full path.
std::string AbsoluteFilePath(const std::string& fileName);

// The system's text for errno value, without trailing blanks or full stops.
std::string SystemErrorText(int error);

// Replaces fileName with bytes, atomically: a temporary file in the same
// directory is written, flushed to disk and renamed over it. A file the user
// may not write is left as it is. Throws EFCreateError or EWriteError.
void WriteFileReplacing(const std::string& fileName, std::string_view bytes);
