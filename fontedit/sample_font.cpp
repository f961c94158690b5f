/*
 * Draws each character with Qt into a small off-screen cell, then reads the pixels back as row
 * masks. Encode turns the finished font into the bytes that Load reads.
 */
#include "sample_font.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <fstream>

namespace fontedit {

FontFile MakeSampleFont() {
    FontFile font;
    font.height = kSampleHeight;

    QFont face(QStringLiteral("DejaVu Sans"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(12);
    face.setStyleStrategy(QFont::NoAntialias);
    face.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics metrics(face);

    for (int g = 0; g < kGlyphCount; ++g) {
        const QChar ch(static_cast<char16_t>(33 + g));
        QImage cell(kMaxColumns, kSampleHeight, QImage::Format_RGB32);
        cell.fill(Qt::white);
        {
            QPainter painter(&cell);
            painter.setFont(face);
            painter.setPen(Qt::black);
            // drawText takes the baseline as y; raising it by one row leaves one more row for
            // descenders.
            painter.drawText(0, metrics.ascent() - 1, QString(ch));
        }
        int used = 0;  // columns up to the rightmost inked one
        for (int r = 0; r < kSampleHeight; ++r) {
            std::uint16_t mask = 0;
            for (int c = 0; c < kMaxColumns; ++c) {
                // Ink in columns 0 and 3 gives 0x8000 | 0x1000 = 0x9000 and used = 4.
                if (qGray(cell.pixel(c, r)) < 128) {
                    mask |= ColumnMask(c);
                    used = std::max(used, c + 1);
                }
            }
            font.rows[g][r] = mask;
        }
        const int advance = metrics.horizontalAdvance(ch);
        // Ink may reach past the advance: advance 4 with used 6 gives width 6.
        font.widths[g] = static_cast<std::uint8_t>(std::clamp(std::max(advance, used), 1, kMaxColumns));
    }
    return font;
}

bool WriteSampleFont(const std::string& path) {
    const std::string bytes = Encode(MakeSampleFont());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write failure still turns the result false.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace fontedit
