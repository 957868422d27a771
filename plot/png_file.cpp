#include <pidplot/png_file.h>

#include <pidstorage/atomic_file.h>
#include <pidtext/resource_errors.h>

#include <QBuffer>
#include <QByteArray>

#include <string_view>

namespace pidplot {

void SavePngFile(const std::string& fileName, const QImage& image, pidstorage::SaveRules rules) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw pidtext::EOutOfResources();
    pidstorage::SaveFileAtomically(fileName,
                                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), rules);
}

}  // namespace pidplot
