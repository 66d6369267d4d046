// The reports catalogue: what the Reports list of the main window offers, and
// which report the user selected.
#include "reports/framework/P7Reports.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/RListCustom.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// The chain keeps its entries in the order they were appended. The separators of the Reports list
// and the first match for a script's report name both depend on that order.
ReportCacheHndl GLOBALVARIABLES_G_FIRSTREPORTCACHE = nullptr;
Str255 P7REPORTS_G_SCRIPTREPORTNAME;
SmallInt P7REPORTS_G_OLDREPORT = 0;
Str255 REPORTUTILS_GLOBALREPORTNAME;
// The exclusion list, held while the catalogue is built.
RListHndl P7REPORTS_FIRSTEXCEPTION = nullptr;

namespace {

// The loops over lists 133, 13592 and 13591 count up from item 1 and end at the first item without
// text, so a gap in one of these lists would hide the items after it.
constexpr SmallInt kBuiltInReportList = 133;
constexpr SmallInt kFormerReportTitles = 13592;
constexpr SmallInt kFormsNeverListed = 13591;
constexpr SmallInt kCategoryHeadings = 143;
constexpr SmallInt kCategoryExplanations = 144;
constexpr const char* kSeparator = "\r-";

// The records are handles, so both chains go through DisposeHandleChain; setting the two heads to
// null alone would leak them.
void ResetCatalogue() {
    DisposeHandleChain(GLOBALVARIABLES_G_FIRSTREPORTCACHE);
    DisposeHandleChain(P7REPORTS_FIRSTEXCEPTION);
    P7REPORTS_G_SCRIPTREPORTNAME = Str255();
    P7REPORTS_G_OLDREPORT = 0;
    REPORTUTILS_GLOBALREPORTNAME = Str255();
}
const GlobalReset kResetCatalogue(&ResetCatalogue);

// The two false arguments make EqualString ignore case and diacritical marks, so "Resume" and
// "résumé" count as the same title.
bool SameText(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

// The sign of the number is ignored here: 1111 and -1111 both give the EZ group. A number without
// a case of its own, such as a built-in report's code, falls to the built-in group.
SmallInt GroupOf(SmallInt number) {
    switch (number) {
        case kReportEZ:
        case -kReportEZ: return kReportGroupEZ;
        case kReportFreeForm:
        case -kReportFreeForm: return kReportGroupFreeForm;
        case kReportForm: return kReportGroupForm;
        case kReportBundle: return kReportGroupBundle;
        default: return kReportGroupBuiltIn;
    }
}

// The kind code under which the custom reports list records an exclusion.
SmallInt KindOf(SmallInt number) {
    // Unlike GroupOf, this keeps the sign apart: 1111 gives 3 and -1111 gives 7. Excluding an EZ
    // report of one folder therefore leaves a report of the same name in the other folder listed.
    switch (number) {
        case kReportFreeForm: return 2;
        case kReportEZ: return 3;
        case kReportBundle: return 4;
        case kReportForm: return 5;
        case -kReportFreeForm: return 6;
        case -kReportEZ: return 7;
        default: return 1;
    }
}

void AppendEntry(const Str255& title, const Str255& name, SmallInt number, SmallInt formSetting) {
    // The block starts as zeros, but a form setting of 0 is not the same as the -1 that marks an
    // entry without one, so the fields are assigned one by one. When memory runs out the entry is
    // left out without a message.
    auto entry = TypedHandle<ReportCacheRec>(NewHandleClear(sizeof(ReportCacheRec)));
    if (!entry) return;
    (**entry).title = PStr<100>(title);
    (**entry).name = PStr<32>(name);
    (**entry).group = GroupOf(number);
    (**entry).number = number;
    (**entry).formSetting = formSetting;
    (**entry).next = nullptr;
    if (!GLOBALVARIABLES_G_FIRSTREPORTCACHE) {
        GLOBALVARIABLES_G_FIRSTREPORTCACHE = entry;
        return;
    }
    // Walking to the tail keeps the order of the calls, which CacheReports relies on to place
    // custom reports before or after the built-in ones.
    ReportCacheHndl last = GLOBALVARIABLES_G_FIRSTREPORTCACHE;
    while ((**last).next) last = (**last).next;
    (**last).next = entry;
}

// Callers must test for null, which comes back while the main window's data does not exist. A list
// with too few columns is widened at its right edge: with one column, three are added from column
// 1 on.
ListHandle ReportsList() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return nullptr;
    ListHandle list = TheTabData().list;
    // Rows use four columns: title, number, form setting, name.
    if (list && LColumnCount(list) < 4) LAddColumn(SmallInt(4 - LColumnCount(list)), LColumnCount(list), list);
    return list;
}

// The report number as the list's column 1 shows it: at least four characters, "0"-padded.
Str255 NumberColumn(SmallInt number) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    // A negative number pads its digits to three because the sign takes the fourth place: 7 gives
    // "0007", -5 gives "-005" and -1111 stays "-1111".
    const std::size_t width = number < 0 ? 3 : 4;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return Str255((number < 0 ? "-" : "") + digits);
}

