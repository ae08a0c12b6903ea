/*
 * Pushes the wait cursor onto Qt's override cursor stack and pops it again on destruction.
 */
#include "shared-ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace sharedui {

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace sharedui
