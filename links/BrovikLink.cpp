// Link targets, the linked program, the Brovik folders and the chart readers
// of the Big Business, Brovik and Zeruvu Accounting targets.
#include "links/BrovikLink.h"
#include "app/MainLoopsRights.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "links/QuickBooksLink.h"
#include "platform/Gestalt.h"
#include "platform/Launch.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Processes.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Fills the unused creator slots of a target; the search for a running program and the launch by
// creator both skip it.
constexpr OSType kAny = kNoCreator;

// Each row gives the number compared with GLOBALVARIABLES_MENULINKTO, the name shown in messages
// and up to four creator codes. The order of the codes matters: a running program may match any of
// them, but LaunchByCreator uses only the first. A number without a row, such as 4, is not a
// target.
constexpr LinkTarget kTargets[] = {
    {1, "Brovik", {FourCC("APRO"), FourCC("AIMU"), kAny, kAny}},
    {2, "Foresight Financials", {FourCC("4D+1"), FourCC("K702"), FourCC("4D05"), FourCC("4D06")}},
    {3, "Quickbooks Pro", {FourCC("QB40"), FourCC("QBKS"), kAny, kAny}},
    {5, "Quicken", {FourCC("INTU"), kAny, kAny, kAny}},
    {6, "QuickBooks Accounts", {FourCC("Zarp"), kAny, kAny, kAny}},
    {7, "Zarb", {FourCC("Zarb"), kAny, kAny, kAny}},
    {98, "Big Business", {FourCC("BigS"), kAny, kAny, kAny}},
    {99, "Zeruvu Accounting", {FourCC("PchT"), kAny, kAny, kAny}},
};

constexpr SmallInt kLocateAlert = 1001;
constexpr SmallInt kOtherCompanyAlert = 291;
constexpr SmallInt kLinkMessages = 527;  // STR# of the accounting link's messages
constexpr SmallInt kNoCompanyNameBrovik = 15;
constexpr SmallInt kNoCompanyNameZeruvu = 16;
constexpr LongInt kRetryFlagSets = 3;  // launches tried again while memory is short

void ArrowCursor() {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}

Str255 AppName() { return Str255(QUICKBOOKSLINK_LINKTOAPPNAME); }

// The last running process whose signature is one of the target's codes.
bool FindRunningProgram(ProcessSerialNumber& found) {
    bool any = false;
    // Starting from kNoProcess makes GetNextProcess begin at the head of the process list; its
    // error at the end of the list stops the loop.
    ProcessSerialNumber psn{0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        ProcessInfoRec info{};
        // A process that can't be queried, for instance because it has just quit, is skipped and
        // the search goes on.
        if (GetProcessInformation(&psn, &info) != noErr) continue;
        for (OSType code : QUICKBOOKSLINK_LINKTYPES)
            if (code != kNoCreator && code == info.processSignature) {
                // There is no early exit, so a later match replaces an earlier one. When nothing
                // matches, found keeps the caller's value.
                found = psn;
                any = true;
            }
    }
    return any;
}

// The program the platform knows by the creator of slot 1: for target 3
// only one whose file name holds the word "Quickbooks".
OSStatus LaunchByCreator() {
    // Any error from here only sends LaunchLinkedProgram on to the remembered program; the user
    // sees no message for it.
    if (!CARBONSUPPORT_G_IMRUNNINGUNDEROSX) return fnfErr;
    const OSType creator = QUICKBOOKSLINK_LINKTYPES[0];
    if (creator == kNoCreator) return kLSApplicationNotFoundErr;
    // The program's path comes from an environment variable named after the creator. Unset and
    // empty both count as not installed.
    const char* path = std::getenv(platform::LaunchSettingName(creator).c_str());
    if (!path || !*path) return kLSApplicationNotFoundErr;
    if (GLOBALVARIABLES_MENULINKTO == 3) {
        std::string file(path);
        // Only the part after the last slash is tested, so a folder called Quickbooks does not
        // make some other program inside it pass.
        if (const auto slash = file.find_last_of('/'); slash != std::string::npos) file.erase(0, slash + 1);
        if (!BROVIKLINK_LAUNCHLINKEDPROGRAM_STRINGCONTAINS(Str255(file), Str255("Quickbooks")))
            return kLSApplicationNotFoundErr;
    }
    return platform::LaunchApplication(creator, {});
}

