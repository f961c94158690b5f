#include "timage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

QImage& TImage::Canvas() {
    if (picture_.isNull()) {
        picture_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
        picture_.fill(qRgb(255, 255, 255));
    }
    return picture_;
}

void TImage::FillRect(int x, int y, int w, int h, QRgb color) {
    QImage& image = Canvas();
    int x0 = std::max(x, 0);
    int y0 = std::max(y, 0);
    int x1 = std::min(x + w, image.width());
    int y1 = std::min(y + h, image.height());
    for (int py = y0; py < y1; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        std::fill(line + x0, line + std::max(x0, x1), color);
    }
    update();
}

void TImage::Rectangle(int x1, int y1, int x2, int y2, QRgb pen, QRgb brush) {
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    FillRect(x1, y1, x2 - x1, y2 - y1, brush);
    FillRect(x1, y1, x2 - x1, 1, pen);       // top
    FillRect(x1, y2 - 1, x2 - x1, 1, pen);   // bottom
    FillRect(x1, y1, 1, y2 - y1, pen);       // left
    FillRect(x2 - 1, y1, 1, y2 - y1, pen);   // right
}

void TImage::SetPixel(int x, int y, QRgb color) {
    QImage& image = Canvas();
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
        update(x, y, 1, 1);
    }
}

QRgb TImage::Pixel(int x, int y) const {
    if (picture_.isNull() || x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height()) {
        return 0;
    }
    return picture_.pixel(x, y);
}

void TImage::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        return;  // no picture yet: the parent's background shows
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, picture_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    QPointF p = event->position();
    emit MouseDown(event->button(), static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    event->accept();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}
