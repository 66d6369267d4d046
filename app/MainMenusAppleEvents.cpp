// The Apple events the program answers: open application, open documents
// (the accounting program's chart-of-accounts hand-off files), print
// documents, quit and preferences.
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "app/NewPrefsDialog.h"
#include "links/CompanyRequests.h"
#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr OSType kHandOffCreator = FourCC("QB40");
constexpr OSType kHandOffTypes[] = {FourCC("DivA"), FourCC("TEXT")};

struct InstalledHandler {
    AEEventID id;
    AEEventHandlerProcPtr handler;
};
const InstalledHandler kHandlers[] = {
    {kAEOpenApplication, &MAINMENUS_HANDLEOAPP}, {kAEOpenDocuments, &MAINMENUS_HANDLEODOC},
    {kAEPrintDocuments, &MAINMENUS_HANDLEPDOC},  {kAEQuitApplication, &MAINMENUS_HANDLEQUIT},
    {kAEShowPreferences, &MAINMENUS_HANDLEAEPREFS},
};

// "Error #<err>" followed by tail, in the note alert.
void ReportOpenError(OSErr err, const char* tail) {
    Str255 number;
    NumToString(err, number);
    Str255 text("Error #");
    text += number;
    text += Str255(tail);
    utilities::NoteMessage(text);
}

}  // namespace

void MAINMENUS_SETUPAPPLEEVENTS() {
    for (const InstalledHandler& h : kHandlers)
        KeepTheErr(AEInstallEventHandler(kCoreEventClass, h.id, NewAEEventHandlerUPP(h.handler), 0, false));
}

void MAINMENUS_DOHIGHLEVELEVENT(const EventRecord& event) { KeepTheErr(AEProcessAppleEvent(event)); }

SmallInt MAINMENUS_MYGOTREQUIREDPARAMS(const AppleEvent& event) {
    DescType returnedType = 0;
    Size actualSize = 0;
    const OSErr err = KeepTheErr(
        AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, &returnedType, nullptr, 0, &actualSize));
    return err == errAEDescNotFound ? SmallInt(noErr) : SmallInt(errAEEventNotHandled);
}

bool MAINMENUS_VALIDAEFILE(const FInfo& info) {
    if (info.fdCreator != kHandOffCreator) return false;
    for (OSType type : kHandOffTypes)
        if (info.fdType == type) return true;
    return false;
}

OSErr MAINMENUS_HANDLEOAPP(const AppleEvent*, AppleEvent*, long) {
    utilities::NoteMessage(Str255("open app"));
    return noErr;
}

OSErr MAINMENUS_HANDLEODOC(const AppleEvent* event, AppleEvent*, long) {
    // 1. The direct object as a list of files.
    AEDescList docList;
    OSErr err = KeepTheErr(AEGetParamDesc(event, keyDirectObject, typeAEList, &docList));
    if (err != noErr) {
        ReportOpenError(err, " reported when trying to open the file(s).");
        return err;
    }

    // 2. to 4. Every file of the list that is a hand-off file.
    err = MAINMENUS_MYGOTREQUIREDPARAMS(*event);
    if (err == noErr) {
        LongInt count = 0;
        err = KeepTheErr(AECountItems(&docList, &count));
        // Each item's steps set the error code afresh: what remains after
        // the loop is the result of the last item.
        for (LongInt index = 1; index <= count; ++index) {
            FSSpec spec{};
            AEKeyword keyword = 0;
            DescType returnedType = 0;
            Size actualSize = 0;
            err = KeepTheErr(AEGetNthPtr(&docList, index, typeFSS, &keyword, &returnedType, &spec, Size(sizeof spec),
                                         &actualSize));
            if (err != noErr) continue;
            FInfo info{};
            err = KeepTheErr(FSpGetFInfo(&spec, &info));
            if (err == noErr && MAINMENUS_VALIDAEFILE(info)) {
                // Only a chart hand-off ("COA" and an EIN, in the hand-off
                // folder) is read, once its company is the open one, and
                // only for a login that may set up the accounting link: for
                // any other the company stays and the hand-off waits.
                if (!mainloops::RefuseDoor(mainloops::Door::AccountingLinkSetup) &&
                    QUICKBOOKSLINK_QBCHECKCOMPANY(spec))
                    QUICKBOOKSLINK_QBREADCOA(spec);
                err = KeepTheErr(noErr);
            }
        }
    }
    AEDisposeDesc(&docList);

    // 5.
    if (err != noErr) {
        ReportOpenError(err, " reported when trying to open the file.");
        return err;
    }
    return noErr;
}

OSErr MAINMENUS_HANDLEPDOC(const AppleEvent*, AppleEvent*, long) { return noErr; }

OSErr MAINMENUS_HANDLEQUIT(const AppleEvent* event, AppleEvent*, long) {
    MAINMENUS_MYGOTREQUIREDPARAMS(*event);
    MAINMENUS_HANDLEFILE(kQuitItem);
    return GLOBALVARIABLES_DONEFLAG ? noErr : userCanceledErr;
}

OSErr MAINMENUS_HANDLEAEPREFS(const AppleEvent* event, AppleEvent*, long) {
    const OSErr err = KeepTheErr(MAINMENUS_MYGOTREQUIREDPARAMS(*event));
    if (err != noErr) return err;
    const hmhelp::MainHelpHidden hidden;
    NEWPREFS_HANDLENEWPREFS(kPrefsProgramPage);
    return noErr;
}

OSErr MAINMENUS_HANDLESCREENCHANGE(const AppleEvent*, AppleEvent*, long) { return noErr; }
