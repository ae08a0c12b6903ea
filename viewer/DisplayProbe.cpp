#include "viewer/DisplayProbe.h"

#include "platform/DynamicLibrary.h"

#include <cstdlib>

namespace viewer {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0';
}

// The X server's own answer, through the library the window system uses to reach it.
std::optional<std::string> MissingXServer(const char* display) {
    platform::DynamicLibrary xcb("libxcb.so.1");
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = xcb.Find<Connect>("xcb_connect");
    auto hasError = xcb.Find<HasError>("xcb_connection_has_error");
    auto disconnect = xcb.Find<Disconnect>("xcb_disconnect");
    if (!connect || !hasError || !disconnect)
        return std::nullopt;
    void* connection = connect(display, nullptr);
    // A failed connection is still an object to release.
    const bool failed = hasError(connection) != 0;
    disconnect(connection);
    if (failed)
        return "cannot connect to display " + std::string(display);
    return std::nullopt;
}

} // namespace

std::optional<std::string> DisplayProbe::MissingDisplay() {
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    const bool xChosen = platformName && std::string(platformName).rfind("xcb", 0) == 0;
    // A chosen platform other than X (offscreen, wayland, ...) and Wayland sessions decide for
    // themselves.
    if (IsSet("QT_QPA_PLATFORM") ? !xChosen : IsSet("WAYLAND_DISPLAY"))
        return std::nullopt;
    if (!IsSet("DISPLAY"))
        return std::string("DISPLAY is not set");
    return MissingXServer(std::getenv("DISPLAY"));
}

} // namespace viewer
