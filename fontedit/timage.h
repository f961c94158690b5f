// An image control that shows a retained drawing surface of the editor model, like the VCL's
// TImage: what the model drew stays on screen until it draws again.
#pragma once

#include "editor.h"

#include <QImage>
#include <QWidget>

class TImage : public QWidget {
    Q_OBJECT

public:
    // Shows `canvas`, which must outlive the control; until it is drawn the parent's background
    // shows. Call update() after the model draws.
    TImage(const fontedit::Canvas& canvas, QWidget* parent);

    // The surface as an image (no copy), or a null image before it is drawn.
    QImage Picture() const;

signals:
    // Any mouse button pressed over the control, in the control's pixel coordinates. A double click
    // arrives as a second press.
    void MouseDown(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const fontedit::Canvas& canvas_;
};
