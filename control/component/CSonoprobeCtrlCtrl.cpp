/*
 * Implements the analysis control's COM object: reference counting and interface lookup, IDispatch
 * over the type description from SonoprobeTypeLib, stream persistence of PersistedControlState,
 * and its property page list. Invoke finds a member by id and call kind and binds its arguments.
 * It then goes through CallMember to GetProperty, PutProperty or CallMethod, and turns any
 * escaping exception into DISP_E_EXCEPTION with a filled EXCEPINFO. Every property and method
 * shares one AnalysisRecord: putting the default value resets it and runs AnalyseFile, and the
 * Get... methods then read its fields. Each live control counts toward the module's object count.
 */
#include "control/component/CSonoprobeCtrlCtrl.h"

#include "control/writer/ID3v2TagWriter.h"

#include "control/analysis/AnalysisDriver.h"
#include "control/component/CSonoprobeCtrlApp.h"
#include "control/interface/ModuleState.h"
#include "control/interface/SonoprobeCtrlIds.h"
#include "control/component/SonoprobeTypeLib.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/TableTypeInfo.h"

#include <cstring>
#include <new>

namespace control {
namespace {

using namespace platform;

// The one dispatch interface that every type-info, name-lookup and invoke path describes.
const TypeDescription& Interface() {
    return SonoprobeTypeLib::DispatchInterface();
}

// Takes the argument as an automation string; vt is not looked at, so the bound argument is
// expected to hold a BSTR.
std::u16string TextOf(const VARIANT& value) {
    return AutomationStringText(value.bstrVal);
}

// Fails the call with an error of the control's own, described in `exception`.
HRESULT RaiseError(HRESULT code, const std::u16string& description, EXCEPINFO* exception) {
    // Without an EXCEPINFO the caller gets only DISP_E_EXCEPTION; with one, it is zeroed first so
    // every field not set below reads as empty or null.
    if (exception) {
        std::memset(exception, 0, sizeof *exception);
        exception->scode = code;
        exception->bstrSource = SysAllocString(ControlProgId);
        exception->bstrDescription = AllocAutomationString(description);
    }
    return DISP_E_EXCEPTION;
}

// A null result means the caller discards the value, which still counts as success; the string
// handed back is a fresh allocation the caller owns.
HRESULT ReturnText(const std::u16string& text, VARIANT* result) {
    if (!result)
        return S_OK;
    BSTR copy = AllocAutomationString(text);
    if (!copy)
        return E_OUTOFMEMORY;
    result->vt = VT_BSTR;
    result->bstrVal = copy;
    return S_OK;
}

// Automation booleans are VARIANT_TRUE (-1) and VARIANT_FALSE (0), not 1 and 0.
void ReturnBool(bool value, VARIANT* result) {
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

} // namespace

// Raising the module's object count keeps CanUnloadNow at S_FALSE while any control exists.
CSonoprobeCtrlCtrl::CSonoprobeCtrlCtrl() {
    CSonoprobeCtrlApp::Instance().ObjectCreated();
}

CSonoprobeCtrlCtrl::~CSonoprobeCtrlCtrl() {
    CSonoprobeCtrlApp::Instance().ObjectDestroyed();
}

// The object starts with one reference; QueryInterface adds the caller's, and the Release drops
// the starting one. A failed query therefore deletes the object, and a successful one leaves
// exactly the caller's reference.
HRESULT CSonoprobeCtrlCtrl::Create(REFIID iid, void** object) {
    auto* control = new (std::nothrow) CSonoprobeCtrlCtrl;
    if (!control)
        return E_OUTOFMEMORY;
    HRESULT status = control->QueryInterface(iid, object);
    control->Release();
    return status;
}

// The three dispatch ids share one pointer through the IDispatch base; the other two interfaces
// need their own base casts because they sit at other offsets in the object.
HRESULT CSonoprobeCtrlCtrl::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__DSonoprobeCtrl)
        *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IPersistStreamInit)
        *object = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_ISpecifyPropertyPages)
        *object = static_cast<ISpecifyPropertyPages*>(this);
    else
        return E_NOINTERFACE;
    // Every interface handed out carries a reference, which the matching Release drops.
    AddRef();
    return S_OK;
}

uint32_t CSonoprobeCtrlCtrl::AddRef() {
    return ++references_;
}

