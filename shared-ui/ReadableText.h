#pragma once
#include <QColor>
#include <QPalette>

class QWidget;

namespace sharedui {

// Text in a colour of its own stays readable under every desktop palette: where the colour has
// too little contrast against the widget's background (blue text on a dark theme), the widget
// gets a light background of its own and the colour stays as it is.
class ReadableText {
  public:
    // The text role is Text for edit fields and WindowText for labels.
    static void SetTextColour(QWidget* widget, QPalette::ColorRole textRole, const QColor& colour);
    // The contrast ratio of two colours, 1 (none) to 21 (black on white), as accessibility
    // guidelines define it.
    static double Contrast(const QColor& first, const QColor& second);
    // Below this ratio text counts as unreadable.
    static constexpr double LeastContrast = 3.0;
};

} // namespace sharedui
