/*
 * Registers the analysis control at start when its class has no server path, and later removes
 * only the registration this process wrote. The check and the registration run in one registry
 * transaction that also writes an owner mark (process id plus a random nonce) under the class key.
 * At exit a second transaction compares that mark before unregistering and deleting the key tree.
 * CreateControl tries activation through the registry, then falls back to the library beside the
 * program. UnregisterAtExit does nothing unless CheckRegistration ran earlier and registered the
 * control.
 */
#include "viewer/ComponentRegistration.h"

#include "control/interface/SonoprobeCtrlIds.h"
#include "platform/CodePage.h"
#include "platform/ComActivation.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

#include <random>
#include <unistd.h>

namespace viewer {
namespace {

using platform::Hive;

// Widens each byte of the narrow name into a char16_t. sizeof counts the terminating null, hence
// the minus one: the 20-byte array gives 19 characters.
const std::u16string LibraryNameText(ComponentRegistration::LibraryName,
                                     ComponentRegistration::LibraryName +
                                         sizeof ComponentRegistration::LibraryName - 1);

void ShowRegistrationError(const std::u16string& text) {
    platform::ShowMessage(text, u"ERROR!", platform::MB_OK | platform::MB_ICONERROR);
}

const std::u16string ClassKey = platform::ClassKey(control::CLSID_SonoprobeCtrl);

const std::u16string ServerKey = ClassKey + u"\\InprocServer32";

// A registration counts only when the default value is a non-empty string; a missing value, a
// non-string value or an empty string all count as unregistered.
bool IsServerPath(const platform::RegistryValue* path) {
    return path && std::holds_alternative<std::u16string>(*path) &&
           !std::get<std::u16string>(*path).empty();
}

// Unique to this process and this start: process ids are reused.
std::u16string NewOwnerMark() {
    std::random_device random;
    // random_device yields 32 bits per draw, so two draws fill the 64-bit nonce.
    const uint64_t nonce = uint64_t{random()} << 32 | random();
    return platform::Utf8ToUtf16(std::to_string(getpid()) + " " + std::to_string(nonce));
}

} // namespace

ComponentRegistration::ComponentRegistration(std::string libraryFolder)
    : libraryFolder_(std::move(libraryFolder)) {}

ComponentRegistration& ComponentRegistration::ForProgram() {
    // Function-local static: built once, on the first call, and shared by every later caller.
    static ComponentRegistration registration(platform::ProgramFolder());
    return registration;
}

bool ComponentRegistration::IsControlRegistered() {
    const auto path = platform::Registry::GetValue(Hive::ClassesRoot, ServerKey, u"");
    return IsServerPath(path ? &*path : nullptr);
}

ComponentRegistration::Outcome
ComponentRegistration::RegisterUnlessRegistered(platform::HRESULT (*registerServer)()) {
    const std::u16string mark = NewOwnerMark();
    bool found = false;
    // found is set inside the transaction because both an existing registration and a failure make
    // the lambda return false; the outcome tells them apart afterwards.
    const bool written =
        platform::Registry::Transact(Hive::ClassesRoot, [&](platform::RegistryHive& model) {
            found = IsServerPath(model.Find(ServerKey, u""));
            // Short-circuit: the library's DllRegisterServer runs only when no server path was
            // found, and inside the same transaction as the check.
            if (found || platform::FAILED(registerServer()))
                return false;
            return model.SetValue(ClassKey, OwnerValueName, mark);
        });
    if (found)
        return Outcome::AlreadyRegistered;
    if (!written)
        return Outcome::Failed;
    // Kept only on success, so UnregisterAtExit can compare the stored value with the mark this
    // process wrote.
    ownerMark_ = mark;
    return Outcome::Registered;
}

void ComponentRegistration::CheckRegistration() {
    if (IsControlRegistered())
        return;
    // The program's folder first, then the system's search order.
    platform::DynamicLibrary library(libraryFolder_ + LibraryName);
    // The bare name falls back to the system's library search order.
    if (!library.IsLoaded())
        library = platform::DynamicLibrary(LibraryName);
    if (!library.IsLoaded()) {
        ShowRegistrationError(u"Cannot load library\n" + LibraryNameText);
        return;
    }
    auto registerServer = library.Find<platform::DllRegisterServerFunction>("DllRegisterServer");
    // Not released again: the objects of the control will come from it.
    library.KeepLoaded();
    if (!registerServer) {
        ShowRegistrationError(u"Cannot find <DllRegisterServer>!");
        return;
    }
    const Outcome outcome = RegisterUnlessRegistered(registerServer);
    if (outcome == Outcome::Failed)
        ShowRegistrationError(u"Cannot register Sonoprobe component!\n" + LibraryNameText);
    // Only Registered sets this; AlreadyRegistered and Failed leave it false, so the exit removes
    // nothing.
    registeredAtStart_ = outcome == Outcome::Registered;
}

void ComponentRegistration::UnregisterAtExit() {
    if (!registeredAtStart_)
        return;
    // Only the program's folder is tried here. When the library does not load, unregisterServer is
    // null, and a matching mark still gets the key removed.
    platform::DynamicLibrary library(libraryFolder_ + LibraryName);
    auto unregisterServer =
        library.Find<platform::DllUnregisterServerFunction>("DllUnregisterServer");
    // Objects of the control may still be alive until the process ends.
    library.KeepLoaded();
    platform::Registry::Transact(Hive::ClassesRoot, [&](platform::RegistryHive& model) {
        const platform::RegistryValue* mark = model.Find(ClassKey, OwnerValueName);
        // A missing mark, or one written by another viewer that registered again meanwhile, leaves
        // the registry as it is.
        if (!mark || *mark != platform::RegistryValue(ownerMark_))
            return false;
        if (unregisterServer)
            unregisterServer();
        // Removes the whole class key, including InprocServer32 and the owner mark.
        model.DeleteKeyTree(ClassKey);
        return true;
    });
}

platform::HRESULT
ComponentRegistration::CreateControl(platform::ComPtr<platform::IDispatch>& control) {
    const platform::HRESULT status = platform::CoCreateInstance(
        control::CLSID_SonoprobeCtrl, nullptr, platform::IID_IDispatch, control.ReceiveVoid());
    if (platform::SUCCEEDED(status))
        return status;
    const platform::HRESULT direct = platform::CreateInstanceFromLibrary(
        libraryFolder_ + LibraryName, control::CLSID_SonoprobeCtrl, platform::IID_IDispatch,
        control.ReceiveVoid());
    // When both attempts fail, the activation's status is returned, not the direct load's.
    return platform::SUCCEEDED(direct) ? direct : status;
}

} // namespace viewer