// The length is passed explicitly, so the bytes need no terminator. Cell takes the row first and
// the column second.
void SetCellText(ListHandle list, SmallInt row, SmallInt column, std::string_view bytes) {
    LSetCell(bytes.data(), SmallInt(bytes.size()), Cell{row, column}, list);
}

// P7REPORTS_RETURNREPORT reads columns 0 and 1 back from the selected row, so the column order
// here and the number's text form must stay in step with it.
void AppendRow(const Str255& title, SmallInt number, SmallInt formSetting, const Str255& name) {
    ListHandle list = ReportsList();
    if (!list) return;
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    SetCellText(list, row, 0, title.bytes());
    const Str255 numberText = NumberColumn(number);
    SetCellText(list, row, 1, numberText.bytes());
    const std::string setting = std::to_string(formSetting);
    SetCellText(list, row, 2, setting);
    SetCellText(list, row, 3, name.bytes());
}

// Only column 0 is filled, so a separator row carries no report number, form setting or name.
void AppendSeparatorRow() {
    ListHandle list = ReportsList();
    if (!list) return;
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    SetCellText(list, row, 0, kSeparator);
}

// A file of the folder qualifies for the number (creator and type; a drop-in
// form must not be marked hidden by its note resource).
bool FileQualifies(LongInt folder, const CatInfo& info, SmallInt number) {
    const OSType creator = info.finderInfo.fdCreator;
    const OSType type = info.finderInfo.fdType;
    switch (number) {
        case kReportEZ:
        case -kReportEZ: return creator == FourCC("DivA") && type == FourCC("PyRB");
        case kReportFreeForm:
        case -kReportFreeForm: return creator == FourCC("DivA") && type == FourCC("PyRP");
        case kReportBundle: return creator == FourCC("DivA") && type == FourCC("Bndl");
        case kReportForm: {
            if (creator != FourCC("Divo") || type != FourCC("RDr2")) return false;
            // Opening a resource file makes it the current one, and Get1Resource searches just the
            // current file. The former current file is noted before the open and put back after
            // the close, or later resource calls would look in the wrong place.
            const SmallInt saved = CurResFile();
            const SmallInt ref = HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, folder, Str255(info.name), fsRdPerm);
            // A form stays listed when its resource file does not open, when it has no note
            // resource, or when the note is shorter than 340 bytes, the end of the four bytes read
            // from offset 336.
            bool hidden = false;
            if (ref > 0) {
                if (Handle note = Get1Resource(FourCC("DcNs"), 128)) {
                    // The third LongInt at byte 336 of the note record, bit 11.
                    if (GetHandleSize(note) >= 340) {
                        const auto* b = reinterpret_cast<const uint8_t*>(*note) + 336;
                        // The bytes are joined highest first, whatever the processor's own byte
                        // order. Bit 11 lies in b[2] with the value 8: the bytes 0, 0, 8, 0 give
                        // 2048, and shifting right by 11 leaves 1.
                        const uint32_t flags = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
                        hidden = (flags >> 11) & 1;
                    }
                }
                CloseResFile(ref);
            }
            UseResFile(saved);
            return !hidden;
        }
        default: return false;
    }
}

// Items count from 1. GetIndString gives an empty string for an index past the end of the list,
// and the loops in this code use that as their stop.
Str255 IndString(SmallInt list, SmallInt index) {
    Str255 s;
    GetIndString(s, list, index);
    return s;
}

LongInt StringNumber(const Str255& s) {
    long n = 0;
    StringToNum(s, &n);
    return LongInt(n);
}