OSStatus LaunchRemembered() {
    // An empty name means that no program has been chosen yet; the error leads the caller on to
    // asking the user.
    if (GLOBALVARIABLES_G_QUICKBOOKSISHERE.name.empty()) return fnfErr;
    return platform::LaunchProgramFile(GLOBALVARIABLES_G_QUICKBOOKSISHERE, {});
}

// Asks the user where the program is; false when cancelled, else the launch
// result of the chosen program (remembered from now on). Which program the
// program starts is a setting of the full-access login: any other login is
// told so and nothing is asked, started or remembered. What is chosen must be
// an application; anything else is refused and not remembered.
bool LocateAndLaunch(OSStatus& err) {
    if (!mainloops::FullAccessLogin()) {
        ArrowCursor();
        mainloops::ShowRefusal();
        return false;
    }
    Str255 prompt("Please locate \"");
    prompt += AppName();
    prompt += "\".  I'll remember where it is from now on.";
    ArrowCursor();
    ParamText(prompt, Str255(), Str255(), Str255());
    // Item 2 of the alert cancels. The same prompt text then serves the file dialog.
    if (NoteAlert(kLocateAlert, nullptr) == 2) return false;
    const OSType types[] = {FourCC("APPL")};
    FSSpec chosen{};
    if (!CARBONSUPPORT_MYGETFILE(0, types, 1, prompt, chosen)) return false;
    // Tested before the choice is stored, so a document picked by mistake does not replace the
    // program remembered before.
    if (!platform::IsApplicationFile(platform::PathOfSpec(chosen))) {
        ArrowCursor();
        Str255 message("\"");
        message += Str255(chosen.name);
        message += "\" is not an application, so it was neither started nor remembered.";
        utilities::StopMessage(message);
        return false;
    }
    // Stored before the launch, so the choice is kept even if the program fails to start this
    // time.
    GLOBALVARIABLES_G_QUICKBOOKSISHERE = chosen;
    err = platform::LaunchProgramFile(chosen, {});
    // Only a shortage of memory is tried again, up to three times, which makes four launches at
    // most. The result is true even if the last one fails; err then carries the reason to the
    // caller.
    for (LongInt retry = 0; err == memFullErr && retry < kRetryFlagSets; ++retry)
        err = platform::LaunchProgramFile(chosen, {});
    return true;
}

LongInt FindBrovikFolder(const char* name) {
    LongInt dirID = 0;
    // A directory ID of 0 is not accepted as a find, because 0 is what this function returns when
    // the user cancels.
    if (GLOBALVARIABLES_PDVREFNUM != 0 &&
        CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(Str255(name), &dirID, GLOBALVARIABLES_PDVREFNUM) == noErr && dirID != 0)
        return dirID;
    // Not there: the user shows us a preferences file of the program.
    const OSType types[] = {FourCC("PREF")};
    FSSpec chosen{};
    if (!CARBONSUPPORT_MYGETFILE(FourCC("DivA"), types, 1, Str255("Where is Brovik Preferences?"), chosen)) return 0;
    // The chosen file itself is not opened; only the folder it lies in is wanted.
    return chosen.parID;
}

// The company name of a Brovik chart file ('Cnme' 128); false when it has none.
bool ChartCompanyName(const FSSpec& file, Str255& name) {
    // The current resource file is shared by the whole program, so it is noted here and put back
    // at the end. When the open fails nothing has been changed yet and the early return has
    // nothing to restore.
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&file, fsRdPerm);
    if (ref <= 0) return false;
    UseResFile(ref);
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(FourCC("Cnme"), 128, Str255("StringHandle"));
    bool found = false;
    // The resource must hold at least its length byte, or reading bytes[0] would go past its end.
    if (h && *h && GetHandleSize(h) >= 1) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        // The length byte is not relied on beyond the size of the resource: with 6 bytes in the
        // handle and a length byte of 200, the name gets 5 bytes. A length of 0 gives an empty
        // name that still counts as found.
        const std::size_t length = std::min<std::size_t>(bytes[0], std::size_t(GetHandleSize(h) - 1));
        name = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1), length));
        found = true;
    }
    // Released before the file is closed, since closing a resource file disposes of the resources
    // loaded from it and h would no longer be valid.
    if (h) ReleaseResource(h);
    CloseResFile(ref);
    if (previous > 0) UseResFile(previous);
    return found;
}

