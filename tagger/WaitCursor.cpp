/*
 * Shows the wait cursor while an instance lives; nested instances stack, as Qt's override cursors
 * do.
 */
#include "tagger/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tagger {

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace tagger
