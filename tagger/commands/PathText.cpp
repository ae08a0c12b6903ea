/*
 * Each conversion goes through the platform path encoding; the byte form of Shown first turns the
 * bytes into text, so both overloads display a path the same way.
 */
#include "tagger/commands/PathText.h"

#include "platform/PathEncoding.h"

namespace tagger {

QString PathText::FromPath(std::string_view bytes) {
    return QString::fromStdU16String(platform::PathToWide(bytes));
}

std::string PathText::ToPath(const QString& text) {
    return platform::WideToPath(text.toStdU16String());
}

QString PathText::Shown(const QString& text) {
    return QString::fromStdU16String(platform::PathForDisplay(text.toStdU16String()));
}

QString PathText::Shown(std::string_view bytes) {
    return Shown(FromPath(bytes));
}

} // namespace tagger