void ReportNoCompanyName(SmallInt item) {
    Str255 text;
    GetIndString(text, kLinkMessages, item);
    ArrowCursor();
    utilities::StopMessage(text);
}

// The chart file of a Brovik-family list form: "Chart of Accounts" in the
// folder, or the user's choice; false when cancelled.
bool BrovikChartFile(bool useDefault, LongInt folder, FSSpec& file) {
    if (useDefault) {
        // The file is named without a look at the disk. If it is missing, ChartCompanyName fails
        // to open it and the message about the missing company name appears.
        file = FSSpec{};
        file.vRefNum = CARBONSUPPORT_ORIGINALVOLUME;
        file.parID = folder;
        file.name = Str63("Chart of Accounts");
        return true;
    }
    return links::ChooseChartFile(file);
}

// The list forms of the Brovik and Zeruvu Accounting charts.
bool ReadBrovikFamilyList(ListHandle& list, const FSSpec& file, const links::ChartFormat& format,
                          SmallInt noNameItem, bool writeChartList) {
    Str255 company;
    if (!ChartCompanyName(file, company)) {
        ReportNoCompanyName(noNameItem);
        return false;
    }
    // Asks only when an earlier read left a name that differs; case is ignored but diacritics
    // count. Item 1 of the alert stops, and nothing has been changed by then.
    if (!QUICKBOOKSLINK_BROVIKCONAME.empty() &&
        !EqualString(Str255(QUICKBOOKSLINK_BROVIKCONAME), company, false, true)) {
        ArrowCursor();
        ParamText(company, Str255(QUICKBOOKSLINK_BROVIKCONAME), Str255(), Str255());
        if (CautionAlert(kOtherCompanyAlert, nullptr) == 1) return false;
    }
    std::vector<std::string> accounts;
    if (!links::ReadChartOrTell(file, format, links::kChartAccountMax, accounts)) return false;
    // The saved chart list is written before the company name and the visible list change, so a
    // failed write leaves both as they were.
    if (writeChartList) {
        if (const OSErr err = links::WriteChartList(accounts); err != noErr) {
            links::ReportChartFailure("The accounts could not be saved: " + links::ChartListNotWritten(err) +
                                      ".  The accounts read before are kept.");
            return false;
        }
    }
    // Remembered only once the chart was read and, where asked for, saved. Set earlier, a failed
    // read would silence the question about another company next time.
    QUICKBOOKSLINK_BROVIKCONAME = PStr<50>(company);
    links::FillAccountList(list, accounts, true);
    ArrowCursor();
    return true;
}

}  // namespace

// ---- Link targets --------------------------------------------------------------------------------

const LinkTarget* FindLinkTarget(SmallInt target) {
    for (const LinkTarget& t : kTargets)
        if (t.target == target) return &t;
    return nullptr;
}

void BROVIKLINK_SETRIGHTLINKS() {
    const LinkTarget* t = FindLinkTarget(GLOBALVARIABLES_MENULINKTO);
    // An unknown target leaves the name and the codes of the previous one in place.
    if (!t) return;
    QUICKBOOKSLINK_LINKTOAPPNAME = Str32(t->appName);
    for (int slot = 0; slot < 4; ++slot) QUICKBOOKSLINK_LINKTYPES[slot] = t->creators[slot];
}

// ---- The linked program --------------------------------------------------------------------------

bool BROVIKLINK_LAUNCHLINKEDPROGRAM_STRINGCONTAINS(const Str255& text, const Str255& word) {
    // Both copies are put in upper case so that case does not matter; the diacritics are kept and
    // must agree.
    Str255 t = text, w = word;
    UpperString(t, true);
    UpperString(w, true);
    if (t == w) return true;
    const std::string_view tb = t.bytes(), wb = w.bytes();
    // An empty word is found only in an empty text, through the equality test above. A word as
    // long as the text or longer can't match once that test has failed.
    if (wb.empty() || wb.size() >= tb.size()) return false;
    // Positions from 1 to length(text) - length(word): at least one character follows.
    for (std::size_t p = 0; p + wb.size() < tb.size(); ++p)
        if (tb.compare(p, wb.size(), wb) == 0) return true;
    return false;
}

