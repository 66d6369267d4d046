#include "company/MultiMainDLogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

// An employee file that could not be saved, named.
Str255 SaveFailedText(const Str255& name, OSErr err) {
    return Str255("Error number " + std::to_string(err) + " saving the file \"" + name.utf8() + "\".  Operation failed.");
}

// The save question about the loaded employee: caution alert 1000, ^0 the
// employee, ^1 what is about to happen; button 1 saves, 3 cancels.
constexpr SmallInt kSaveChangesAlert = 1000;
constexpr DialogItemIndex kSaveChangesSave = 1;
constexpr DialogItemIndex kSaveChangesCancel = 3;

constexpr SmallInt kNamingDialog = 615;
constexpr uint8_t kEscape = 27;
// The list-box item of the main window's employee list.
constexpr SmallInt kEmployeeListItem = 5;
constexpr DialogItemIndex kNameFieldItem = 20;  // the Employees tab's name field
// The main window's item that names the current employee list (Payroll Items and HR tabs).
constexpr DialogItemIndex kListNameItem = 10;
// Entry of GLOBALVARIABLES_NEWP7MENUS: the employee-lists menu.
constexpr int kListsMenuEntry = 14;
constexpr OSType kPayHistoryFileType = FourCC("Pr08");

DefaultBlock* Defaults() { return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr; }

bool Same(const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); }

LongInt EmployeesFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

// A message in alert 1045: a refusal or failure (stop) or a note.
using utilities::NoteMessage;
using utilities::StopMessage;

// Items of the naming dialog.
enum : DialogItemIndex { kNamingOK = 1, kNamingCancel = 2, kNamingMessage = 3, kNamingField = 5 };

Handle ItemHandle(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemHandle(dialog, item); }

// What the naming dialog takes before the standard handling of ModalDialog
// (Return and Enter OK, Escape and Command-period Cancel): Command-W cancels
// too, and updates of the windows underneath are drawn.
bool NamingDialogFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what == keyDown || event->what == autoKey) {
        const char c = char(event->message & charCodeMask);
        if ((event->modifiers & cmdKey) && (c == 'w' || c == 'W')) {
            *itemHit = kNamingCancel;
            return true;
        }
    } else if (event->what == updateEvt && EventWindow(*event) != dialog) {
        DotheUpdate(*event);
    }
    return false;
}

// The name of the current employee list (DefaultBlock file-name entry 2).
Str255 CurrentListName() {
    DefaultBlock* d = Defaults();
    return d ? Str255(d->fileNames[kFileEmployeeList]) : Str255();
}

// A typed name made usable as a file name: ESC, ":" and every other control
// character become "-", and a name the platform keeps for itself ("." and
// "..", or one beginning "._") gets a "-" for its first character. "/" stays:
// the platform stores it in the file's name on disk as ":".
Str255 CleanName(const Str255& typed) {
    std::string s(typed.bytes());
    for (char& c : s) {
        if (uint8_t(c) < 0x20 || uint8_t(c) == kEscape || c == ':') c = '-';
    }
    if (s == "." || s == ".." || (s.size() >= 2 && s[0] == '.' && s[1] == '_')) s[0] = '-';
    return Str255::fromBytes(s);
}

// A name is taken when the employee file or its pay history exists in the
// employees folder, as the platform's name mapping finds them (names that
// differ only in case or diacritical marks, or in "/" against ":" on disk,
// are the same name).
bool NameTaken(const Str255& name) {
    FSSpec spec;
    if (DISKUTILS_EMPLOYEEFILESPEC(name, EmployeesFolder(), &spec) == noErr) return true;
    return DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(name), EmployeesFolder(), &spec) == noErr;
}

Str255 ExistsMessage(const Str255& name) {
    Str255 m("A file with the name ");
    m += utilities::Quoted(name);
    m += " already exists!  Please provide a different name.";
    return m;
}

Str255 EmptyMessage() { return Str255("You must provide a name to save the employee as before continuing."); }

Str255 TooLongMessage(const Str255& name) {
    Str255 m("The name ");
    m += utilities::Quoted(name);
    m += " is ";
    Str255 n;
    NumToString(long(name.size()) - long(kMaxEmployeeNameLength), n);
    m += n;
    m += " characters too long to be used.  Please shorten it.";
    return m;
}

// ---- Employee list files ---------------------------------------------------------

