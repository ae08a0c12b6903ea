// The control object itself, called through its interfaces as a host calls it.
#include "control/component/CSonoprobeCtrlApp.h"
#include "control/component/CSonoprobeCtrlCtrl.h"
#include "control/interface/SonoprobeCtrlIds.h"
#include "platform/CodePage.h"
#include "platform/ComPtr.h"
#include "platform/MemoryStream.h"
#include "platform/ScopedVariant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

using namespace platform;
using namespace control;
using testsupport::U8;

namespace {

const std::string Samples = std::string(SONO_SOURCE_DIR) + "/samples/";

// Builds a VT_BSTR variant that owns a new automation string; Host::Invoke frees it with
// VariantClear, so a caller must not free it again.
VARIANT Text(const std::u16string& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = AllocAutomationString(text);
    return value;
}

// VT_BOOL and VT_I2 use the 16-bit iVal slot, so the bits are cut to int16 (VARIANT_TRUE is -1);
// any other type gets lVal, which shares its storage with ulVal.
VARIANT Typed(VARTYPE type, int32_t bits) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    if (type == VT_BOOL || type == VT_I2)
        value.iVal = static_cast<int16_t>(bits);
    else
        value.lVal = bits;
    return value;
}

// A host's view of one control: calls by DISPID with arguments given first to last.
class Host {
  public:
    // Each Host makes its own control and holds it as IDispatch.
    Host() { EXPECT_EQ(S_OK, CSonoprobeCtrlCtrl::Create(IID_IDispatch, control.ReceiveVoid())); }

    // IDispatch::Invoke takes its arguments last to first, so the list is reversed. A property put
    // must name its single value DISPID_PROPERTYPUT. argumentError is preset to 99 so that a test
    // can see whether the control wrote the index of a bad argument. The arguments are owned by
    // this call and cleared afterwards.
    HRESULT Invoke(DISPID id, uint16_t flags, std::vector<VARIANT> arguments, VARIANT* result) {
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        // putName stays on the stack for the whole call, because parameters points at it.
        DISPID putName = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{reversed.data(), nullptr, static_cast<uint32_t>(reversed.size()), 0};
        if (flags == DISPATCH_PROPERTYPUT) {
            parameters.rgdispidNamedArgs = &putName;
            parameters.cNamedArgs = 1;
        }
        // Frees the description and source of the previous call, so that a test reads only what
        // this call left.
        ClearExcepInfo(&exception);
        argumentError = 99;
        HRESULT status = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                         result, &exception, &argumentError);
        for (VARIANT& argument : reversed)
            VariantClear(&argument);
        return status;
    }
    // The value is taken by value, and Invoke clears it, so a VARIANT passed here must not be used
    // again.
    HRESULT Put(DISPID id, VARIANT value) {
        return Invoke(id, DISPATCH_PROPERTYPUT, {value}, nullptr);
    }
    // Putting FilePath runs the analysis, and the tests read its results through the Get members.
    HRESULT PutPath(const std::string& path) {
        return Put(DISPID_FilePath, Text(Utf8ToUtf16(path)));
    }
    // ScopedVariant frees the returned string, and the text is copied out before that happens.
    std::u16string Call(DISPID id) {
        ScopedVariant result;
        EXPECT_EQ(S_OK, Invoke(id, DISPATCH_METHOD, {}, result.get()));
        EXPECT_EQ(VT_BSTR, result->vt);
        return AutomationStringText(result->bstrVal);
    }
    // Reads iVal without checking vt; the VT_I2 type is checked in the first test.
    int16_t Result() {
        ScopedVariant result;
        EXPECT_EQ(S_OK, Invoke(DISPID_GetResult, DISPATCH_METHOD, {}, result.get()));
        return result->iVal;
    }
    // Reports true only for VARIANT_TRUE, so any other stored bits read as false.
    bool ShowMessageBox() {
        ScopedVariant result;
        EXPECT_EQ(S_OK, Invoke(DISPID_ShowMessageBox, DISPATCH_PROPERTYGET, {}, result.get()));
        EXPECT_EQ(VT_BOOL, result->vt);
        return result->boolVal == VARIANT_TRUE;
    }
    template <typename Interface> ComPtr<Interface> As(REFIID iid) {
        ComPtr<Interface> other;
        EXPECT_EQ(S_OK, control.As(iid, other));
        return other;
    }
    // Frees any strings that the last failing call left in exception.
    ~Host() { ClearExcepInfo(&exception); }

    ComPtr<IDispatch> control;
    // Starts zeroed, so the first ClearExcepInfo has nothing to free.
    EXCEPINFO exception{};
    uint32_t argumentError = 0;
};

