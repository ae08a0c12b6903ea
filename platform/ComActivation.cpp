/*
 * Performs in-process COM activation. A class's library path is read from the default value of
 * HKCR\CLSID\{...}\InprocServer32. Each library is loaded once per path into a process-wide,
 * never-freed table guarded by a mutex, and its DllGetClassObject supplies the class object.
 * Object creation asks that entry for IClassFactory, creates the object, then releases the
 * factory. CoFreeUnusedLibraries drops libraries whose DllCanUnloadNow returns S_OK.
 */
#include "platform/ComActivation.h"

#include "platform/PathEncoding.h"
#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"

#include <map>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Component libraries stay loaded until CoFreeUnusedLibraries finds them unused, so objects
// and class objects handed out keep their code.
class LoadedLibraries {
  public:
    // Keyed by the path text as given, so different strings get separate entries. A failed load is
    // not stored, and the next call retries it.
    HRESULT ClassObjectEntry(const std::string& path, DllGetClassObjectFunction& entry) {
        std::lock_guard lock(mutex_);
        auto found = libraries_.find(path);
        if (found == libraries_.end()) {
            DynamicLibrary library(path);
            if (!library.IsLoaded())
                return CO_E_DLLNOTFOUND;
            found = libraries_.emplace(path, std::move(library)).first;
        }
        entry = found->second.Find<DllGetClassObjectFunction>("DllGetClassObject");
        // A library missing the export stays loaded in the table.
        return entry ? S_OK : CO_E_ERRORINDLL;
    }

    void FreeUnused() {
        std::lock_guard lock(mutex_);
        for (auto it = libraries_.begin(); it != libraries_.end();) {
            // Libraries without DllCanUnloadNow are never unloaded. erase returns the next
            // iterator, so removal during the loop stays valid.
            auto canUnload = it->second.Find<DllCanUnloadNowFunction>("DllCanUnloadNow");
            if (canUnload && canUnload() == S_OK)
                it = libraries_.erase(it);
            else
                ++it;
        }
    }

  private:
    std::mutex mutex_;
    std::map<std::string, DynamicLibrary> libraries_;
};

// Never destroyed: a host may release objects while the process ends, after static
// destructors would have unloaded their code.
LoadedLibraries& Libraries() {
    static auto* libraries = new LoadedLibraries;
    return *libraries;
}

std::optional<std::u16string> DefaultString(const std::u16string& key) {
    std::optional<RegistryValue> value = Registry::GetValue(Hive::ClassesRoot, key, u"");
    // Only a non-empty string default value counts; a missing, non-string or empty value all mean
    // "not registered" to callers.
    if (!value || !std::holds_alternative<std::u16string>(*value))
        return std::nullopt;
    std::u16string text = std::get<std::u16string>(*value);
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

std::u16string ClassKey(REFCLSID clsid) {
    return u"CLSID\\" + GuidToString(clsid);
}

HRESULT GetClassObjectFromLibrary(const std::string& path, REFCLSID clsid, REFIID iid,
                                  void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    DllGetClassObjectFunction entry = nullptr;
    HRESULT status = Libraries().ClassObjectEntry(path, entry);
    if (FAILED(status))
        return status;
    return entry(clsid, iid, object);
}

HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The registry text is turned into a file-system path with WideToPath before loading.
    std::optional<std::u16string> path = DefaultString(ClassKey(clsid) + u"\\InprocServer32");
    if (!path)
        return REGDB_E_CLASSNOTREG;
    return GetClassObjectFromLibrary(WideToPath(*path), clsid, iid, object);
}

namespace {

// Creates the object through the factory that a lookup gave, and releases the factory.
HRESULT CreateInstanceFromFactory(HRESULT factoryStatus, IClassFactory* factory, IUnknown* outer,
                                  REFIID iid, void** object) {
    if (FAILED(factoryStatus))
        return factoryStatus;
    // The factory is released whatever CreateInstance returns; on lookup failure it is never
    // touched.
    HRESULT status = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return status;
}

} // namespace

HRESULT CreateInstanceFromLibrary(const std::string& path, REFCLSID clsid, REFIID iid,
                                  void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT status = GetClassObjectFromLibrary(path, clsid, IID_IClassFactory,
                                               reinterpret_cast<void**>(&factory));
    // Passes a null outer object, so objects created from a library path are never aggregated.
    return CreateInstanceFromFactory(status, factory, nullptr, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT status = CoGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    return CreateInstanceFromFactory(status, factory, outer, iid, object);
}

HRESULT CLSIDFromString(std::u16string_view text, CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    std::optional<GUID> guid = GuidFromString(text);
    if (!guid)
        return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    // An empty ProgID or one containing a backslash would point the lookup at a different key.
    if (progId.empty() || progId.find(u'\\') != std::u16string_view::npos)
        return CO_E_CLASSSTRING;
    std::optional<std::u16string> text = DefaultString(std::u16string(progId) + u"\\CLSID");
    if (!text)
        return CO_E_CLASSSTRING;
    // The registry text must be a "{...}" GUID; otherwise this returns CO_E_CLASSSTRING.
    return CLSIDFromString(*text, clsid);
}

void CoFreeUnusedLibraries() {
    Libraries().FreeUnused();
}

} // namespace platform
