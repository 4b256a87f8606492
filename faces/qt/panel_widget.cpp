// A panel of the desktop window system.
#include "faces/qt/panel_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include "faces/qt/window_widget.h"

namespace veltra {

PanelWidget::PanelWidget(QWidget* parent) : QWidget(parent) {}

void PanelWidget::SetColour(const QColor& value) {
    colour = value;
    update();
}

void PanelWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // A valid colour wins over the background picture, and only the rectangle that needs
    // repainting is filled.
    if (colour.isValid()) {
        painter.fillRect(event->rect(), colour);
        return;
    }
    const auto* owner = qobject_cast<const WindowWidget*>(window());
    if (owner && !owner->Background().isNull()) {
        // The panel's position in the window shifts the source rectangle, so the picture lines up
        // with the window's own: a panel at (20, 40) repainting (0, 0, 10, 10) copies the
        // background's (20, 40, 10, 10).
        const QPoint offset = mapTo(window(), QPoint(0, 0));
        painter.drawPixmap(event->rect(), owner->Background(), event->rect().translated(offset));
    } else {
        painter.fillRect(event->rect(), palette().window());
    }
}

}  // namespace veltra