// Restores the module-wide ShowMessageBox value that the test changes.
class ShowMessageBoxGuard {
  public:
    // A fresh Host is enough, because the value is shared by the whole module; the test changes
    // it.
    ~ShowMessageBoxGuard() {
        Host host;
        host.Put(DISPID_ShowMessageBox, Typed(VT_BOOL, VARIANT_TRUE));
    }
};

// The result strings in DISPID order, 3 to 18.
std::vector<std::u16string> AllTexts(Host& host) {
    // There are 16 ids from DISPID_GetFileName (3) to DISPID_GetLastError (18), and index = id -
    // 3: texts[0] is the file name, texts[2] the title, texts[15] the last error.
    std::vector<std::u16string> texts;
    for (DISPID id = DISPID_GetFileName; id <= DISPID_GetLastError; ++id)
        texts.push_back(host.Call(id));
    return texts;
}

} // namespace

TEST(SonoprobeCtrlCtrl, EveryMemberAnswersWithTheTypeOfTheTypeLibrary) {
    testsupport::MessageBoxCapture boxes;
    Host host;
    ASSERT_EQ(S_OK, host.PutPath(Samples + "tagged-cbr.mp3"));
    std::vector<std::u16string> texts = AllTexts(host);
    EXPECT_EQ(u"tagged-cbr.mp3", texts[0]);
    EXPECT_EQ(u"0.01 Mb ( 8,935 bytes )", texts[1]);
    EXPECT_EQ(u"Sample Tone", texts[2]);
    EXPECT_EQ(u"Orvane Test Orchestra", texts[3]);
    // The codec's index is worked out from its DISPID, and only the "MPA" prefix is compared.
    EXPECT_EQ(u"MPA", texts[DISPID_GetCodec - DISPID_GetFileName].substr(0, 3));
    EXPECT_EQ(u"", texts.back()) << "no error";
    EXPECT_EQ(0, host.Result());

    struct Case {
        DISPID id;
        uint16_t flags;
        VARTYPE type;
    } cases[] = {
        {DISPID_ShowMessageBox, DISPATCH_PROPERTYGET, VT_BOOL},
        {DISPID_CodePage, DISPATCH_PROPERTYGET, VT_UI4},
        {DISPID_GetResult, DISPATCH_METHOD, VT_I2},
        // Callers that cannot tell a method from a property use both flags.
        {DISPID_GetLength, DISPATCH_METHOD | DISPATCH_PROPERTYGET, VT_BSTR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ScopedVariant result;
        EXPECT_EQ(S_OK, host.Invoke(c.id, c.flags, {}, result.get()));
        EXPECT_EQ(c.type, result->vt);
    }
    // WriteID3v2Tags takes nine arguments. The names test shows sFile at 0, sTrackNum at 7 and
    // bUseUnicode at 8, so eight strings come before the bool. Only the VT_BOOL type of the result
    // is checked, not whether the write succeeded.
    std::vector<VARIANT> tagArguments;
    for (int i = 0; i < 8; ++i)
        tagArguments.push_back(Text(u"x"));
    tagArguments.push_back(Typed(VT_BOOL, VARIANT_TRUE));
    ScopedVariant written;
    EXPECT_EQ(S_OK,
              host.Invoke(DISPID_WriteID3v2Tags, DISPATCH_METHOD, tagArguments, written.get()));
    EXPECT_EQ(VT_BOOL, written->vt);
}

// The cases show that lookup ignores case, as with "showmessagebox" and "GETADDITIONALINFO".
TEST(SonoprobeCtrlCtrl, NamesOfTheTypeLibraryLeadToTheirDispids) {
    Host host;
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {
        {u"_FilePath", 0},        {u"FilePath", 1},           {u"showmessagebox", 2},
        {u"GetFileName", 3},      {u"GetFileSize", 4},        {u"GetFileTitle", 5},
        {u"GetArtist", 6},        {u"GetAlbum", 7},           {u"GetGenre", 8},
        {u"GetYear", 9},          {u"GetComment", 10},        {u"GetTrackNum", 11},
        {u"GetSamplingRate", 12}, {u"GetCodec", 13},          {u"GetChannels", 14},
        {u"GetBitrate", 15},      {u"GETADDITIONALINFO", 16}, {u"GetLength", 17},
        {u"GetLastError", 18},    {u"GetResult", 19},         {u"WriteID3v2Tags", 20},
        {u"CodePage", 21},
    };
    for (const Case& c : cases) {
        // Seeded with -5 so the check proves the control wrote the id.
        DISPID id = -5;
        EXPECT_EQ(S_OK, host.control->GetIDsOfNames(IID_NULL, &c.name, 1, 0, &id)) << U8(c.name);
        EXPECT_EQ(c.id, id) << U8(c.name);
    }
    // With several names, the first is the member and the rest are its parameters, answered with
    // their positions in the call.
    const char16_t* withParameters[] = {u"WriteID3v2Tags", u"sFile", u"sTrackNum", u"bUseUnicode"};
    DISPID ids[4];
    ASSERT_EQ(S_OK, host.control->GetIDsOfNames(IID_NULL, withParameters, 4, 0, ids));
    EXPECT_EQ((std::vector<DISPID>{20, 0, 7, 8}), std::vector<DISPID>(ids, ids + 4));

    const char16_t* unknown = u"GetDuration";
    DISPID id = 0;
    // An unknown name fails and sets its slot to DISPID_UNKNOWN. A riid other than IID_NULL is
    // refused before any lookup.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, host.control->GetIDsOfNames(IID_NULL, &unknown, 1, 0, &id));
    EXPECT_EQ(DISPID_UNKNOWN, id);
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              host.control->GetIDsOfNames(IID_IDispatch, &unknown, 1, 0, &id));
}

