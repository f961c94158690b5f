// An image control with a retained drawing surface, like the VCL's TImage: an image buffer that the
// program draws on and the widget shows, so what was drawn stays until it is drawn over.
#pragma once

#include <QImage>
#include <QRgb>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    // The drawing surface. On first use it is created at the control's size, white; until then the
    // control has no picture and shows its parent's background.
    QImage& Canvas();
    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }

    // Drawing in the surface's coordinates, clipped to it.
    // Rectangle(x1, y1, x2, y2): filled with `brush`, outlined with `pen` on its border pixels
    // x1 ... x2 - 1 and y1 ... y2 - 1, like the VCL canvas's Rectangle.
    void Rectangle(int x1, int y1, int x2, int y2, QRgb pen, QRgb brush);
    void FillRect(int x, int y, int w, int h, QRgb color);
    void SetPixel(int x, int y, QRgb color);
    // The surface's pixel, or 0 outside it or without a picture.
    QRgb Pixel(int x, int y) const;

signals:
    // Any mouse button pressed over the control, in the control's pixel coordinates. A double click
    // arrives as a second press.
    void MouseDown(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