bool LaunchLinkedProgram() {
    // Must come first: the search for a running program and the launch by creator both read the
    // codes set here.
    BROVIKLINK_SETRIGHTLINKS();
    ProcessSerialNumber running{};
    // If the running program can't be brought to the front, the launch attempts below are still
    // made.
    if (FindRunningProgram(running) && SetFrontProcess(&running) == noErr) return true;

    // Each step runs only when the one before it failed, and its result replaces the earlier
    // error. The user is asked last, and a false from LocateAndLaunch ends quietly because the
    // user either cancelled or has already been told why.
    OSStatus err = LaunchByCreator();
    if (err != noErr) err = LaunchRemembered();
    if (err != noErr && !LocateAndLaunch(err)) return false;
    // Only negative results count as failures; a positive status is taken as started.
    if (err >= 0) return true;

    ArrowCursor();
    Str255 message;
    if (err == memFullErr) {
        message = Str255("There isn't enough memory to load ");
        message += AppName();
        message += ".  Just double click on it from the Finder.";
    } else {
        message = Str255("Error #" + std::to_string(err) + " trying to launch ");
        message += AppName();
        message += ".  Just double click on it from the Finder.";
    }
    utilities::StopMessage(message);
    return false;
}

LongInt FindBrovikPrefs() { return FindBrovikFolder("Brovik Preferences Folder"); }
LongInt FindBrovikPrefs1() { return FindBrovikFolder("Brovik Folder"); }

bool BROVIKLINK_APPLEEVENTSSUPPORTED() {
    LongInt response = 0;
    // Bit 0 of the response says that Apple events are present; a failing Gestalt call means they
    // are not.
    return Gestalt(FourCC("evnt"), &response) == noErr && (response & 1) != 0;
}

bool BROVIKLINK_LAUNCHFILTER(const CatInfo* info) {
    // As in the Standard File filters, true leaves a file out of the list and false shows it. An
    // entry without catalog information is left out.
    if (!info) return true;
    for (OSType code : QUICKBOOKSLINK_LINKTYPES)
        if (info->finderInfo.fdCreator == code) return false;
    return true;
}

SmallInt BROVIKLINK_MAKEINVISIBLE(const Str255& name, LongInt dirID) {
    FInfo info{};
    // The present Finder information is read first so that only the invisible bit is added and the
    // type, creator and other flags are written back unchanged.
    OSErr err = HGetFInfo(0, dirID, name, &info);
    if (err != noErr) return err;
    info.fdFlags |= kIsInvisible;
    return HSetFInfo(0, dirID, name, &info);
}

// ---- Charts of accounts ---------------------------------------------------------------------------

bool BROVIKLINK_READBIGBUSINESSLIST(ListHandle& list, DialogPtr, bool useSaved, LongInt) {
    return links::ReadListForm(list, useSaved, links::kBigBusinessChart, {FourCC("BigS"), kAny, kAny, kAny});
}

bool ReadBrovikList(ListHandle& list, DialogPtr, bool useDefault, LongInt folder) {
    FSSpec file{};
    if (!BrovikChartFile(useDefault, folder, file)) return false;
    // The last argument has the accounts saved as the chart list as well; the Zeruvu Accounting
    // form below passes false and only fills the list.
    return ReadBrovikFamilyList(list, file, links::kBrovikChart, kNoCompanyNameBrovik, true);
}

bool BROVIKLINK_READZERUVUACCTLIST(ListHandle& list, DialogPtr, bool useDefault, LongInt folder) {
    // Needed only when the user picks the file; with useDefault the file is named without the link
    // globals.
    if (!useDefault) BROVIKLINK_SETRIGHTLINKS();
    FSSpec file{};
    if (!BrovikChartFile(useDefault, folder, file)) return false;
    return ReadBrovikFamilyList(list, file, links::kZeruvuAcctChart, kNoCompanyNameZeruvu, false);
}

bool ReadBrovikListIntoMemory(const FSSpec& file, COARec**& head) {
    Str255 company;
    if (!ChartCompanyName(file, company)) {
        ReportNoCompanyName(kNoCompanyNameBrovik);
        return false;
    }
    // Unlike the list forms, this takes over the company name without asking whether a different
    // company is meant.
    QUICKBOOKSLINK_BROVIKCONAME = PStr<50>(company);
    std::vector<std::string> accounts;
    if (!links::ReadChartOrTell(file, links::kBrovikChart, links::kChainAccountMax, accounts)) return false;
    // Reached only after a complete read, so on a failure the caller's chain stays as it was.
    links::AppendAccountsToChain(head, accounts);
    return true;
}