// Both the FilePath property and the default value (DISPID 0) are write-only. A get reports
// CTL_E_GETNOTSUPPORTED through the exception and leaves the result VT_EMPTY. The file name from
// the earlier analysis still answers, so the failed get reset nothing.
TEST(SonoprobeCtrlCtrl, ReadingFilePathOrTheDefaultValueFailsAndChangesNothing) {
    testsupport::MessageBoxCapture boxes;
    Host host;
    ASSERT_EQ(S_OK, host.PutPath(Samples + "tone.flac"));
    for (DISPID id : {DISPID_FilePath, DISPID_FilePathValue}) {
        SCOPED_TRACE(id);
        ScopedVariant result;
        EXPECT_EQ(DISP_E_EXCEPTION, host.Invoke(id, DISPATCH_PROPERTYGET, {}, result.get()));
        EXPECT_EQ(CTL_E_GETNOTSUPPORTED, host.exception.scode);
        EXPECT_EQ(u"Property is write-only", AutomationStringText(host.exception.bstrDescription));
        EXPECT_EQ(VT_EMPTY, result->vt);
        EXPECT_EQ(u"tone.flac", host.Call(DISPID_GetFileName));
    }
}

// The default value behaves like FilePath: putting it runs the analysis.
TEST(SonoprobeCtrlCtrl, PuttingTheDefaultValueRunsTheAnalysis) {
    testsupport::MessageBoxCapture boxes;
    Host host;
    // Quotes are removed before the file is opened.
    ASSERT_EQ(S_OK,
              host.Put(DISPID_FilePathValue, Text(Utf8ToUtf16("\"" + Samples + "tone.wv\""))));
    EXPECT_EQ(u"tone.wv", host.Call(DISPID_GetFileName));
    EXPECT_EQ(0, host.Result());
    EXPECT_NE(u"", host.Call(DISPID_GetSamplingRate));
}

