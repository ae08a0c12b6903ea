/*
 * Keeps the flag in one file-local variable, on until the setter turns it off.
 */
#include "control/interface/ModuleState.h"

namespace control {
namespace {
bool showMessageBox = true;
}

bool ShowMessageBoxEnabled() { return showMessageBox; }
void SetShowMessageBoxEnabled(bool enabled) { showMessageBox = enabled; }

} // namespace control