// Enters name into the list file listName of the employees folder in sorted
// place, nothing when it is there already: the list editor's insertion of
// the shown employee, with the list and the shown name set for the call. The
// result is that of writing the list.
OSErr AddNameToList(const Str255& listName, const Str255& name) {
    DefaultBlock* d = Defaults();
    if (!d || !GLOBALVARIABLES_EZDATAHANDLE) return noErr;
    const PStr<33> keptList = d->fileNames[kFileEmployeeList];
    const Str255 keptTitle = TheTabData().title;
    d->fileNames[kFileEmployeeList] = PStr<33>(listName);
    TheTabData().title = name;
    GLOBALVARIABLES_THEERR = noErr;
    EZENTRYEDITOR_ADDCURRENTEMPLOYEE();  // its result is the list's code in GLOBALVARIABLES_THEERR
    const OSErr err = GLOBALVARIABLES_THEERR;
    d->fileNames[kFileEmployeeList] = keptList;
    TheTabData().title = keptTitle;
    return err;
}

// ---- The employee file's data fork --------------------------------------------------

const recordstore::Layout* LayoutOf(std::string_view typeName) {
    for (const recordstore::RecordType& t : recordstore::RecordTypes()) {
        if (t.name == typeName) return &t.layout;
    }
    return nullptr;
}

// Appends the stored (big-endian) form of a record to an image.
void AppendStored(std::vector<uint8_t>& image, const void* record, std::size_t size, std::string_view typeName) {
    const std::size_t at = image.size();
    image.resize(at + size);
    std::memcpy(image.data() + at, record, size);
    if (const recordstore::Layout* layout = LayoutOf(typeName))
        recordstore::ConvertFields(image.data() + at, *layout, LongInt(size));
}

// Rewrites the whole data fork: the master record, then the settings of the
// three chains (incomes of kind 1 only: the built-in pay lines are never
// stored). The new contents are made in memory and written in one piece,
// then the fork is cut after them.
OSErr WriteDataFork(const Str255& name, LongInt folder, const NewRecord& record) {
    NewRecord stored = record;
    for (int entry = 0; entry <= 10; ++entry) stored.fileDirIDs[entry] = UTILITIES_REFNUMTOID(stored.fileDirIDs[entry]);
    std::vector<uint8_t> image;
    AppendStored(image, &stored, sizeof stored, "NewRecord");
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next) {
        if ((**h).rec.kind == kItemIncome) AppendStored(image, &(**h).rec, sizeof(OtherRecord), "OtherRecord");
    }
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER}) {
        for (RecInMemHndl h = head; h; h = (**h).next) AppendStored(image, &(**h).rec, sizeof(OtherRecord), "OtherRecord");
    }

    FSSpec spec;
    OSErr err = DISKUTILS_EMPLOYEEFILESPEC(name, folder, &spec);
    SmallInt ref = 0;
    if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return KeepTheErr(err);
    LongInt count = LongInt(image.size());
    err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr) err = FSWrite(ref, &count, image.data());
    if (err == noErr && count != LongInt(image.size())) err = ioErr;
    if (err == noErr) err = UTILITIES_MYFLUSHFILE(ref);
    if (err == noErr) err = SetEOF(ref, LongInt(image.size()));
    OSErr closeErr = FSClose(ref);
    if (err == noErr) err = closeErr;
    return KeepTheErr(err);
}

// ---- The employee file's resources ------------------------------------------------