// The number of the built-in report listed with the title (case and marks
// ignored) in `list`, whose items are the number in four digits, a blank and
// the title; 0 for none.
SmallInt ListedReportNumber(SmallInt list, const Str255& title) {
    // An item such as "0012 Some title" yields the number 12 from its first four characters and
    // the title from offset 5. An item of five characters or fewer has no title and ends the
    // search just as a missing one does.
    for (SmallInt index = 1;; ++index) {
        const Str255 item = IndString(list, index);
        const std::string_view bytes = item.bytes();
        const Str255 itemTitle = Str255::fromBytes(bytes.size() > 5 ? bytes.substr(5) : std::string_view());
        if (itemTitle.empty()) return 0;
        if (SameText(itemTitle, title)) return SmallInt(StringNumber(Str255::fromBytes(bytes.substr(0, 4))));
    }
}

}  // namespace

// ---- Building -----------------------------------------------------------------------------------

bool P7REPORTS_ISHRFORM(const Str255& category) {
    // The comparison is byte for byte, unlike SameText, so "hr:" does not count. The size test
    // comes first because the category may be shorter than three characters.
    const std::string_view b = category.bytes();
    return b.size() >= 3 && b[0] == 'H' && b[1] == 'R' && b[2] == ':';
}

// The answer depends on P7REPORTS_FIRSTEXCEPTION, which CacheReports builds before its first entry
// and disposes of at its end. While that chain is empty, only the list of forms never listed can
// refuse a name.
bool P7REPORTS_NOTONEXCLUSIONLIST(const Str255& name, SmallInt number) {
    if (number == kReportForm) {
        for (SmallInt index = 1;; ++index) {
            const Str255 never = IndString(kFormsNeverListed, index);
            if (never.empty()) break;
            if (SameText(never, name)) return false;
        }
    }
    // Built-in reports are passed with number 0, which KindOf turns into kind 1, the kind for
    // which SavedReportIs also accepts former titles.
    const SmallInt kind = KindOf(number);
    for (RListHndl e = P7REPORTS_FIRSTEXCEPTION; e; e = (**e).next)
        if (p7reports::SavedReportIs(Str255((**e).name), (**e).kind, name, kind)) return false;
    return true;
}

void P7REPORTS_ADDREPORTSTOLIST(LongInt folder, SmallInt number, bool toCatalogue) {
    // A folder ID of 0 stands for a slot without a folder, so nothing is read or added.
    if (folder == 0) return;
    const LongInt order = NEWPREFS_REPORTORDER;
    // A separator is due only for rows of the list, not for catalogue entries. It is dropped for
    // EZ reports when bit 0 of the report order is set, and for free-form reports when bit 1 is
    // set.
    bool separatorDue = !toCatalogue;
    if ((number == kReportEZ || number == -kReportEZ) && (order & 1)) separatorDue = false;
    if ((number == kReportFreeForm || number == -kReportFreeForm) && (order & 2)) separatorDue = false;
    // GetCatInfo numbers the folder's items from 1 and returns an error past the last one, which
    // ends the loop. Skipped items still advance the index.
    for (SmallInt index = 1;; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || !FileQualifies(folder, info, number)) continue;
        const Str255 name(info.name);
        if (!P7REPORTS_NOTONEXCLUSIONLIST(name, number)) continue;
        if (toCatalogue) {
            // A file report has its file name as title too, so the title read back from the
            // selected row is enough for the dispatch to find the file.
            AppendEntry(name, name, number, -1);
        } else {
            // Waiting until a file has passed both tests keeps a folder with nothing to list from
            // leaving a lone separator.
            if (separatorDue) AppendSeparatorRow();
            separatorDue = false;
            AppendRow(name, number, -1, name);
        }
    }
}

SmallInt P7REPORTS_READBUILDINGBLOCK(SmallInt fileRef, BuildingBlock& block) {
    // The caller reuses one block for each line, so a line with few fields must not keep the tail
    // of the line before it.
    for (auto& field : block.fields) field = PStr<50>();
    std::string collected;
    int index = 0;
    for (;;) {
        uint8_t byte = 0;
        LongInt count = 1;
        const SmallInt err = PAYROLLVARIABLES_ADJREAD(fileRef, &count, &byte, Str255("raw data"));
        // A read that reports no error but delivers no byte is turned into eofErr, because 0 would
        // tell the caller that a line was read.
        if (err != noErr || count != 1) return err != noErr ? err : SmallInt(eofErr);
        // A tab ends a field; ETX, line feed and carriage return end the field and the line. "A",
        // tab, "B", return gives fields[0] = "A" and fields[1] = "B".
        if (byte == 3 || byte == 9 || byte == 10 || byte == 13) {
            block.fields[index] = PStr<50>::fromBytes(collected);
            // The index stops at 9 so that extra tabs cannot run past the array; an eleventh field
            // replaces the tenth.
            if (index < 9) ++index;
            collected.clear();
            if (byte != 9) return noErr;
        } else {
            collected.push_back(char(byte));
        }
    }
}

