#include "bitmap_encoder.h"

#include <pidtext/resource_errors.h>

#include <QColor>
#include <QSet>

#include <algorithm>
#include <cstdint>

namespace pidplot {
namespace {

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char((v >> shift) & 0xFF));
}

// Used when an image has more colours than the table can hold.
QList<QRgb> FixedPalette(int bitsPerPixel) {
    QList<QRgb> table;
    if (bitsPerPixel == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bitsPerPixel == 4) {
        // The sixteen colours of the classic 4-bit palette.
        for (int i = 0; i < 16; ++i) {
            const int level = (i & 8) ? 255 : 128;
            table.push_back(qRgb((i & 4) ? level : 0, (i & 2) ? level : 0, (i & 1) ? level : 0));
        }
        table[8] = qRgb(192, 192, 192);
        return table;
    }
    for (int i = 0; i < 256; ++i)  // 3-3-2 bits of red, green, blue
        table.push_back(qRgb((i >> 5) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
    return table;
}

QImage ToIndexed(const QImage& rgb, int bitsPerPixel) {
    QSet<QRgb> seen;
    QList<QRgb> table;
    const int capacity = 1 << bitsPerPixel;
    for (int y = 0; y < rgb.height() && table.size() <= capacity; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width() && table.size() <= capacity; ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            if (!seen.contains(c)) {
                seen.insert(c);
                table.push_back(c);
            }
        }
    }
    if (table.size() > capacity) table = FixedPalette(bitsPerPixel);
    return rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

int BitmapBitsForDepth(int screenDepth) {
    if (screenDepth > 24) return 32;
    if (screenDepth > 16) return 24;
    if (screenDepth > 8) return 16;
    if (screenDepth > 4) return 8;
    if (screenDepth > 1) return 4;
    return 1;
}

std::string EncodeBitmap(const QImage& image, int bitsPerPixel) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() && !image.isNull()) throw pidtext::EOutOfResources();
    const QImage indexed = bitsPerPixel <= 8 ? ToIndexed(rgb, bitsPerPixel) : QImage();
    if (bitsPerPixel <= 8 && indexed.isNull() && !rgb.isNull()) throw pidtext::EOutOfResources();

    const int width = rgb.width();
    const int height = rgb.height();
    const std::uint32_t rowBytes = ((std::uint32_t(width) * bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t colours = bitsPerPixel <= 8 ? std::uint32_t(indexed.colorCount()) : 0;
    const std::uint32_t pixelOffset = 14 + 40 + colours * 4;
    const std::uint32_t fileSize = pixelOffset + rowBytes * std::uint32_t(height);
    // Metres per inch: 39.3701; the resolution is the image's own.
    const std::uint32_t xPerMetre = std::uint32_t(rgb.dotsPerMeterX());
    const std::uint32_t yPerMetre = std::uint32_t(rgb.dotsPerMeterY());

    std::string out;
    out.reserve(fileSize);
    out += "BM";
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));  // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, std::uint16_t(bitsPerPixel));
    Put32(out, 0);  // uncompressed
    Put32(out, rowBytes * std::uint32_t(height));
    Put32(out, xPerMetre);
    Put32(out, yPerMetre);
    Put32(out, colours);
    Put32(out, 0);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const QRgb c = indexed.color(int(i));
        out.push_back(char(qBlue(c)));
        out.push_back(char(qGreen(c)));
        out.push_back(char(qRed(c)));
        out.push_back(0);
    }

    std::string row(rowBytes, '\0');
    for (int y = height - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), '\0');
        if (bitsPerPixel <= 8) {
            const uchar* line = indexed.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                const int bit = x * bitsPerPixel;
                row[bit / 8] = char(uchar(row[bit / 8]) | (line[x] << (8 - bitsPerPixel - bit % 8)));
            }
        } else {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb c = line[x];
                if (bitsPerPixel == 16) {
                    const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                    row[2 * x] = char(v & 0xFF);
                    row[2 * x + 1] = char(v >> 8);
                } else {
                    const int bytes = bitsPerPixel / 8;
                    row[bytes * x] = char(qBlue(c));
                    row[bytes * x + 1] = char(qGreen(c));
                    row[bytes * x + 2] = char(qRed(c));
                }
            }
        }
        out += row;
    }
    return out;
}

}  // namespace pidplot