// Puts a record as resource (type, id) into the current resource file (added
// with an empty name when missing), converted to its stored form. It is
// marked changed; the save writes the fork once, when it closes it.
OSErr PutResource(ResType type, ResID id, const char* typeName, const void* data, Size size) {
    Handle h = Get1Resource(type, id);
    const bool added = h == nullptr;
    if (added) {
        h = NewHandle(size);
        if (!h) return KeepTheErr(memFullErr);
    } else {
        SetHandleSize(h, size);
        if (MemError() != noErr) {
            ReleaseResource(h);
            return KeepTheErr(memFullErr);
        }
    }
    std::memcpy(*h, data, std::size_t(size));
    if (added) {
        AddResource(h, type, id, Str255());
        if (OSErr err = ResError(); err != noErr) {
            DisposeHandle(h);
            return KeepTheErr(err);
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
    const OSErr err = ResError();
    ReleaseResource(h);  // a changed resource stays loaded until the fork is written
    return KeepTheErr(err);
}

OSErr PutString(ResType type, const Str255& text) {
    return PutResource(type, kEmployeeResID, "StringHandle", &text, sizeof text);
}


// Keeps the first failure of the steps of a save.
struct FirstError {
    OSErr err = noErr;
    void operator()(OSErr e) {
        if (err == noErr && e != noErr) err = e;
    }
};

// The resources the save owns that come before the data fork, put into the
// employee file's resource fork (open and current).
void WriteLeadingResources(FirstError& failed) {
    // A file holding version 1 keeps it: its pay history still waits for its repair.
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVersionResType, kVersionResID, Str255("VersionHndl"));
    const bool keepsOld = h && GetHandleSize(h) >= 2 && (**TypedHandle<VersionRec>(h)).version == 1;
    if (h) ReleaseResource(h);
    if (!keepsOld) {
        const VersionRec v{kCurrentRecsVersion};
        failed(PutResource(kVersionResType, kVersionResID, "VersionHndl", &v, sizeof v));
    }
    if (!GLOBALVARIABLES_G_VERSION10DATA) GLOBALVARIABLES_G_VERSION10DATA = NewHandleClear(sizeof(version10DataRec));
    if (!GLOBALVARIABLES_CURRENTEFIELDS) GLOBALVARIABLES_CURRENTEFIELDS = NewHandleClear(sizeof(CustomEFieldRec));
    if (GLOBALVARIABLES_CURRENTEFIELDS)
        failed(PutResource(kCustomFieldsResType, kEmployeeResID, "CustomEFieldHndl", *GLOBALVARIABLES_CURRENTEFIELDS,
                           sizeof(CustomEFieldRec)));
    if (GLOBALVARIABLES_EMPLOYEEVACATION)
        failed(PutResource(kVacationResType, kEmployeeResID, "VacationHndl", *GLOBALVARIABLES_EMPLOYEEVACATION,
                           sizeof(VacationRec)));
    if (DISKUTILS_CURRENTOT)
        failed(PutResource(kOvertimeResType, kEmployeeResID, "OTInfoHndl", *DISKUTILS_CURRENTOT, sizeof(OTInfoRec)));
}

// The resources the save owns that come after the data fork, put into the
// employee file's resource fork (open and current).
void WriteTrailingResources(FirstError& failed) {
    failed(PutString(kEmailResType, GLOBALVARIABLES_G_EMPLOYEEEMAIL));

    // Waiting pay changes follow the ones already in the file.
    SmallInt next = Count1Resources(kPayChangeResType);
    PayChangeNodeHndl h = GLOBALVARIABLES_FIRSTPAYCHANGE;
    while (h) {
        PayChangeNodeHndl after = (**h).next;
        PayChangeRec change = (**h).rec;
        change.nextLink = 0;
        failed(PutResource(kPayChangeResType, next++, "PayChangeHndl", &change, sizeof change));
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = after;
    }
    GLOBALVARIABLES_FIRSTPAYCHANGE = nullptr;

    failed(PutString(kTaxConfigResType, GLOBALVARIABLES_G_TAXCONFIGSTRING));
    if (!DISKUTILS_G_V14HRDATA) DISKUTILS_G_V14HRDATA = NewHandleClear(sizeof(V14HRDataRec));
    if (DISKUTILS_G_V14HRDATA)
        failed(PutResource(kHRDataResType, kEmployeeResID, "V14HRDataHndl", *DISKUTILS_G_V14HRDATA, sizeof(V14HRDataRec)));
    if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA) GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
    if (GLOBALVARIABLES_G_EMPLOYEEACHDATA)
        failed(PutResource(kACHResType, kEmployeeResID, "ACHEmployeeHndl", *GLOBALVARIABLES_G_EMPLOYEEACHDATA,
                           sizeof(ACHEmployeeRec)));
    if (GLOBALVARIABLES_G_VERSION10DATA)
        failed(PutResource(kVersion10ResType, kEmployeeResID, "version10DataHndl", *GLOBALVARIABLES_G_VERSION10DATA,
                           sizeof(version10DataRec)));
}

// Copies the resources (type, id) of a source file that exist into the new employee file.
void CopyResources(const Str255& fromName, LongInt fromFolder, ResType type, const std::vector<ResID>& ids,
                   const Str255& toName, LongInt toFolder) {
    std::vector<std::pair<ResID, Handle>> copies;
    {
        diskutils::EmployeeResFork source(fromName, fromFolder);
        if (!source.ok()) return;
        for (ResID id : ids) {
            Handle h = Get1Resource(type, id);
            if (!h) continue;
            Handle copy = h;
            if (HandToHand(&copy) == noErr && copy && copy != h) copies.emplace_back(id, copy);
            ReleaseResource(h);
        }
    }
    diskutils::EmployeeResFork target(toName, toFolder);
    for (auto& [id, h] : copies) {
        if (!target.ok()) {
            DisposeHandle(h);
            continue;
        }
        AddResource(h, type, id, Str255());
        if (ResError() != noErr) {
            DisposeHandle(h);
            continue;
        }
        ChangedResource(h);
        WriteResource(h);
        ReleaseResource(h);
    }
}