namespace {
constexpr const char* kFormsSupportMissingText =
    "The Zeruvu Zavurozar support files are not installed in your documents folder, so its form reports are "
    "not available.";

// Whether the government forms are missing because the forms program's
// support folder is (the start-up says so only once).
bool GovernmentFormsMissing() {
    // This is the same test CacheReports uses to choose between "Forms.txt" and the folder in slot
    // 8. With an own forms folder the support folder is not needed, so it cannot be reported
    // missing.
    const bool ownFormsFolder =
        GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags2, pf2OwnFormsFolder);
    if (ownFormsFolder || !CARBONSUPPORT_G_IMRUNNINGUNDEROSX) return false;
    SmallInt volume = 0;
    LongInt folder = 0;
    return !P7REPORTS_GETZERUVUFORMSFOLDER(volume, folder, false);
}
}  // namespace

Str255 p7reports::MissingFormsText() {
    return GovernmentFormsMissing() ? Str255(kFormsSupportMissingText) : Str255();
}

// Two places are tried in turn, Application Support and then the documents folder, and the first
// one found wins. volume and dirID are written only on success, so a caller must not use them
// after false.
bool P7REPORTS_GETZERUVUFORMSFOLDER(SmallInt& volume, LongInt& dirID, bool tellUser) {
    SmallInt vol = 0;
    {
        // The volume's root folder is the current user's home folder.
        LongInt found = 0;
        if (CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(Str255("Library:Application Support:Zavurozar"), &found,
                                                  fsRtDirID) == noErr &&
            found != 0) {
            volume = CARBONSUPPORT_ORIGINALVOLUME;
            dirID = found;
            return true;
        }
    }
    LongInt docs = 0;
    // The false argument keeps FindFolder from creating a documents folder that does not exist.
    if (FindFolder(kUserDomain, kDocumentsFolderType, false, &vol, &docs) == noErr) {
        LongInt found = 0;
        if (CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(Str255("Zeruvu Zavurozar"), &found, docs) == noErr && found != 0) {
            volume = vol;
            dirID = found;
            return true;
        }
    }
    if (tellUser) utilities::NoteMessage(Str255(kFormsSupportMissingText));
    return false;
}

namespace {
// Reads "Forms.txt"; each line taken goes to take(block). Quiet: no message
// when the forms program is missing (the start-up has already said so).
template <typename Take>
void ReadFormsIndex(bool quiet, Take take) {
    SmallInt volume = 0;
    LongInt folder = 0;
    if (!P7REPORTS_GETZERUVUFORMSFOLDER(volume, folder, !quiet)) return;
    SmallInt ref = 0;
    // When the folder is there but "Forms.txt" cannot be opened, no line is taken and no message
    // is shown.
    if (HOpenDF(volume, folder, Str255("Forms.txt"), fsRdPerm, &ref) != noErr) return;
    // The one block is overwritten by each read, so take must copy what it wants to keep. The loop
    // ends at the first error, the end of the file included, and then the file is closed.
    BuildingBlock block;
    while (P7REPORTS_READBUILDINGBLOCK(ref, block) == noErr) take(block);
    FSClose(ref);
}
// CacheReports sets this around its call of P7REPORTS_READFORMSDOTTXT, which has no parameter for
// it, and must clear it afterwards so that other callers still get the message.
bool gQuietFormsFolder = false;
}  // namespace

void P7REPORTS_READFORMSDOTTXT(bool toCatalogue, bool hrForms) {
    bool first = true;
    // Of the ten fields four are used: 0 is the form's short name, 1 its title, 3 its category and
    // 6 its date-limiter setting. Exclusion is tested on the title, not on the short name.
    ReadFormsIndex(gQuietFormsFolder, [&](const BuildingBlock& block) {
        if (P7REPORTS_ISHRFORM(Str255(block.fields[3])) != hrForms) return;
        const Str255 title(block.fields[1]);
        if (!P7REPORTS_NOTONEXCLUSIONLIST(title, kReportForm)) return;
        const SmallInt setting = SmallInt(StringNumber(Str255(block.fields[6])));
        if (toCatalogue) {
            AppendEntry(title, Str255(block.fields[0]), kReportForm, setting);
        } else {
            if (first) AppendSeparatorRow();
            first = false;
            AppendRow(title, kReportForm, setting, Str255(block.fields[0]));
        }
    });
}

