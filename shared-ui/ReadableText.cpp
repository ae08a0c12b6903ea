/*
 * Computes the contrast ratio of two colours from their relative luminance and, where a widget's
 * text colour would fall below LeastContrast, gives the widget a white background instead of
 * changing the colour.
 */
#include "shared-ui/ReadableText.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace sharedui {
namespace {

double Linear(double channel) {
    // Undoes the sRGB transfer curve, so a channel of 0 to 1 becomes linear light.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

const QColor LightBackground(255, 255, 255);

} // namespace

double ReadableText::Contrast(const QColor& first, const QColor& second) {
    const double a = Luminance(first) + 0.05;
    const double b = Luminance(second) + 0.05;
    // Dividing the larger by the smaller makes the order of the colours irrelevant: white and
    // black give 1.05 / 0.05 = 21.
    return std::max(a, b) / std::min(a, b);
}

void ReadableText::SetTextColour(QWidget* widget, QPalette::ColorRole textRole,
                                 const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(textRole, colour);
    const QPalette::ColorRole background = widget->backgroundRole();
    if (Contrast(colour, palette.color(background)) < LeastContrast) {
        palette.setColor(background, LightBackground);
        // Labels paint no background of their own unless asked to.
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

} // namespace sharedui