// A new employee: its name, its file, its list entries, its pay history and
// the per-item data of the template. False (nothing written) when no usable
// name was given.
bool CreateNewEmployee(Str255& name) {
    name = multimaindlogs::FileNameFromTypedName(multimaindlogs::NameFieldText());
    if (name.empty() || NameTaken(name) || name.size() > kMaxEmployeeNameLength) {
        bool flag = false;
        if (!MULTIMAINDLOGS_GETNEWNAME(name, NameTaken(name) ? noErr : fnfErr, flag)) return false;
        multimaindlogs::NameFieldText() = name;
    }
    // The file is made only where none of that name exists: an existing file
    // is never overwritten, whatever the name tests above saw.
    FSSpec spec;
    OSErr err = DISKUTILS_EMPLOYEEFILESPEC(name, EmployeesFolder(), &spec);
    if (err == noErr) err = dupFNErr;
    if (err == fnfErr) err = FSpCreate(&spec, kEmployeeFileCreator, kEmployeeFileType, 0);
    if (err != noErr) {
        KeepTheErr(err);
        if (err == dupFNErr) {
            StopMessage(ExistsMessage(name));
        } else {
            StopMessage(SaveFailedText(name, err));
        }
        return false;
    }
    FSpCreateResFile(&spec, kEmployeeFileCreator, kEmployeeFileType, 0);
    TheTabData().title = name;
    TheTabData().folderID = EmployeesFolder();
    return true;
}

// The list entries, pay history and template data of a new employee file.
void CompleteNewEmployee(const Str255& name) {
    const LongInt folder = EmployeesFolder();
    const Str255 current = CurrentListName();
    AddNameToList(Str255(kMasterListName), name);
    if (!Same(current, kMasterListName)) AddNameToList(current, name);
    if (GLOBALVARIABLES_EZEMPLIST || GLOBALVARIABLES_EZWINDOW)
        BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE,
                      kEmployeeListItem);

    FSSpec recs;
    if (DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(name), folder, &recs) == fnfErr &&
        FSpCreate(&recs, kEmployeeFileCreator, kPayHistoryFileType, 0) == noErr)
        FSpCreateResFile(&recs, kEmployeeFileCreator, kPayHistoryFileType, 0);

    std::vector<ResID> exemptionIDs;
    for (RecInMemHndl head : {GLOBALVARIABLES_FIRSTINCOME, GLOBALVARIABLES_FIRSTWITHHOLDING, GLOBALVARIABLES_FIRSTEMPLOYER}) {
        for (RecInMemHndl h = head; h; h = (**h).next) {
            if ((**h).rec.exemptionID != 0) exemptionIDs.push_back(ResID((**h).rec.exemptionID));
        }
    }
    if (!exemptionIDs.empty())
        CopyResources(Str255(kDefaultStationeryName), folder, kExemptionListType, exemptionIDs, name, folder);
    if (DefaultBlock* d = Defaults()) {
        std::vector<ResID> ruleIDs;
        for (ResID id = 128; id <= 135; ++id) ruleIDs.push_back(id);
        CopyResources(Str255(d->fileNames[kFileIncomeItems]), GLOBALVARIABLES_ALTVREFS[18], kHoursRulesResType, ruleIDs,
                      name, folder);
    }
}

Str255 NewEmployeeMessage(const Str255& name) {
    const Str255 current = CurrentListName();
    Str255 m("File ");
    m += utilities::Quoted(name);
    m += " saved in the employees folder and ";
    if (Same(current, kMasterListName)) {
        m += "added to the employee list ";
        m += utilities::Quoted(Str255(kMasterListName));
    } else {
        m += "added to the employee lists ";
        m += utilities::Quoted(Str255(kMasterListName));
        m += " and ";
        m += utilities::Quoted(current);
    }
    m += ".";
    return m;
}

// The pay period stored in an employee file's master record; 0 when it cannot be read.
// The master record stored in an employee's file; false when it cannot be read.
bool StoredMaster(const Str255& name, LongInt folder, NewRecord& stored) {
    FSSpec spec;
    if (DISKUTILS_EMPLOYEEFILESPEC(name, folder, &spec) != noErr) return false;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof stored;
    OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &stored, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof stored);
}

LongWord TodayAtOneOhOne() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    d.hour = d.minute = d.second = 1;
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

void AppendPayChange(double oldRate, double newRate) {
    multimaindlogs::AppendPayChange(UTILITIES_ROUND(100.0 * oldRate), UTILITIES_ROUND(100.0 * newRate),
                                    Str255(kRegularPayTitle));
}

void ResetMultiMainDLogs() {
    multimaindlogs::NameFieldText() = Str255();
}
const GlobalReset kResetMultiMainDLogs(&ResetMultiMainDLogs);

}  // namespace

// ---- Saving ------------------------------------------------------------------------------