// The count left is taken from the atomic decrement itself, so two racing Releases cannot both see
// zero, and nothing reads the member after delete.
uint32_t CSonoprobeCtrlCtrl::Release() {
    uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CSonoprobeCtrlCtrl::GetTypeInfoCount(uint32_t* count) {
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

// Only index 0 exists; the locale is not used.
HRESULT CSonoprobeCtrlCtrl::GetTypeInfo(uint32_t index, LCID, ITypeInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    return TableTypeInfo::Create(Interface(), info);
}

// Only IID_NULL is accepted for the reserved interface argument; the names are resolved against
// the interface table into ids.
HRESULT CSonoprobeCtrlCtrl::GetIDsOfNames(REFIID iid, const char16_t* const* names, uint32_t count,
                                          LCID, DISPID* ids) {
    if (!(iid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    return LookUpNames(Interface(), names, count, ids);
}

// The member is found by id together with flags, so a property get and a put with one id are
// different members; arguments are bound before anything runs.
HRESULT CSonoprobeCtrlCtrl::Invoke(DISPID id, REFIID iid, LCID, uint16_t flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   uint32_t* argumentError) {
    if (!(iid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    const TypeMember* member = FindMember(Interface(), id, flags);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    DispatchArguments arguments;
    // A binding failure code goes back unchanged, before the result is touched.
    HRESULT status = arguments.Bind(*member, parameters, argumentError);
    if (FAILED(status))
        return status;
    // Clears the result so a failing call leaves it empty rather than holding stale contents.
    if (result)
        VariantInit(result);
    // Errors of the analysis are not handled inside the control: they end the call.
    try {
        return CallMember(*member, arguments, result, exception);
    } catch (const FileError& error) {
        // A file error keeps its errno, mapped to an HRESULT, so the script sees the system cause.
        return RaiseError(HResultFromErrno(error.errorNumber()), Utf8ToUtf16(error.what()),
                          exception);
    } catch (const ConversionError& error) {
        return RaiseError(E_INVALIDARG, Utf8ToUtf16(error.what()), exception);
    } catch (const std::bad_alloc&) {
        // Out of memory is reported with the standard text for E_OUTOFMEMORY instead of what().
        return RaiseError(E_OUTOFMEMORY, HResultText(E_OUTOFMEMORY), exception);
    } catch (const std::exception& error) {
        // The catches run from specific to general; any other std::exception ends as E_FAIL with
        // its message.
        return RaiseError(E_FAIL, Utf8ToUtf16(error.what()), exception);
    }
}

// Every member kind other than property get and put is dispatched as a method.
HRESULT CSonoprobeCtrlCtrl::CallMember(const TypeMember& member, const DispatchArguments& arguments,
                                       VARIANT* result, EXCEPINFO* exception) {
    switch (member.kind) {
    case INVOKE_PROPERTYGET:
        return GetProperty(member.id, result, exception);
    case INVOKE_PROPERTYPUT:
        // The new value is the first bound argument; a put returns nothing.
        PutProperty(member.id, arguments[0]);
        return S_OK;
    default:
        return CallMethod(member.id, arguments, result);
    }
}

HRESULT CSonoprobeCtrlCtrl::GetProperty(DISPID id, VARIANT* result, EXCEPINFO* exception) {
    switch (id) {
    case DISPID_ShowMessageBox:
        ReturnBool(ShowMessageBoxEnabled(), result);
        return S_OK;
    case DISPID_CodePage:
        if (result) {
            result->vt = VT_UI4;
            // The code page the host set, later passed to the tag writer.
            result->ulVal = record_.CodePage;
        }
        return S_OK;
    default:
        // FilePath and the default value are write-only.
        return RaiseError(CTL_E_GETNOTSUPPORTED, HResultText(CTL_E_GETNOTSUPPORTED), exception);
    }
}

void CSonoprobeCtrlCtrl::PutProperty(DISPID id, const VARIANT& value) {
    switch (id) {
    case DISPID_ShowMessageBox:
        // Only the automation true value switches the boxes on; 1 switches them off.
        SetShowMessageBoxEnabled(value.boolVal == VARIANT_TRUE);
        break;
    case DISPID_CodePage:
        // Marks the control modified even though PersistedControlState saves no property.
        record_.CodePage = value.ulVal;
        modified_ = true;
        break;
    default:
        // Every put other than ShowMessageBox and CodePage is taken as the file path and starts an
        // analysis.
        SetFilePath(TextOf(value));
        break;
    }
}

// GetResult and WriteID3v2Tags return their own types; every other known method returns one text
// field of the record.
HRESULT CSonoprobeCtrlCtrl::CallMethod(DISPID id, const DispatchArguments& arguments,
                                       VARIANT* result) {
    if (id == DISPID_GetResult) {
        if (result) {
            result->vt = VT_I2;
            // 0 analysed, 1 rejected by the parser, 2 cannot open, as AnalyseFile returned it.
            result->iVal = record_.Result;
        }
        return S_OK;
    }
    if (id == DISPID_WriteID3v2Tags) {
        ReturnBool(WriteID3v2Tags(arguments), result);
        return S_OK;
    }
    const std::u16string* text = ResultText(id);
    // An id this switch does not know is reported as not found.
    return text ? ReturnText(*text, result) : DISP_E_MEMBERNOTFOUND;
}

// The pointers point into record_ and hold only until the next analysis; ReturnText copies the
// text at once.
const std::u16string* CSonoprobeCtrlCtrl::ResultText(DISPID id) const {
    switch (id) {
    case DISPID_GetFileName:
        return &record_.FileName;
    case DISPID_GetFileSize:
        return &record_.FileSize;
    case DISPID_GetFileTitle:
        return &record_.Title;
    case DISPID_GetArtist:
        return &record_.Artist;
    case DISPID_GetAlbum:
        return &record_.Album;
    case DISPID_GetGenre:
        return &record_.Genre;
    case DISPID_GetYear:
        return &record_.Year;
    case DISPID_GetComment:
        return &record_.Comment;
    case DISPID_GetTrackNum:
        return &record_.TrackNum;
    case DISPID_GetSamplingRate:
        return &record_.SamplingRate;
    case DISPID_GetCodec:
        return &record_.Codec;
    case DISPID_GetChannels:
        return &record_.Channels;
    case DISPID_GetBitrate:
        return &record_.Bitrate;
    case DISPID_GetAdditionalInfo:
        return &record_.AdditionalInfo;
    case DISPID_GetLength:
        return &record_.Length;
    case DISPID_GetLastError:
        return &record_.LastError;
    default:
        return nullptr;
    }
}

// CodePage and ShowMessageBox survive, so a host's settings carry over from file to file.
void CSonoprobeCtrlCtrl::OnResetState() {
    record_.ResetResults();
}

// Old results are cleared first so fields a parser leaves unset do not keep the previous file's
// values; the analysis runs inside the put, and its exceptions leave through Invoke.
void CSonoprobeCtrlCtrl::SetFilePath(const std::u16string& path) {
    OnResetState();
    record_.FilePath = path;
    record_.Result = AnalyseFile(record_);
    modified_ = true;
}

// Arguments are read by position, so their order must match the type description. The ninth counts
// as true for any value but VARIANT_FALSE, so 1 turns Unicode on here, unlike the ShowMessageBox
// put; the current CodePage is passed along.
bool CSonoprobeCtrlCtrl::WriteID3v2Tags(const DispatchArguments& arguments) {
    // sFile, sTitle, sArtist, sAlbum, sYear, sGenre, sComment, sTrackNum, bUseUnicode.
    return control::WriteID3v2Tags(TextOf(arguments[0]), TextOf(arguments[1]), TextOf(arguments[2]),
                                   TextOf(arguments[3]), TextOf(arguments[4]), TextOf(arguments[5]),
                                   TextOf(arguments[6]), TextOf(arguments[7]),
                                   arguments[8].boolVal != VARIANT_FALSE, record_.CodePage);
}

HRESULT CSonoprobeCtrlCtrl::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_SonoprobeCtrl;
    return S_OK;
}

// Reports modified after a CodePage or FilePath put, and until a load, InitNew or a clearing save.
HRESULT CSonoprobeCtrlCtrl::IsDirty() {
    return modified_ ? S_OK : S_FALSE;
}

// Exactly StreamSize bytes must be read; a short read is a read fault, while another major version
// gives E_FAIL and keeps the old state.
HRESULT CSonoprobeCtrlCtrl::Load(IStream* stream) {
    if (!stream)
        return E_POINTER;
    uint8_t bytes[PersistedControlState::StreamSize];
    uint32_t read = 0;
    HRESULT status = stream->Read(bytes, sizeof bytes, &read);
    if (FAILED(status) || read != sizeof bytes)
        return STG_E_READFAULT;
    std::optional<PersistedControlState> state = PersistedControlState::FromBytes(bytes, read);
    if (!state)
        return E_FAIL;
    // Only version, extent and stock mask are restored; the analysis record is left as it was.
    persisted_ = *state;
    modified_ = false;
    return S_OK;
}

// Writes all 16 bytes even when nothing changed; when clearDirty is false, the control keeps
// reporting modified.
HRESULT CSonoprobeCtrlCtrl::Save(IStream* stream, bool clearDirty) {
    if (!stream)
        return E_POINTER;
    const auto bytes = persisted_.ToBytes();
    uint32_t written = 0;
    HRESULT status = stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    if (FAILED(status) || written != bytes.size())
        return STG_E_WRITEFAULT;
    if (clearDirty)
        modified_ = false;
    return S_OK;
}

// The saved size never varies, so the maximum is exact.
HRESULT CSonoprobeCtrlCtrl::GetSizeMax(uint64_t* size) {
    if (!size)
        return E_POINTER;
    *size = PersistedControlState::StreamSize;
    return S_OK;
}

// Fresh defaults: current version, default extent and no stock properties.
HRESULT CSonoprobeCtrlCtrl::InitNew() {
    OnResetState();
    persisted_ = PersistedControlState{};
    modified_ = false;
    return S_OK;
}

// The caller owns the array and frees it with CoTaskMemFree; cElems is set to 0 on failure so no
// count is left without an array.
HRESULT CSonoprobeCtrlCtrl::GetPages(CAUUID* pages) {
    if (!pages)
        return E_POINTER;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) {
        pages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pages->cElems = 1;
    pages->pElems[0] = CLSID_SonoprobeCtrlPropPage;
    return S_OK;
}

} // namespace control
