#pragma once

class QWidget;

namespace sharedui {

// Places a window over the middle of its parent, or of the primary screen when the parent is
// not shown.
void CentreOver(QWidget* window, QWidget* parent);

} // namespace sharedui