bool MULTIMAINDLOGS_CLOSEEMPDATA() {
    if (GLOBALVARIABLES_EZDATAHANDLE && TheTabData().changed) {
        ParamText(multimaindlogs::UnsavedEmployeeName(), Str255("closing"), Str255(), Str255());
        const DialogItemIndex answer = CautionAlert(kSaveChangesAlert, nullptr);
        if (answer == kSaveChangesCancel) return false;
        if (answer == kSaveChangesSave && !MULTIMAINDLOGS_SAVEEMPDATA()) return false;
    }
    if (GLOBALVARIABLES_EZDATAHANDLE) TheTabData().changed = false;
    DISKUTILS_NEWCLOSEFILE();
    // The direct-deposit record goes with the employee.
    if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
    return true;
}

bool MULTIMAINDLOGS_SAVEEMPDATA(bool tellWritten) {
    if (!GLOBALVARIABLES_EZDATAHANDLE || !GLOBALVARIABLES_MAINBLOCK) return false;

    // The screen's values come first: a screen that refuses them ends the
    // save before anything is written, and the save has not succeeded.
    if (!DISKUTILS_V14SAVEEZDIALOG()) return false;

    // The target.
    Str255 name = TheTabData().title;
    LongInt folder = TheTabData().folderID;
    const bool isTemplate = Same(name, kDefaultStationeryName) || Same(name, kMCStationeryName);
    const bool isNew = !isTemplate && TheTabData().untitled;
    SmallInt previousPeriod = 0;
    bool wasContractor = false;
    if (isTemplate) {
        const bool mc = Same(name, kMCStationeryName);
        name = Str255(mc ? kMCStationeryName : kDefaultStationeryName);
        folder = GLOBALVARIABLES_ALTVREFS[mc ? 0 : 1];
        CARBONSUPPORT_CREATE(name, folder, kEmployeeFileCreator, kStationeryFileType);
    } else if (isNew) {
        if (!CreateNewEmployee(name)) return false;
        folder = EmployeesFolder();
        CompleteNewEmployee(name);
    } else {
        NewRecord stored{};
        if (StoredMaster(name, folder, stored)) {
            previousPeriod = stored.payPeriod;
            wasContractor = CARBONSUPPORT_BTST(stored.flags, ef1099Recipient);
        }
    }

    FirstError failed;
    // The employee file's resource fork is open for the whole save and its
    // resources are written with one write of the fork, when the save closes
    // it: a save that fails at any point leaves each fork as it was or whole.
    diskutils::EmployeeResFork fork(name, folder);
    if (!fork.ok() && !fork.reopenWithNewMap()) failed(resFNotFound);

    // The resources before the data fork.
    if (fork.ok()) WriteLeadingResources(failed);

    // The pay change and the second date.
    NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
    // An employee who becomes a 1099 recipient (a new one, or the box just
    // ticked) keeps no payroll tax items: a contractor is neither withheld
    // from nor taxed as an employee.
    if (!isTemplate && CARBONSUPPORT_BTST(rec.flags, ef1099Recipient) && (isNew || !wasContractor))
        diskutils::DropEmployeeTaxItems();
    if (rec.payRate != DISKUTILS_ORIGGENERALPAY) AppendPayChange(DISKUTILS_ORIGGENERALPAY, rec.payRate);
    if (rec.secondDate == 0) rec.secondDate = rec.hireDate;

    // The data fork.
    failed(WriteDataFork(name, folder, rec));

    // The resources after it, and the fork's one write.
    if (fork.ok()) {
        fork.use();
        WriteTrailingResources(failed);
        failed(fork.close());
    }

    if (failed.err != noErr) {
        StopMessage(SaveFailedText(name, failed.err));
        return false;
    }

    // The pay-period lists.
    DefaultBlock* d = Defaults();
    if (!isTemplate && rec.payPeriod != previousPeriod && !(d && CARBONSUPPORT_BTST(d->prefFlags, pfNoActiveInactiveLists))) {
        OSErr listErr = noErr;
        if (!isNew && previousPeriod != 0) listErr = MULTIMAINDLOGS_REMOVENAMEFROMLIST(name, previousPeriod);
        const OSErr inserted = MULTIMAINDLOGS_INSERTNAMEINLIST(name, rec.payPeriod);
        if (listErr == noErr) listErr = inserted;
        // The employee is saved; lists that could not follow go to the diagnostic log.
        if (listErr != noErr) {
            LogFailure(
                "The pay-period lists could not be updated for \"" + std::string(name.bytes()) + "\"", listErr);
        }
    }

    // The lists of employees and of 1099 recipients follow the 1099 setting:
    // a contractor is listed among "1099 Recipients" and not among the
    // employees, and the other way round.
    const bool contractor = CARBONSUPPORT_BTST(rec.flags, ef1099Recipient);
    if (!isTemplate && (isNew ? contractor : contractor != wasContractor)) {
        OSErr listErr = noErr;
        if (!isNew)
            listErr = multimaindlogs::RemoveNameFromNamedList(Str255(contractor ? kEmployeeListName : k1099ListName), name);
        const OSErr inserted =
            multimaindlogs::InsertNameInNamedList(Str255(contractor ? k1099ListName : kEmployeeListName), name);
        if (listErr == noErr) listErr = inserted;
        if (listErr != noErr)
            LogFailure("The lists of employees and 1099 recipients could not be updated for \"" +
                           std::string(name.bytes()) + "\"",
                       listErr);
    }

    // The employee is saved.
    if (isNew) {
        NoteMessage(NewEmployeeMessage(name));
    } else if (tellWritten) {
        FSSpec written{};
        FSMakeFSSpec(kVolumeRefNum, folder, name, &written);
        utilities::TellWritten(isTemplate ? "The employee template \"" + name.utf8() + "\""
                                          : "The employee file of " + name.utf8(),
                               utilities::WrittenWhere(written));
    }
    // The rate just written is the reference of the next pay change.
    DISKUTILS_ORIGGENERALPAY = rec.payRate;
    GLOBALVARIABLES_DIRTY = false;
    if (d) {
        d->fileNames[kFileEmployee] = PStr<33>(name);
        d->fileDirIDs[kFileEmployee] = folder;
    }
    TheTabData().changed = false;
    TheTabData().untitled = false;
    // Nothing is left to save; a saved employee (not a template) can now be
    // deleted and have notes.
    MYICONUTILS_DISABLEICON(1005);
    if (!isTemplate)
        for (SmallInt icon : {1001, 1003, 1004}) MYICONUTILS_ENABLEICON(icon);
    return true;
}