// The exclusion list has to exist before the first entry is added, since each addition consults
// it. The steps then append in the order in which the Reports list shows the entries.
void CacheReports() {
    P7REPORTS_FIRSTEXCEPTION = RLISTCUSTOM_BUILDEXCEPTIONLIST();
    const LongInt* slots = GLOBALVARIABLES_ALTVREFS;
    const LongInt order = NEWPREFS_REPORTORDER;
    // Slot 17 holds the folder of the reports with negative numbers and slot 3 that of the
    // positive ones. The flag swaps EZ and free-form within each folder, but slot 17 comes first
    // either way.
    auto customReports = [&](bool ezFirst) {
        if (ezFirst) {
            P7REPORTS_ADDREPORTSTOLIST(slots[17], -kReportEZ, true);
            P7REPORTS_ADDREPORTSTOLIST(slots[17], -kReportFreeForm, true);
            P7REPORTS_ADDREPORTSTOLIST(slots[3], kReportEZ, true);
            P7REPORTS_ADDREPORTSTOLIST(slots[3], kReportFreeForm, true);
        } else {
            P7REPORTS_ADDREPORTSTOLIST(slots[17], -kReportFreeForm, true);
            P7REPORTS_ADDREPORTSTOLIST(slots[17], -kReportEZ, true);
            P7REPORTS_ADDREPORTSTOLIST(slots[3], kReportFreeForm, true);
            P7REPORTS_ADDREPORTSTOLIST(slots[3], kReportEZ, true);
        }
    };
    // 2. Report bundles.
    P7REPORTS_ADDREPORTSTOLIST(slots[3], kReportBundle, true);
    // 3. Custom reports first.
    if (order & 1)
        customReports(true);
    else if (order & 2)
        customReports(false);
    // 4. Built-in reports.
    for (SmallInt index = 1;; ++index) {
        const Str255 item = IndString(kBuiltInReportList, index);
        if (item.empty()) break;
        const std::string_view bytes = item.bytes();
        const Str255 code = Str255::fromBytes(bytes.substr(0, 4));
        const Str255 title = Str255::fromBytes(bytes.size() > 5 ? bytes.substr(5) : std::string_view());
        // The built-in item with code 0199 is kept out of the catalogue, although the dispatch has
        // a case for number 199.
        if (!P7REPORTS_NOTONEXCLUSIONLIST(title, 0) || code.bytes() == "0199") continue;
        AppendEntry(title, title, SmallInt(StringNumber(code)), -1);
    }
    // 5. Government forms.
    const bool ownFormsFolder = GLOBALVARIABLES_THEDEFAULTS && CARBONSUPPORT_BTST(TheDefaults().prefFlags2, pf2OwnFormsFolder);
    if (!ownFormsFolder && CARBONSUPPORT_G_IMRUNNINGUNDEROSX) {
        gQuietFormsFolder = true;
        P7REPORTS_READFORMSDOTTXT(true, false);
        gQuietFormsFolder = false;
    } else {
        P7REPORTS_ADDREPORTSTOLIST(slots[8], kReportForm, true);
    }
    // 6. Custom reports last.
    if (!(order & 3)) customReports(true);
    // 7.
    DisposeHandleChain(P7REPORTS_FIRSTEXCEPTION);
}

void KillReportsCache() { DisposeHandleChain(GLOBALVARIABLES_G_FIRSTREPORTCACHE); }

// ---- The Reports list ---------------------------------------------------------------------------

void P7REPORTS_BUILDREPORTSLISTFROMCACHE(SmallInt selector) {
    // Starting with the first entry's group avoids a separator above the first row.
    SmallInt previous = GLOBALVARIABLES_G_FIRSTREPORTCACHE ? (**GLOBALVARIABLES_G_FIRSTREPORTCACHE).group : 0;
    for (ReportCacheHndl e = GLOBALVARIABLES_G_FIRSTREPORTCACHE; e; e = (**e).next) {
        const ReportCacheRec& r = **e;
        bool take = false;
        if (selector < 0) {
            // Separators follow changes between neighbours, not distinct groups: EZ, free-form,
            // EZ, free-form from the two folders gives three of them.
            if (r.group != previous) AppendSeparatorRow();
            previous = r.group;
            take = true;
        } else if (selector == kReportGroupFreeForm) {
            take = r.group == kReportGroupEZ || r.group == kReportGroupFreeForm;
        } else {
            take = r.group == selector;
        }
        if (take) AppendRow(Str255(r.title), r.number, r.formSetting, Str255(r.name));
    }
}