// Every Get must hand out a string of its own. Overwriting the first copy must not change what the
// second call returns.
TEST(SonoprobeCtrlCtrl, EachGetReturnsAFreshStringThatTheCallerFrees) {
    testsupport::MessageBoxCapture boxes;
    Host host;
    ASSERT_EQ(S_OK, host.PutPath(Samples + "tagged-cbr.mp3"));
    for (DISPID id = DISPID_GetFileName; id <= DISPID_GetLastError; ++id) {
        SCOPED_TRACE(id);
        ScopedVariant first;
        ScopedVariant second;
        ASSERT_EQ(S_OK, host.Invoke(id, DISPATCH_METHOD, {}, first.get()));
        const std::u16string text = AutomationStringText(first->bstrVal);
        // The caller may do what it likes with its copy.
        for (uint32_t i = 0; i < SysStringLen(first->bstrVal); ++i)
            first->bstrVal[i] = u'#';
        ASSERT_EQ(S_OK, host.Invoke(id, DISPATCH_METHOD, {}, second.get()));
        EXPECT_EQ(U8(text), U8(AutomationStringText(second->bstrVal)));
        // Pointers are compared only for non-empty text.
        if (!text.empty()) {
            EXPECT_NE(first->bstrVal, second->bstrVal);
        }
        // A caller that wants no result gets none and loses nothing.
        EXPECT_EQ(S_OK, host.Invoke(id, DISPATCH_METHOD, {}, nullptr));
    }
}

TEST(SonoprobeCtrlCtrl, ASecondAnalysisLeavesNothingOfTheFirst) {
    testsupport::MessageBoxCapture boxes;
    testsupport::TempDir dir;
    Host host;
    ASSERT_EQ(S_OK, host.PutPath(Samples + "tagged-cbr.mp3"));
    // The second put names a file that does not exist in the temporary folder.
    ASSERT_EQ(S_OK, host.PutPath(dir.path() + "/gone.mp3"));
    // The failed analysis clears everything but the file name and the error. Result 2 marks the
    // failure.
    std::vector<std::u16string> expected(16);
    expected[0] = u"gone.mp3";
    expected[15] = u"Cannot open file gone.mp3!";
    EXPECT_EQ(expected, AllTexts(host));
    EXPECT_EQ(2, host.Result());

    // A successful analysis then clears the title left by the first file and the error left by the
    // second.
    ASSERT_EQ(S_OK, host.PutPath(Samples + "mono-22050.wav"));
    std::vector<std::u16string> texts = AllTexts(host);
    EXPECT_EQ(u"", texts[2]) << "no title of the tagged file";
    EXPECT_EQ(u"", texts[15]) << "no error of the missing file";
    EXPECT_EQ(0, host.Result());
}

// Only VARIANT_TRUE (-1) is stored as true, so a raw 1 or 0x7FFF reads back false. A VT_I4 1 is
// converted first and becomes true. The second Host shows that the value is module-wide. Each put
// of a missing file shows one box only when the stored value is true.
TEST(SonoprobeCtrlCtrl, ShowMessageBoxStoresTrueOnlyForTheAutomationTrueValue) {
    ShowMessageBoxGuard restore;
    testsupport::MessageBoxCapture boxes;
    testsupport::TempDir dir;
    Host host;
    Host other;
    struct Case {
        const char* what;
        VARIANT value;
        bool stored;
    } cases[] = {
        {"automation true", Typed(VT_BOOL, VARIANT_TRUE), true},
        {"raw 1", Typed(VT_BOOL, 1), false},
        {"raw 0x7FFF", Typed(VT_BOOL, 0x7FFF), false},
        {"false", Typed(VT_BOOL, VARIANT_FALSE), false},
        // Other types are converted first, and a converted true is the automation true.
        {"the number 1", Typed(VT_I4, 1), true},
        {"the text false", Text(u"false"), false},
    };
    // The loop does not take c as const because each value goes to Put, which clears it, so each
    // case's VARIANT is used exactly once.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(S_OK, host.Put(DISPID_ShowMessageBox, c.value));
        EXPECT_EQ(c.stored, host.ShowMessageBox());
        EXPECT_EQ(c.stored, other.ShowMessageBox()) << "one value for the whole module";
        size_t before = boxes.shown().size();
        ASSERT_EQ(S_OK, host.PutPath(dir.path() + "/missing.wav"));
        // The missing file shows one more box only when the stored value is true.
        EXPECT_EQ(c.stored ? before + 1 : before, boxes.shown().size());
    }
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(u"Error!", boxes.shown().back().caption);
    EXPECT_EQ(u"Cannot open file missing.wav!", boxes.shown().back().text);
}