bool MULTIMAINDLOGS_GETNEWNAME(Str255& name, SmallInt err, bool& /*flag*/) {
    Str255 message;
    if (err == noErr) {
        message = ExistsMessage(name);
    } else if (name.empty()) {
        message = EmptyMessage();
    } else {
        message = TooLongMessage(name);
    }
    DialogPtr dialog = GetNewDialog(kNamingDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kNamingOK);
    SetDialogCancelItem(dialog, kNamingCancel);
    dialog->useParamText = false;  // the message quotes typed names as they stand
    SetDialogItemText(ItemHandle(dialog, kNamingMessage), message);
    SetDialogItemText(ItemHandle(dialog, kNamingField), name);
    SelectDialogItemText(dialog, kNamingField, 0, 32767);
    bool accepted = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(NamingDialogFilter, &item);
        if (item == kNamingCancel) break;
        if (item != kNamingOK) continue;
        Str255 typed;
        GetDialogItemText(ItemHandle(dialog, kNamingField), typed);
        const Str255 candidate = CleanName(typed);
        if (NameTaken(candidate)) {
            message = ExistsMessage(candidate);
        } else if (candidate.empty()) {
            message = EmptyMessage();
        } else if (candidate.size() > kMaxEmployeeNameLength) {
            message = TooLongMessage(candidate);
        } else {
            name = candidate;
            accepted = true;
            break;
        }
        name = candidate;
        SetDialogItemText(ItemHandle(dialog, kNamingMessage), message);
        StopMessage(message);
        SelectDialogItemText(dialog, kNamingField, 0, 32767);
    }
    DisposeDialog(dialog);
    return accepted;
}

// ---- The list box and the pay-period lists ------------------------------------------------