void P7REPORTS_BUILDREPORTSLIST(SmallInt category) {
    ListHandle list = ReportsList();
    if (!list || !GLOBALVARIABLES_EZWINDOW) return;
    // The port is switched to the main window for the drawing calls and restored at the end, so
    // the caller's port is unchanged.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(EZWindow());
    // Drawing stays off while rows are removed and added, which avoids a redraw for each row. It
    // must be turned on again before the view is invalidated.
    LSetDrawingMode(false, list);
    // A count of 0 tells LDelRow to delete all rows, not none.
    if (LRowCount(list) > 0) LDelRow(0, 0, list);
    utilities::SetDialogItemString(EZDialog(), 54, IndString(kCategoryHeadings, category));
    utilities::SetDialogItemString(EZDialog(), 55, IndString(kCategoryExplanations, category));
    // Categories and groups are numbered differently: category 2 reaches group 0 through the
    // default case, and category 3 selects the free-form group, which the cache routine widens to
    // EZ reports as well.
    SmallInt selector = 0;
    switch (category) {
        case 1: selector = kReportGroupForm; break;
        case 3: selector = kReportGroupFreeForm; break;
        case 4: selector = kReportGroupBundle; break;
        default: selector = kReportGroupBuiltIn; break;
    }
    P7REPORTS_BUILDREPORTSLISTFROMCACHE(selector);
    // The government forms' panel says at once when they are missing.
    if (category == 1) P7REPORTS_HANDLEREPORTPREVIEWUPDATE(-1, Str255());
    LSetDrawingMode(true, list);
    Rect view = (*list).rView;
    // A negative inset grows the rectangle by one pixel on each side, so the frame around the list
    // is redrawn too.
    InsetRect(&view, -1, -1);
    InvalWindowRect(EZWindow(), &view);
    SetPort(saved);
}

SmallInt P7REPORTS_LOOKUPSCRIPTREPORTNAME() {
    for (ReportCacheHndl e = GLOBALVARIABLES_G_FIRSTREPORTCACHE; e; e = (**e).next)
        if (SameText(Str255((**e).name), P7REPORTS_G_SCRIPTREPORTNAME)) return (**e).number;
    // The catalogue is searched first, by name and not by title, so a current name wins over a
    // former title that reads the same.
    if (const SmallInt former = p7reports::FormerReportNumber(P7REPORTS_G_SCRIPTREPORTNAME); former != 0)
        return former;
    return -1;
}

SmallInt p7reports::FormerReportNumber(const Str255& title) { return ListedReportNumber(kFormerReportTitles, title); }

bool p7reports::SavedReportIs(const Str255& saved, SmallInt savedKind, const Str255& title, SmallInt kind) {
    if (savedKind != kind) return false;
    if (SameText(saved, title)) return true;
    if (kind != 1) return false;
    // The two titles are compared through their report numbers: the saved one is looked up among
    // the former titles, the listed one in the built-in list. The test against 0 keeps two unknown
    // titles from matching each other.
    const SmallInt former = FormerReportNumber(saved);
    return former != 0 && former == ListedReportNumber(kBuiltInReportList, title);
}

bool P7REPORTS_RETURNREPORT(Str255& name, SmallInt& number) {
    if (GLOBALVARIABLES_G_SCRIPTINGON) {
        // Under scripting the list's selection is not consulted. The name is set even when the
        // lookup fails, so the return value decides whether the number can be used.
        name = P7REPORTS_G_SCRIPTREPORTNAME;
        number = P7REPORTS_LOOKUPSCRIPTREPORTNAME();
        return number != -1;
    }
    ListHandle list = ReportsList();
    if (!list) return false;
    Cell cell{0, 0};
    // With true, LGetSelect searches onward from the given cell, so starting at row 0, column 0
    // finds the first selected row.
    if (!LGetSelect(true, &cell, list)) return false;
    name = Str255::fromBytes(platform::ListCellText(list, cell));
    // The sign in column 1 survives the conversion: "-1111" gives -1111, which sends the dispatch
    // to the other report folder.
    number = SmallInt(StringNumber(Str255::fromBytes(platform::ListCellText(list, Cell{cell.v, 1}))));
    return true;
}
