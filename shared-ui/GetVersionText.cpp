/*
 * Gives a program's file version as a QString, for the running program or a given path; empty when
 * it cannot be read.
 */
#include "shared-ui/GetVersionText.h"

#include "platform/ProgramPath.h"
#include "shared-ui/ProgramVersion.h"

namespace sharedui {

QString GetVersionText() {
    return GetVersionTextOf(platform::ProgramPath());
}

QString GetVersionTextOf(const std::string& programPath) {
    return QString::fromStdString(ProgramFileVersion(programPath));
}

} // namespace sharedui