void BuildEmpsList(ListHandle& list, void* dialog, SmallInt mode, SmallInt item) {
    if (list) {
        LDelRow(0, 0, list);
        LDelColumn(0, 0, list);
    } else {
        // The list box of the window's item, or a list of its own without a window.
        auto* window = static_cast<DialogPtr>(dialog);
        if (window && CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(window, item, kEmployeesListKind, 0)) {
            list = CUSTOMLISTS_LISTOFITEM(window, item);
            if (list) LDelColumn(0, 0, list);
        }
        if (!list) list = LNewSimple(0, 0);
        if (!list) return;
    }
    LAddColumn(1, 0, list);
    // Filled without drawing, and drawn once when complete: drawing each row
    // as it comes redraws the rows in view for every employee.
    LSetDrawingMode(false, list);

    const LongInt folder = EmployeesFolder();
    FSSpec spec;
    SmallInt ref = 0;
    if (DISKUTILS_EMPLOYEEFILESPEC(CurrentListName(), folder, &spec) == noErr && FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
        // Only read meanwhile: the folder is checked once, each name looked up once.
        const platform::LookupsOfOneRun lookups;
        for (;;) {
            EZEntryRec e{};
            LongInt count = sizeof e;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("EZEntryRec")) != noErr || count != LongInt(sizeof e)) break;
            const Str255 name(e.name);
            std::string row(name.bytes());
            FSSpec employee;
            if (DISKUTILS_EMPLOYEEFILESPEC(name, folder, &employee) != noErr) {
                row.insert(row.begin(), char(kRowMissingMarker));
            } else {
                SmallInt eref = 0;
                NewRecord rec{};
                if (FSpOpenDF(&employee, fsRdPerm, &eref) == noErr) {
                    LongInt n = sizeof rec;
                    OSErr err = PAYROLLVARIABLES_ADJREAD(eref, &n, &rec, Str255("NewRecord"));
                    FSClose(eref);
                    if (err == noErr &&
                        (CARBONSUPPORT_BTST(rec.flags, efTerminated) || CARBONSUPPORT_BTST(rec.flags, efSecondInactive)))
                        row.insert(row.begin(), char(kRowInactiveMarker));
                }
            }
            const SmallInt r = LAddRow(1, LRowCount(list), list);
            LSetCell(row.data(), SmallInt(row.size()), Cell{r, 0}, list);
        }
        FSClose(ref);
    }

    // The row of the loaded employee is selected.
    if (GLOBALVARIABLES_EZDATAHANDLE) {
        const Str255 loaded = TheTabData().title;
        if (!Same(loaded, kUntitledName) && !Same(loaded, kDefaultStationeryName) && !Same(loaded, kMCStationeryName)) {
            for (SmallInt r = 0; r < LRowCount(list); ++r) {
                char buffer[256];
                SmallInt len = sizeof buffer;
                LGetCell(buffer, &len, Cell{r, 0}, list);
                std::string_view text(buffer, std::size_t(len));
                if (!text.empty() && uint8_t(text[0]) == kRowInactiveMarker) text.remove_prefix(1);
                if (!text.empty() && uint8_t(text[0]) == kRowMissingMarker) text.remove_prefix(1);
                if (EqualString(Str255::fromBytes(text), loaded, false, false)) LSetSelect(true, Cell{r, 0}, list);
            }
        }
    }

    auto insertTop = [&](SmallInt at, const std::string& text) {
        LAddRow(1, at, list);
        LSetCell(text.data(), SmallInt(text.size()), Cell{at, 0}, list);
    };
    if (mode == 1) {
        insertTop(0, kNewEmployeeSettingsName);
    } else if (mode == 10 || mode == 11) {
        insertTop(0, std::string(1, char(kRowInactiveMarker)) + kEmployeeListSettingsRow);
        insertTop(1, kNewEmployeeSettingsName);
        ShowCurrentListName();
    }
    LSetDrawingMode(true, list);
    LUpdate(nullptr, list);
}

void ShowSettingsCaption(SettingsCaption whose, const Str255& employee) {
    WindowPtr window = static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW);
    DialogPtr dialog = window ? GetDialogFromWindow(window) : nullptr;
    if (!dialog || CountDITL(dialog) < kListNameItem) return;
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, kListNameItem, &kind, &h, &box);
    if ((kind & 0x7F) != statText) return;
    Str255 name = employee;
    if (whose == SettingsCaption::NewEmployees) {
        name = Str255("New Employees");
    } else if (whose == SettingsCaption::CurrentList) {
        name = CurrentListName();
        if (Same(name, kMasterListName)) name = Str255(std::string(name.bytes()) + " (all employees)");
    }
    utilities::SetDialogItemString(dialog, kListNameItem, name);
    const Rect r = platform::DialogItemRect(dialog, kListNameItem);
    InvalWindowRect(window, &r);
}

void ShowCurrentListName() { ShowSettingsCaption(SettingsCaption::CurrentList); }

