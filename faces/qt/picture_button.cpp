// A picture button of the desktop window system.
#include "faces/qt/picture_button.h"

#include <QPainter>

namespace veltra {

PictureButton::PictureButton(const QPixmap& image, QWidget* parent)
    : QAbstractButton(parent), picture(image) {
    setFocusPolicy(Qt::NoFocus);
}

QSize PictureButton::sizeHint() const {
    // Without a picture the button asks for 28 by 33 pixels.
    return picture.isNull() ? QSize(28, 33) : picture.size();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture is scaled to the whole button, whatever size the layout gives it.
    painter.drawPixmap(rect(), picture);
    // Pressed is checked first, so a held button under the mouse shows the darker overlay, not the
    // lighter one.
    if (isDown()) {
        painter.fillRect(rect(), QColor(0, 0, 0, 60));
    } else if (hovered) {
        painter.fillRect(rect(), QColor(255, 255, 255, 45));
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered = true;
    update();
    // The flag is set and the repaint requested before the base class does its usual handling.
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace veltra
