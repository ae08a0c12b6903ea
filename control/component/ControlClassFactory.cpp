/*
 * Serves IClassFactory for one class: CreateInstance refuses aggregation and hands off to that
 * class's own Create function, and LockServer forwards to the module's lock count.
 */
#include "control/component/ControlClassFactory.h"

#include "control/component/CSonoprobeCtrlApp.h"

namespace control {

using namespace platform;

// No AddRef here: the factory's count is fixed, since it lives inside the module singleton.
HRESULT ControlClassFactory::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT ControlClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The classes have no aggregation support, so any outer object is refused.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return create_(iid, object);
}

HRESULT ControlClassFactory::LockServer(bool lock) {
    CSonoprobeCtrlApp::Instance().LockServer(lock);
    return S_OK;
}

} // namespace control