namespace multimaindlogs {

OSErr InsertNameInNamedList(const Str255& listName, const Str255& name) {
    const LongInt folder = EmployeesFolder();
    FSSpec spec;
    const OSErr state = DISKUTILS_EMPLOYEEFILESPEC(listName, folder, &spec);
    if (state == fnfErr) {
        if (MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[kListsMenuEntry]) {
            AppendMenu(menu, Str255("deruvud"));
            SetMenuItemText(menu, CountMenuItems(menu), listName);
        }
        if (OSErr err = KeepTheErr(FSpCreate(&spec, kEmployeeListCreator, kEmployeeListFileType, 0)); err != noErr) return err;
    } else if (state != noErr) {
        return state;
    }
    const OSErr err = AddNameToList(listName, name);
    // A list made here that could not take the name goes again.
    if (err != noErr && state == fnfErr) FSpDelete(&spec);
    return err;
}

OSErr RemoveNameFromNamedList(const Str255& listName, const Str255& name) {
    FSSpec spec;
    if (DISKUTILS_EMPLOYEEFILESPEC(listName, EmployeesFolder(), &spec) != noErr) return noErr;
    SmallInt ref = 0;
    if (OSErr err = KeepTheErr(FSpOpenDF(&spec, fsRdWrPerm, &ref)); err != noErr) return err == fnfErr ? OSErr(noErr) : err;
    OSErr err = noErr;
    for (;;) {
        EZEntryRec e{};
        LongInt count = sizeof e;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("EZEntryRec")) != noErr || count != LongInt(sizeof e)) break;
        if (EqualString(Str255(e.name), name, false, false)) {
            err = KeepTheErr(SetFPos(ref, fsFromMark, -LongInt(sizeof e)));
            if (err == noErr) err = MOREUTILITIES_DELETEARECORD(ref, sizeof e);
            break;
        }
    }
    // The list is rewritten at the close, which reports a failure.
    const OSErr closed = FSClose(ref);
    return KeepTheErr(err != noErr ? err : closed);
}

}  // namespace multimaindlogs

OSErr MULTIMAINDLOGS_INSERTNAMEINLIST(const Str255& name, SmallInt period) {
    if (period < 1 || period > 9) return noErr;
    return multimaindlogs::InsertNameInNamedList(PayPeriodListName(period), name);
}

OSErr MULTIMAINDLOGS_REMOVENAMEFROMLIST(const Str255& name, SmallInt period) {
    if (period < 1 || period > 9) return noErr;
    return multimaindlogs::RemoveNameFromNamedList(PayPeriodListName(period), name);
}

// ---- Helpers ------------------------------------------------------------------------------

namespace multimaindlogs {
Str255 UnsavedEmployeeName() {
    const VOVudDLogRec& tab = TheTabData();
    // A new employee has no name of its own until it is saved: the question
    // names him as the name field holds him.
    const bool isTemplate = Same(tab.title, kDefaultStationeryName) || Same(tab.title, kMCStationeryName);
    DialogPtr window = GetDialogFromWindow(static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW));
    if (tab.untitled && !isTemplate && window && CountDITL(window) >= kNameFieldItem) {
        const Str255 typed = utilities::DialogItemString(window, kNameFieldItem);
        if (!typed.empty()) return typed;
    }
    return tab.title;
}

bool SettleUnsavedEmployee(const Str255& action) {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    if (!GLOBALVARIABLES_ISOPEN || !GLOBALVARIABLES_EZDATAHANDLE ||
        (mode != kModeEmployees && mode != kModeStationery && mode != kModeMCStationery) || !TheTabData().changed)
        return true;
    ParamText(UnsavedEmployeeName(), action, Str255(), Str255());
    const DialogItemIndex answer = CautionAlert(kSaveChangesAlert, nullptr);
    if (answer == kSaveChangesCancel) return false;
    if (answer == kSaveChangesSave) return MULTIMAINDLOGS_SAVEEMPDATA();
    DISKUTILS_V14LOADEZDIALOG(1);
    TheTabData().changed = false;
    return true;
}
}  // namespace multimaindlogs

namespace multimaindlogs {

Str255 FileNameFromTypedName(const Str255& typed) {
    std::string s(typed.bytes());
    // The last blank that is not the final character splits first from last name.
    if (s.size() >= 2) {
        const std::size_t blank = s.rfind(' ', s.size() - 2);
        if (blank != std::string::npos) s = s.substr(blank + 1) + ", " + s.substr(0, blank);
    }
    return CleanName(Str255::fromBytes(s));
}

Str255 CleanFileName(const Str255& name) { return CleanName(name); }

Str255& NameFieldText() {
    static Str255 text;
    return text;
}

}  // namespace multimaindlogs

void multimaindlogs::AppendPayChange(LongInt oldCents, LongInt newCents, const Str255& title) {
    Handle raw = NewHandleClear(sizeof(PayChangeNode));
    if (!raw) return;
    PayChangeNodeHndl node = TypedHandle<PayChangeNode>(raw);
    PayChangeRec& c = (**node).rec;
    c.date = TodayAtOneOhOne();
    c.oldAmount = oldCents;
    c.newAmount = newCents;
    c.item = PStr<32>(title);
    (**node).next = nullptr;
    PayChangeNodeHndl* link = &GLOBALVARIABLES_FIRSTPAYCHANGE;
    while (*link) link = &(***link).next;
    *link = node;
}