// Any 32-bit code page, even 0xFFFFFFFF, is stored and read back unchanged, and the put marks the
// control dirty. Save with fClearDirty true clears the mark.
TEST(SonoprobeCtrlCtrl, CodePageIsStoredUnvalidatedAndMarksTheControlModified) {
    Host host;
    auto persistence = host.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, persistence->InitNew());
    EXPECT_EQ(S_FALSE, persistence->IsDirty());
    for (uint32_t codePage : {1251u, 0xFFFFFFFFu, 12345u}) {
        // ulVal is written after Typed sets lVal; both share the same union storage.
        VARIANT value = Typed(VT_UI4, 0);
        value.ulVal = codePage;
        ASSERT_EQ(S_OK, host.Put(DISPID_CodePage, value));
        ScopedVariant back;
        ASSERT_EQ(S_OK, host.Invoke(DISPID_CodePage, DISPATCH_PROPERTYGET, {}, back.get()));
        EXPECT_EQ(codePage, back->ulVal);
    }
    EXPECT_EQ(S_OK, persistence->IsDirty());
    auto stream = MemoryStream::Create();
    ASSERT_EQ(S_OK, persistence->Save(stream.Get(), true));
    EXPECT_EQ(S_FALSE, persistence->IsDirty());
    // Out of range for the unsigned property: refused by the call, not stored.
    EXPECT_EQ(DISP_E_OVERFLOW, host.Put(DISPID_CodePage, Typed(VT_I4, -1)));
    EXPECT_EQ(0u, host.argumentError);
    EXPECT_EQ(S_FALSE, persistence->IsDirty());
}

// The symlink gives the unreadable sysfs file a .wav name. The read error fails the put with
// DISP_E_EXCEPTION: the scode carries EIO as an HRESULT, the description names the file, and the
// source is the control's ProgID.
TEST(SonoprobeCtrlCtrl, AnErrorDuringTheAnalysisFailsTheCallWithItsDescription) {
    // A file the system refuses to read: sysfs answers EIO for this attribute.
    const char* refusing = "/sys/devices/system/cpu/power/autosuspend_delay_ms";
    if (!std::filesystem::exists(refusing))
        GTEST_SKIP() << "no file that fails to read on this system";
    testsupport::TempDir dir;
    std::filesystem::create_symlink(refusing, dir.path() + "/refusing.wav");
    Host host;
    auto persistence = host.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, persistence->InitNew());
    EXPECT_EQ(DISP_E_EXCEPTION, host.PutPath(dir.path() + "/refusing.wav"));
    EXPECT_EQ(HResultFromErrno(EIO), host.exception.scode);
    EXPECT_NE(std::string::npos,
              U8(AutomationStringText(host.exception.bstrDescription)).find("refusing.wav"));
    EXPECT_EQ(u"SONOPROBECTRL.SonoprobeCtrlCtrl.1",
              AutomationStringText(host.exception.bstrSource));
    // The analysis stopped where it was: the reset result stays and nothing is tidied.
    EXPECT_EQ(0, host.Result());
    EXPECT_EQ(u"", host.Call(DISPID_GetLastError));
    EXPECT_EQ(u"refusing.wav", host.Call(DISPID_GetFileName));
    EXPECT_EQ(S_FALSE, persistence->IsDirty()) << "a failed put does not mark the control";
}

