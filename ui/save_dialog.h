// The save dialog of the window's exports (the chart's image and points, the
// stability map's image): one folder for all of them, kept while the program
// runs. The GUI thread's alone.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>

namespace pidui {

class SaveDialog {
public:
    // Starts in the current directory.
    SaveDialog();

    // A file name chosen in a modal save dialog over window, starting in (and
    // then keeping) the folder of the last one with name offered, ending in
    // the suffix of one of the filters ("PNG image (*.png)"): a name with
    // another gets the chosen type's, so that the file is what its name says.
    // None when cancelled.
    std::optional<QString> Ask(QWidget* window, const QString& title, const QString& name, const QStringList& filters);

private:
    QString folder_;
};

// The filters of an image: PNG, then BMP.
QStringList ImageFilters();

// The name as the file system takes it.
std::string FileName(const QString& name);

// Writes image as a BMP file when name ends in .bmp (in the colour depth of
// window's screen, as the chart's), otherwise as PNG, by the rules of every
// window export (pidstorage::kWindowExport). Throws pidstorage::EFileError or
// pidtext::EOutOfResources.
void SaveImageFile(const QString& name, const QImage& image, const QWidget* window);

}  // namespace pidui
