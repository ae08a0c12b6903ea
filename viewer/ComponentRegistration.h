#pragma once
#include "platform/ComInterfaces.h"
#include "platform/ComPtr.h"

#include <string>

namespace viewer {

// Keeps the analysis control registered while the viewer runs. The viewer runs from any folder
// without an installer: at start it registers the control from the library beside the program
// when no registration exists, and a process that did so removes the registration when it
// ends, unless it is no longer the one that process wrote (another run, or the user, registered
// the control again meanwhile). Several viewers start and end at once, so the check and the
// registration, and the test and the removal, are each one change of the registry.
class ComponentRegistration {
  public:
    static constexpr char LibraryName[] = "libSonoprobeCtrl.so";

    // The library is looked for in this folder (ending with "/") first.
    explicit ComponentRegistration(std::string libraryFolder);
    // The process's registration, for the library in the program's folder.
    static ComponentRegistration& ForProgram();

    // Registers the control unless a library is already registered for its class. Failures
    // are shown ("Cannot load library", "Cannot find <DllRegisterServer>!", "Cannot register
    // Sonoprobe component!") and the start goes on.
    void CheckRegistration();
    // When this process registered the control and the registration is still the one it wrote:
    // unregisters it through the library and removes the class key. Silent.
    void UnregisterAtExit();
    // True when this process registered the control.
    bool RegisteredAtStart() const { return registeredAtStart_; }
    // Creates the control by its class identifier. Another viewer that registered the control
    // may remove the registration at any moment, or a registration may name a library that is
    // gone: when activation fails, the class factory comes straight from the library beside the
    // program.
    platform::HRESULT CreateControl(platform::ComPtr<platform::IDispatch>& control);

    static bool IsControlRegistered();
    // The value of the class key in which a viewer marks a registration as its own.
    static constexpr char16_t OwnerValueName[] = u"RegisteredBy";

  private:
    enum class Outcome { AlreadyRegistered, Registered, Failed };
    // Checks and registers as one change; the library's registration joins it.
    Outcome RegisterUnlessRegistered(platform::HRESULT (*registerServer)());

    std::string libraryFolder_;
    bool registeredAtStart_ = false;
    // The mark this process wrote with its registration.
    std::u16string ownerMark_;
};

} // namespace viewer