// GetSizeMax reports 16 bytes, the same length as the saved stream.
TEST(SonoprobeCtrlCtrl, PersistedStreamHoldsVersionExtentAndNoProperty) {
    Host host;
    auto persistence = host.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, persistence->InitNew());
    uint64_t size = 0;
    ASSERT_EQ(S_OK, persistence->GetSizeMax(&size));
    EXPECT_EQ(16u, size);
    CLSID clsid{};
    ASSERT_EQ(S_OK, persistence->GetClassID(&clsid));
    EXPECT_EQ(CLSID_SonoprobeCtrl, clsid);

    // The hosts' dialog templates: a zero license-key length, then the stream.
    const std::vector<uint8_t> templateData = {0, 0, 0,    0,    0x00, 0x00, 0x01, 0x00, 0x23, 0x01,
                                               0, 0, 0x3E, 0x01, 0,    0,    0,    0,    0,    0};
    // Drops the first four bytes of the template, the zero license-key length, leaving the 16-byte
    // stream that Save must produce.
    const std::vector<uint8_t> stream(templateData.begin() + 4, templateData.end());
    auto saved = MemoryStream::Create();
    // CodePage is set before the save, yet the bytes still match the template, which shows the
    // property is not persisted.
    ASSERT_EQ(S_OK, host.Put(DISPID_CodePage, Typed(VT_UI4, 1251)));
    ASSERT_EQ(S_OK, persistence->Save(saved.Get(), false));
    EXPECT_EQ(stream, saved->Bytes()) << "the default extent, and no property value";

    std::vector<uint8_t> wider = stream;
    // Load accepts the changed byte 4 and Save writes it back, so the loaded bytes are kept rather
    // than reset to the default.
    wider[4] = 0x90;
    ASSERT_EQ(S_OK, persistence->Load(MemoryStream::Create(wider).Get()));
    auto resaved = MemoryStream::Create();
    ASSERT_EQ(S_OK, persistence->Save(resaved.Get(), true));
    EXPECT_EQ(wider, resaved->Bytes());

    // A 6-byte stream is too short and fails with STG_E_READFAULT. Changing byte 2 makes Load
    // return E_FAIL. Neither failure changes what the next Save writes.
    EXPECT_EQ(STG_E_READFAULT, persistence->Load(MemoryStream::Create({0, 0, 1, 0, 1, 2}).Get()));
    std::vector<uint8_t> version2 = stream;
    version2[2] = 2;
    EXPECT_EQ(E_FAIL, persistence->Load(MemoryStream::Create(version2).Get()));
    auto unchanged = MemoryStream::Create();
    ASSERT_EQ(S_OK, persistence->Save(unchanged.Get(), true));
    EXPECT_EQ(wider, unchanged->Bytes()) << "a refused stream changes nothing";
}

// The page list, and later the page title, are memory that the caller frees with CoTaskMemFree.
// The page is created through the module's class object for the listed CLSID. Apply with nothing
// changed leaves the page clean.
TEST(SonoprobeCtrlCtrl, PropertyPagesAreOnePageCaptionedGeneral) {
    Host host;
    auto pages = host.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    CAUUID list{};
    ASSERT_EQ(S_OK, pages->GetPages(&list));
    ASSERT_EQ(1u, list.cElems);
    EXPECT_EQ(CLSID_SonoprobeCtrlPropPage, list.pElems[0]);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, CSonoprobeCtrlApp::Instance().GetClassObject(list.pElems[0], IID_IClassFactory,
                                                                 factory.ReceiveVoid()));
    CoTaskMemFree(list.pElems);
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPropertyPage, page.ReceiveVoid()));
    PROPPAGEINFO info{};
    ASSERT_EQ(S_OK, page->GetPageInfo(&info));
    EXPECT_EQ(u"General", std::u16string(info.pszTitle));
    EXPECT_EQ(161, info.size.cx);
    EXPECT_EQ(65, info.size.cy);
    CoTaskMemFree(info.pszTitle);
    IUnknown* objects[] = {host.control.Get()};
    EXPECT_EQ(S_OK, page->SetObjects(1, objects));
    EXPECT_EQ(S_OK, page->Apply());
    EXPECT_EQ(S_FALSE, page->IsPageDirty());
}

