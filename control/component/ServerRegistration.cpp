/*
 * Describes the component's registry entries under the classes root and writes or removes them,
 * each set of changes inside one platform::Registry::Transact call on a model of that hive.
 * Register first deletes the class and ProgID keys of both classes, then writes the type library
 * and its interface entries, both class entries and the control's extra keys. Unregister deletes
 * the type library version, the interface keys and both class trees. The free helpers build key
 * paths and values, and the member writers add the module path held by the object.
 */
#include "control/component/ServerRegistration.h"

#include "control/interface/SonoprobeCtrlIds.h"
#include "control/component/SonoprobeTypeLib.h"
#include "platform/ComActivation.h"
#include "platform/ComInterfaces.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

namespace control {
namespace {

using platform::GuidToString;
using platform::Hive;
using platform::RegistryHive;

// The control's status bits (RECOMPOSEONRESIZE, CANTLINKINSIDE, INSIDEOUT,
// ACTIVATEWHENVISIBLE, INVISIBLEATRUNTIME, SETCLIENTSITEFIRST): it has no face at run time.
constexpr char16_t ControlMiscStatus[] = u"132497"; // 0x20591

// User type names, each written as the default value of both the class key and the ProgID key.
constexpr char16_t ControlUserTypeName[] = u"Orvane Sonoprobe Control";
constexpr char16_t PropertyPageUserTypeName[] = u"Orvane Sonoprobe Property Page";
// Serves both as the type library's version subkey and as every Version value written here.
constexpr char16_t VersionText[] = u"1.0";

std::u16string TypeLibKey() {
    return u"TypeLib\\" + GuidToString(LIBID_SonoprobeCtrlLib);
}

std::u16string InterfaceKey(const platform::IID& iid) {
    return u"Interface\\" + GuidToString(iid);
}

// Writes the key's default value, the one with the empty name.
void Set(RegistryHive& model, const std::u16string& key, const std::u16string& value) {
    model.SetValue(key, u"", value);
}

void WriteInterface(RegistryHive& model, const platform::IID& iid, const std::u16string& name) {
    const std::u16string key = InterfaceKey(iid);
    // Both ProxyStubClsid values name the dispatch marshaller, so calls on these interfaces are
    // marshalled by way of the type library named below.
    const std::u16string marshaller = GuidToString(platform::CLSID_PSDispatch);
    Set(model, key, name);
    Set(model, key + u"\\ProxyStubClsid", marshaller);
    Set(model, key + u"\\ProxyStubClsid32", marshaller);
    Set(model, key + u"\\TypeLib", GuidToString(LIBID_SonoprobeCtrlLib));
    model.SetValue(key + u"\\TypeLib", u"Version", std::u16string(VersionText));
}

void RemoveTypeLib(RegistryHive& model) {
    // Deletes only this library version's subtree.
    model.DeleteKeyTree(TypeLibKey() + u"\\" + VersionText);
    // Other versions of the library keep the library's key.
    if (model.SubKeys(TypeLibKey()).empty())
        model.DeleteKeyTree(TypeLibKey());
    model.DeleteKeyTree(InterfaceKey(DIID__DSonoprobeCtrl));
    model.DeleteKeyTree(InterfaceKey(DIID__DSonoprobeCtrlEvents));
}

// Both the class key and the ProgID key go with all their subkeys.
void RemoveClass(RegistryHive& model, const platform::CLSID& clsid, const std::u16string& progId) {
    model.DeleteKeyTree(platform::ClassKey(clsid));
    model.DeleteKeyTree(progId);
}

} // namespace

bool ServerRegistration::Register() const {
    // Captures by reference so that the member writers can reach modulePath_; the lambda's true
    // becomes Register's result only through Transact.
    return platform::Registry::Transact(Hive::ClassesRoot, [&](RegistryHive& model) {
        // Afresh: whatever an earlier registration left in the class keys (a host's mark of
        // its own registration, for one) does not outlive this one.
        RemoveClass(model, CLSID_SonoprobeCtrl, ControlProgId);
        // Removal comes before any writing, so nothing written below is deleted again within the
        // same change.
        RemoveClass(model, CLSID_SonoprobeCtrlPropPage, PropertyPageProgId);
        WriteTypeLib(model);
        WriteClass(model, CLSID_SonoprobeCtrl, ControlProgId, ControlUserTypeName);
        // Adds keys below the control's class key, so it runs after that class is written.
        WriteControlDetails(model);
        WriteClass(model, CLSID_SonoprobeCtrlPropPage, PropertyPageProgId,
                   PropertyPageUserTypeName);
        return true;
    });
}

bool ServerRegistration::Unregister() {
    // Captureless because Unregister is static and needs no module path.
    return platform::Registry::Transact(Hive::ClassesRoot, [](RegistryHive& model) {
        RemoveTypeLib(model);
        RemoveClass(model, CLSID_SonoprobeCtrl, ControlProgId);
        RemoveClass(model, CLSID_SonoprobeCtrlPropPage, PropertyPageProgId);
        return true;
    });
}

void ServerRegistration::WriteTypeLib(RegistryHive& model) const {
    // For example TypeLib\{libid}\1.0.
    const std::u16string versionKey = TypeLibKey() + u"\\" + VersionText;
    Set(model, versionKey, SonoprobeTypeLib::HelpText);
    // The library describes a control (the type library's "control" flag).
    Set(model, versionKey + u"\\FLAGS", u"2");
    // The locale 0 subkey, with the platform subkey below it, holds the path of the module that
    // carries the library.
    Set(model, versionKey + u"\\0\\linux", modulePath_);
    Set(model, versionKey + u"\\HELPDIR", u"");
    // The interface name is taken from the compiled type description, so the registry and the type
    // information give the same name.
    WriteInterface(model, DIID__DSonoprobeCtrl, SonoprobeTypeLib::DispatchInterface().name);
    WriteInterface(model, DIID__DSonoprobeCtrlEvents, SonoprobeTypeLib::EventsName);
}

void ServerRegistration::WriteClass(RegistryHive& model, const platform::CLSID& clsid,
                                    const std::u16string& progId,
                                    const std::u16string& userTypeName) const {
    // The CLSID\{clsid} key of the class.
    const std::u16string key = platform::ClassKey(clsid);
    Set(model, key, userTypeName);
    Set(model, key + u"\\ProgID", progId);
    Set(model, key + u"\\InprocServer32", modulePath_);
    model.SetValue(key + u"\\InprocServer32", u"ThreadingModel", std::u16string(u"Apartment"));
    // The ProgID key leads back to the class through its CLSID subkey.
    Set(model, progId, userTypeName);
    Set(model, progId + u"\\CLSID", GuidToString(clsid));
}

void ServerRegistration::WriteControlDetails(RegistryHive& model) const {
    const std::u16string key = platform::ClassKey(CLSID_SonoprobeCtrl);
    // Empty keys that mark the class as a control and as insertable; the ProgID gets an Insertable
    // mark as well.
    model.CreateKey(key + u"\\Control");
    model.CreateKey(key + u"\\Insertable");
    model.CreateKey(std::u16string(ControlProgId) + u"\\Insertable");
    // The module path followed by ", 1", the index of the toolbox bitmap resource in the module.
    Set(model, key + u"\\ToolboxBitmap32", modulePath_ + u", 1");
    Set(model, key + u"\\MiscStatus", u"0");
    // MiscStatus keeps 0 as its default, and the subkey for aspect 1 holds the status bits.
    Set(model, key + u"\\MiscStatus\\1", ControlMiscStatus);
    Set(model, key + u"\\TypeLib", GuidToString(LIBID_SonoprobeCtrlLib));
    Set(model, key + u"\\Version", VersionText);
}

} // namespace control
