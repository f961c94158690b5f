/*
 * Paints the canvas pixels in place and turns mouse presses into whole-pixel MouseDown signals; it
 * never changes the canvas itself.
 */
#include "timage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

TImage::TImage(const fontedit::Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {}

QImage TImage::Picture() const {
    if (!canvas_.drawn()) {
        return {};
    }
    // The model's pixels are 0xFFRRGGBB words, which is Qt's RGB32 layout.
    return QImage(reinterpret_cast<const uchar*>(canvas_.pixels.data()), canvas_.width, canvas_.height,
                  QImage::Format_RGB32);
}

void TImage::paintEvent(QPaintEvent* event) {
    const QImage picture = Picture();
    if (picture.isNull()) {
        return;  // not drawn yet: the parent's background shows
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, picture);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Rounding down keeps -0.5 outside at -1, where a plain cast would give 0.
    emit MouseDown(event->button(), static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    event->accept();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}