// CanUnloadNow gives S_OK only when no object is alive and no lock is held. The held factory does
// not count, as the S_OK at the end of the lock checks shows.
TEST(SonoprobeCtrlCtrl, TheModuleCountsObjectsAndLocksBeforeItMayUnload) {
    CSonoprobeCtrlApp& module = CSonoprobeCtrlApp::Instance();
    ASSERT_EQ(S_OK, module.CanUnloadNow());
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK,
              module.GetClassObject(CLSID_SonoprobeCtrl, IID_IClassFactory, factory.ReceiveVoid()));
    ComPtr<IUnknown> object;
    // Aggregation is refused, and so is a request for IClassFactory from an object.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(factory.Get(), IID_IUnknown, object.ReceiveVoid()));
    EXPECT_EQ(E_NOINTERFACE,
              factory->CreateInstance(nullptr, IID_IClassFactory, object.ReceiveVoid()));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, object.ReceiveVoid()));
    EXPECT_EQ(S_FALSE, module.CanUnloadNow()) << "an object is alive";
    object.Reset();
    EXPECT_EQ(S_OK, module.CanUnloadNow());
    factory->LockServer(true);
    EXPECT_EQ(S_FALSE, module.CanUnloadNow()) << "locked";
    factory->LockServer(false);
    EXPECT_EQ(S_OK, module.CanUnloadNow());

    // Any CLSID other than the control's is refused with CLASS_E_CLASSNOTAVAILABLE.
    const CLSID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              module.GetClassObject(other, IID_IClassFactory, factory.ReceiveVoid()));
}

TEST(SonoprobeCtrlCtrl, CallsOfTheWrongShapeAreRefused) {
    Host host;
    ScopedVariant result;
    // 22 lies past the last DISPID, CodePage (21). A put to a method is refused as not found, and
    // an argument given to a method that takes none is refused as a bad count.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, host.Invoke(22, DISPATCH_METHOD, {}, result.get()));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              host.Invoke(DISPID_GetCodec, DISPATCH_PROPERTYPUT, {Text(u"x")}, nullptr));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT,
              host.Invoke(DISPID_GetCodec, DISPATCH_METHOD, {Text(u"x")}, result.get()));
    std::vector<VARIANT> tagArguments;
    for (int i = 0; i < 9; ++i)
        tagArguments.push_back(Text(u"maybe"));
    // The text "maybe" cannot become the bool bUseUnicode. Since Invoke reverses the arguments,
    // that last argument sits at rgvarg index 0.
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              host.Invoke(DISPID_WriteID3v2Tags, DISPATCH_METHOD, tagArguments, result.get()));
    EXPECT_EQ(0u, host.argumentError) << "the last argument comes first in the call";
    // Any riid other than IID_NULL is refused before the other, null, parameters are looked at.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              host.control->Invoke(DISPID_GetCodec, IID_IDispatch, 0, DISPATCH_METHOD, nullptr,
                                   result.get(), nullptr, nullptr));

    uint32_t count = 0;
    ASSERT_EQ(S_OK, host.control->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    ComPtr<ITypeInfo> info;
    // There is one type info, so index 1 is out of range.
    EXPECT_EQ(DISP_E_BADINDEX, host.control->GetTypeInfo(1, 0, info.Receive()));
    ASSERT_EQ(S_OK, host.control->GetTypeInfo(0, 0, info.Receive()));
    AutomationString name;
    AutomationString help;
    // MEMBERID_NIL asks for the documentation of the interface itself.
    ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, name.Receive(), help.Receive()));
    EXPECT_EQ(u"_DSonoprobeCtrl", name.Text());
    EXPECT_EQ(u"Dispatch interface for Orvane Sonoprobe Control", help.Text());
    ASSERT_EQ(S_OK, info->GetDocumentation(DISPID_FilePathValue, name.Receive(), help.Receive()));
    EXPECT_EQ(u"_FilePath", name.Text());
    EXPECT_EQ(u"property FilePath", help.Text());
    // A null name pointer is accepted when only the help string is wanted.
    ASSERT_EQ(S_OK, info->GetDocumentation(DISPID_GetResult, nullptr, help.Receive()));
    EXPECT_EQ(u"method GetResult", help.Text());
}
