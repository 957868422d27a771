#include "save_dialog.h"

#include <pidplot/bitmap_file.h>
#include <pidplot/png_file.h>
#include <pidstorage/atomic_file.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace pidui {
namespace {

// "png" of "PNG image (*.png)".
QString SuffixOf(const QString& filter) { return filter.section(QStringLiteral("(*."), 1).chopped(1); }

}  // namespace

SaveDialog::SaveDialog() : folder_(QDir::currentPath()) {}

std::optional<QString> SaveDialog::Ask(QWidget* window, const QString& title, const QString& name,
                                       const QStringList& filters) {
    QFileDialog dialog(window, title, folder_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(SuffixOf(filters.front()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QString chosen = dialog.selectedFiles().front();
    folder_ = QFileInfo(chosen).absolutePath();
    const bool known = std::any_of(filters.begin(), filters.end(), [&chosen](const QString& filter) {
        return chosen.endsWith(u'.' + SuffixOf(filter), Qt::CaseInsensitive);
    });
    if (!known) chosen += u'.' + SuffixOf(dialog.selectedNameFilter());
    return chosen;
}

QStringList ImageFilters() { return {QStringLiteral("PNG image (*.png)"), QStringLiteral("BMP image (*.bmp)")}; }

std::string FileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

void SaveImageFile(const QString& name, const QImage& image, const QWidget* window) {
    if (name.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        pidplot::SaveBitmapFile(FileName(name), image, window->screen(), pidstorage::kWindowExport);
    else
        pidplot::SavePngFile(FileName(name), image, pidstorage::kWindowExport);
}

}  // namespace pidui
