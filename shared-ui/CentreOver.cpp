/*
 * Centres a window over its parent's frame when the parent is visible, else over the primary
 * screen's available area; otherwise it stays put.
 */
#include "shared-ui/CentreOver.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace sharedui {

void CentreOver(QWidget* window, QWidget* parent) {
    QRect area;
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (QScreen* screen = QApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

} // namespace sharedui
