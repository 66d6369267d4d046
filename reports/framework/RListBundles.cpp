// Report bundles: named sets of reports that print together. Each bundle is
// a file in the company's reports folder (type 'Bndl'): its data fork holds
// one RList record per report, its resource 'PrQt' 128 marks a bundle that
// prints when the program closes.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/EZBuilder.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportPicker.h"
#include "reports/framework/ReportCriteria.h"
#include "app/Program.h"
#include "layout/TemplateFiles.h"
#include "reports/framework/RListCustom.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kBundleListDialog = 413;
constexpr SmallInt kBundleDialog = 414;
constexpr SmallInt kBundleProgressDialog = 415;
constexpr SmallInt kBuiltInReportList = 133;
// Longest title BundleTitleProblem accepts, one less than the 32 characters a record's name can
// hold. A title of 33 characters is refused as 2 too long.
constexpr std::size_t kMaxTitle = 31;
constexpr SmallInt kReportScopeListItem = 17;
constexpr SmallInt kReportOptionBoxItem = 23;

// Log of the reports sent to print from bundles. It grows across bundles, since nothing here
// empties it between them; only ResetBundles clears it.
std::vector<rlistcustom::BundlePrint> gPrinted;
void ResetBundles() { gPrinted.clear(); }
const GlobalReset kResetBundles(&ResetBundles);

// The slots of GLOBALVARIABLES_ALTVREFS used here are folder IDs: 1 holds the employee lists, 3
// the reports, 4 the check forms and 17 the second reports folder that kinds 6 and 7 print from.
LongInt ReportsFolder() { return GLOBALVARIABLES_ALTVREFS[3]; }
SmallInt Volume() { return CARBONSUPPORT_ORIGINALVOLUME; }

// Both flags are false, so case and diacritical marks are ignored: "Month End" and "MONTH END"
// count as one name wherever bundles or report titles are matched.
bool SameName(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

// The file type of a file of the folder; 0 when there is none.
OSType TypeOf(LongInt folder, const Str255& name) {
    FInfo info{};
    // An empty name and any failure of HGetFInfo also give 0, so callers cannot tell a missing
    // file from one whose information could not be read.
    if (name.empty() || HGetFInfo(Volume(), folder, name, &info) != noErr) return 0;
    return info.fdType;
}

// The records of a bundle file; false when the file cannot be opened.
bool ReadBundle(const Str255& name, std::vector<RList>& records) {
    FSSpec spec{};
    FSMakeFSSpec(Volume(), ReportsFolder(), name, &spec);
    std::string bytes;
    // On failure the caller's vector is left as it was, so callers pass in an empty one.
    if (reportutils::ReadReportFile(spec, bytes) != noErr) return false;
    records = rlistcustom::ParseBundle(bytes);
    return true;
}

void AppendBundleRow(const Str255& name) {
    // Saving over an existing bundle must not add a second row. The test on kind 4 lets a bundle
    // share its name with a report of another kind.
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
        if ((**r).kind == 4 && SameName(Str255((**r).name), name)) return;
    RLISTCUSTOM_ADDREPORTTODL(Str255(PStr<32>(name)), 4);
}

// The employee selection of a bundle: the list named in the defaults, in the employee folder.
Str255 BundleEmployeeList() {
    // Without loaded defaults the name is empty.
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255();
}

// Runs a built-in report of a bundle through the generator the dispatch
// calls, over the employee list of the defaults; false when it printed nothing.
bool PrintBuiltIn(SmallInt number) {
    if (!p7reports::IsListedReport(number)) return false;
    FSSpec list{};
    list.vRefNum = Volume();
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63(PStr<63>(BundleEmployeeList()));
    // Check box 23 and the list scope of the Reports tab, as the dispatch
    // reads them; while the tab is not showing, as last saved with the defaults.
    bool option = false, scopeList = false;
    // The live controls count only while the Reports tab is the current one. With neither the tab
    // nor the defaults at hand, both options stay false.
    if (EZDialog() && GLOBALVARIABLES_G_CURRENTMODE == kModeReports) {
        option = EZControlValue(kReportOptionBoxItem) != 0;
        scopeList = EZControlValue(kReportScopeListItem) != 0;
    } else if (GLOBALVARIABLES_THEDEFAULTS) {
        const LongInt flags = TheDefaults().prefFlags;
        option = (flags & (LongInt(1) << pfReportBox23)) != 0;
        scopeList = (flags & (LongInt(1) << pfReportBox17)) != 0;
    }
    return p7reports::RunListedReport(number, Printer, list, option, scopeList, false, [] {});
}

// The reports of the bundle being printed that printed nothing.
std::vector<Str255> gNotPrinted;

}  // namespace

namespace rlistcustom {

// Builds one record byte by byte, high byte first, so the file does not depend on the machine's
// byte order. Byte 0 is the name's length, the text starts at byte 1, the kind is in bytes 34 and
// 35 and the flags in 36 to 39; the rest stays zero. ParseBundle reads the same offsets, so the
// two must change together.
std::string StoredRecord(const PStr<32>& name, SmallInt kind, LongInt flags) {
    std::string bytes(sizeof(RList), '\0');
    const std::string_view text = name.bytes();
    bytes[0] = char(text.size());
    // A name of 32 characters ends at byte 32, just short of the kind at 34.
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    bytes[34] = char(uint16_t(kind) >> 8);
    bytes[35] = char(uint16_t(kind) & 0xFF);
    // The shift goes 24, 16, 8, 0, so flags of 0x00000102 are stored as 00 00 01 02.
    for (int i = 0; i < 4; ++i) bytes[std::size_t(36 + i)] = char((uint32_t(flags) >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

std::vector<RList> ParseBundle(const std::string& bytes) {
    std::vector<RList> records;
    // Only whole records are read; leftover bytes at the end that do not fill one are ignored, and
    // an empty file gives an empty list.
    for (std::size_t at = 0; at + sizeof(RList) <= bytes.size(); at += sizeof(RList)) {
        RList r{};
        // A damaged length byte, say 200, is cut to 32 so that the name cannot run on into the
        // kind and flags.
        const std::size_t length = std::min<std::size_t>(uint8_t(bytes[at]), 32);
        r.name = PStr<32>::fromBytes(std::string_view(bytes).substr(at + 1, length));
        // Each byte passes through uint8_t first, or a byte of 0x80 and above could be
        // sign-extended and spoil the other half. 00 04 gives 4, FF FE gives -2.
        r.kind = SmallInt(uint16_t(uint8_t(bytes[at + 34]) << 8 | uint8_t(bytes[at + 35])));
        uint32_t flags = 0;
        for (std::size_t i = 0; i < 4; ++i) flags = flags << 8 | uint8_t(bytes[at + 36 + i]);
        r.flags = LongInt(flags);
        records.push_back(r);
    }
    return records;
}

const std::vector<BundlePrint>& PrintedFromBundles() { return gPrinted; }

// Returns the message to show, or an empty string when the title may be used. An empty oldName
// means a new bundle. The empty test has to come first, because a later one looks at the title's
// first character.
Str255 BundleTitleProblem(const Str255& title, const Str255& oldName) {
    if (title.empty()) return Str255("Please provide a title!");
    if (title.size() > kMaxTitle)
        return Str255("The title is " + std::to_string(title.size() - kMaxTitle) +
                      " character(s) too long.  Please shorten it to " + std::to_string(kMaxTitle) + " characters.");
    // The colon separates folders in a classic Mac path, so a title holding one would not name a
    // single file.
    if (!platform::IsGoodFileName(title) || title.bytes().find(':') != std::string_view::npos || title.bytes()[0] == '.')
        return Str255("The title " + utilities::Quoted(title).utf8() +
                      " cannot be used as a file name.  Please leave out colons and a leading period.");
    const OSType type = TypeOf(ReportsFolder(), title);
    // An existing file is acceptable only if it is the very bundle being edited. Since SameName
    // ignores case, "Month End" may be saved again as "MONTH END", while a new bundle can never
    // take the name of a file found there.
    if (type != 0 && !(type == FourCC("Bndl") && !oldName.empty() && SameName(title, oldName)))
        return Str255("A file with the name " + utilities::Quoted(title).utf8() +
                      " already exists in the reports folder.  Please provide a different title.");
    return Str255();
}

}  // namespace rlistcustom

// Loads a bundle into the shared report list by setting kRListInBundle on each row that one of its
// records matches. It only sets marks, so those of an earlier bundle must already have been
// removed with RLISTCUSTOM_CLEARBITS.
void RLISTCUSTOM_DLBNDLBITS(const Str255& name, bool& printAtClosing) {
    printAtClosing = false;
    const SmallInt res = HOpenResFile(Volume(), ReportsFolder(), name, fsRdPerm);
    // A bundle whose resources cannot be opened simply does not print at closing; its records are
    // still read below.
    if (res != -1) {
        const SmallInt saved = CurResFile();
        UseResFile(res);
        // The presence of the resource is the whole answer; its content is not looked at.
        // Get1Resource searches the current resource file alone, so the bundle's file is made
        // current first.
        Handle h = Get1Resource(FourCC("PrQt"), 128);
        printAtClosing = h != nullptr;
        if (h) ReleaseResource(h);
        UseResFile(saved);
        CloseResFile(res);
    }
    std::vector<RList> records;
    // If the file cannot be read, records stays empty and no row is marked.
    ReadBundle(name, records);
    for (const RList& record : records)
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
            if (p7reports::SavedReportIs(Str255(record.name), record.kind, Str255((**r).name), (**r).kind))
                (**r).flags |= kRListInBundle;
}

// Writes the marked rows as the bundle's records, in the order of the report list rather than the
// order in which they were ticked.
OSErr RLISTCUSTOM_SAVEBNDLBITS(const Str255& name, bool printAtClosing) {
    std::string data;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
        if (!((**r).flags & kRListInBundle)) continue;
        // The mark belongs to the list in memory and is stripped, so it never reaches the file.
        data += rlistcustom::StoredRecord((**r).name, (**r).kind, (**r).flags & ~kRListInBundle);
    }
    std::vector<reportutils::ReportFileResource> resources;
    // The two zero bytes only give the resource some content, as RLISTCUSTOM_DLBNDLBITS tests just
    // for its existence.
    if (printAtClosing) resources.push_back({FourCC("PrQt"), 128, "IntHandle", std::string(2, '\0')});
    const OSErr err = reportutils::ReplaceReportFile(ReportsFolder(), name, FourCC("Bndl"), data, resources);
    // The row is added only after the file was written, so a failed save leaves the list
    // unchanged.
    if (err == noErr) AppendBundleRow(name);
    return err;
}

// Unmarks every row of the shared list. Marks left behind would be saved into the next bundle
// edited.
void RLISTCUSTOM_CLEARBITS() {
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) (**r).flags &= ~kRListInBundle;
}

// Edits the named bundle, or a new one when the name is empty. Ticks live as marks on the shared
// report list: they are set from the file, changed through the view, written by
// RLISTCUSTOM_SAVEBNDLBITS and cleared at the end. The result is true only when a bundle was saved
// under a different name, which tells the caller to rebuild its list.
bool RLISTCUSTOM_EDITABUNDLE(const Str255& name) {
    bool printAtClosing = false;
    if (!name.empty()) RLISTCUSTOM_DLBNDLBITS(name, printAtClosing);
    RLISTCUSTOM_BIT0 = false;
    // The check list view keeps its window, frame and scroll bar in globals. They are put back at
    // the end so that a report list already open goes on working.
    const DialogPtr savedWindow = RLISTCUSTOM_RLISTWINDOW;
    const Rect savedFrame = RLISTCUSTOM_RLISTFRAME;
    const ControlHandle savedScroll = RLISTCUSTOM_RLISTSCROLL;

    bool result = false;
    DialogPtr dialog = rlistcustom::MakeCheckListDialog(kBundleDialog);
    if (dialog) {
        SetWTitle(GetDialogWindow(dialog), Str255(name.empty() ? "New Report Bundle" : "Edit Report Bundle"));
        utilities::SetCheckBox(dialog, 3, printAtClosing);
        utilities::SetDialogItemString(dialog, 7, name);
        ShowWindow(GetDialogWindow(dialog));
        UTILITIES_SETUPMM(dialog);
        SelectDialogItemText(dialog, 7, 0, 32767);
        RLISTCUSTOM_UPDATERLISTVIEW();
        DialogItemIndex hit = 0;
        while (hit != 1 && hit != 2) {
            EventRecord event{};
            WaitNextEvent(everyEvent, &event, 15, nullptr);
            // A click the check list has used up must not reach the dialog as well.
            if (rlistcustom::HandleViewClick(dialog, event)) continue;
            if ((event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey)) {
                const char c = char(event.message & charCodeMask);
                // Command keys are swallowed so that they do not type into the title; Command-W
                // alone goes on to the dialog's event handler.
                if (c != 'w' && c != 'W') continue;
            }
            hit = utilities::HandleModalDialogEvent(dialog, event);
            // The check list is drawn apart from the dialog's own items, so it is redrawn after
            // the handler has dealt with the update.
            if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == GetDialogWindow(dialog))
                RLISTCUSTOM_UPDATERLISTVIEW();
            if (hit == 3) utilities::SetCheckBox(dialog, 3, !utilities::CheckBoxOn(dialog, 3));
            if (hit == 1) {
                const Str255 title = utilities::DialogItemString(dialog, 7);
                const Str255 problem = rlistcustom::BundleTitleProblem(title, name);
                if (!problem.empty()) {
                    utilities::StopMessage(problem);
                    // Setting hit back to 0 keeps the loop running, so the user can correct the
                    // title without losing the ticks. A failed save does the same.
                    hit = 0;
                    continue;
                }
                const OSErr err = RLISTCUSTOM_SAVEBNDLBITS(title, utilities::CheckBoxOn(dialog, 3));
                if (err != noErr) {
                    utilities::StopMessage(Str255("Error #" + std::to_string(err) + " while saving the bundle " +
                                                  utilities::Quoted(title).utf8() + ".  Nothing was changed."));
                    hit = 0;
                    continue;
                }
                // For a new bundle the old name is empty, so this is true. After a change of title
                // it is true as well, and the earlier bundle keeps its file and row, as only the
                // new title is written.
                result = !SameName(title, name);
            }
        }
        HideWindow(GetDialogWindow(dialog));
        // The scroll bar goes before the dialog, because its window would take the control with it
        // and leave the global pointing at nothing.
        if (RLISTCUSTOM_RLISTSCROLL) DisposeControl(RLISTCUSTOM_RLISTSCROLL);
        DisposeDialog(dialog);
    }
    // Runs after Cancel too, because the ticks were made directly on the shared list.
    RLISTCUSTOM_CLEARBITS();
    RLISTCUSTOM_RLISTWINDOW = savedWindow;
    RLISTCUSTOM_RLISTFRAME = savedFrame;
    RLISTCUSTOM_RLISTSCROLL = savedScroll;
    RLISTCUSTOM_BIT0 = true;
    return result;
}

namespace {
// Buttons 3 (Edit) and 4 (Remove) act on the selected bundle.
void EnableEditButtons(DialogPtr dialog, bool on) {
    for (SmallInt item : {3, 4}) {
        ControlHandle c = nullptr;
        // Highlight state 0 makes a control active, 255 dims it.
        if (GetDialogItemAsControl(dialog, item, &c) == noErr && c) HiliteControl(c, on ? 0 : 255);
    }
}

// Fills the bundle list with the offer's bundles.
void RebuildBundleList(DialogPtr dialog, ListHandle list) {
    if (!list) return;
    // A row count of 0 tells the List Manager to delete all rows.
    LDelRow(0, 0, list);
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
        if ((**r).kind != 4) continue;
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        const std::string_view text = (**r).name.bytes();
        LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
    }
    // The rebuilt rows have no selection, so there is nothing for Edit or Remove to act on.
    EnableEditButtons(dialog, false);
}

void RemoveFromList(const Str255& name) {
    // Holds the address of the pointer that leads to the current row, so the first row is unlinked
    // in the same way as any other.
    RListHndl* link = &RLISTCUSTOM_FIRSTDOWNLOAD;
    while (*link) {
        RListHndl r = *link;
        if ((**r).kind == 4 && SameName(Str255((**r).name), name)) {
            *link = (**r).next;
            // The link was moved past the row before it is freed. It then already leads to the
            // next row, so it does not advance in this branch.
            DisposeHandle(reinterpret_cast<Handle>(r));
        } else {
            link = &(**r).next;
        }
    }
}
}  // namespace

// Runs the bundle list dialog until item 1 is hit. The result is true when a bundle was added or
// removed, and false when existing ones were merely saved again under their own names.
bool RLISTCUSTOM_EDITBUNDLELIST() {
    bool result = false;
    DialogPtr dialog = GetNewDialog(kBundleListDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 6, 3, 0);
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, 6);
    if (list) LSetDrawingMode(true, list);
    RebuildBundleList(dialog, list);
    ShowWindow(GetDialogWindow(dialog));
    auto selected = [&](Str255& name) {
        Cell cell{0, 0};
        // The search starts at the top cell and moves on to the first selected one; the cell is
        // changed to its position.
        if (!list || !LGetSelect(true, &cell, list)) return false;
        name = Str255::fromBytes(platform::ListCellText(list, cell));
        return true;
    };
    DialogItemIndex hit = 0;
    while (hit != 1) {
        hit = utilities::NextModalDialogItem(dialog, {utilities::EscapeKey::Ignored});
        Str255 name;
        // Read after the event, so a click that moved the selection already counts.
        const bool any = selected(name);
        switch (hit) {
            case 6:
                if (ControlHandle box = nullptr; GetDialogItemAsControl(dialog, 6, &box) == noErr && box &&
                                                  platform::ListBoxDoubleClicked(box) && any) {
                    // A double click on a row is treated as the Edit button and falls through to
                    // its case; a single click only updates the buttons.
                    hit = 3;
                } else {
                    EnableEditButtons(dialog, any);
                    break;
                }
                [[fallthrough]];
            case 3:
                if (any && RLISTCUSTOM_EDITABUNDLE(name)) {
                    result = true;
                    RebuildBundleList(dialog, list);
                }
                break;
            case 2:
                if (RLISTCUSTOM_EDITABUNDLE(Str255())) {
                    result = true;
                    RebuildBundleList(dialog, list);
                }
                break;
            case 4:
                if (!any) break;
                ParamText(Str255("Are you sure that you want to remove the bundle " + utilities::Quoted(name).utf8() +
                                 "?"),
                          Str255(), Str255(), Str255());
                if (CautionAlert(1041, nullptr) == 1) {
                    const OSErr err = HDelete(Volume(), ReportsFolder(), name);
                    // A file that is already gone counts as removed, so its stale row can still be
                    // cleared. After any other error the row stays.
                    if (err != noErr && err != fnfErr) {
                        utilities::StopMessage(Str255("Error #" + std::to_string(err) + " while removing the bundle " +
                                                      utilities::Quoted(name).utf8() + "."));
                        break;
                    }
                    RemoveFromList(name);
                    p7reports::ReportFilesChanged();
                    result = true;
                    RebuildBundleList(dialog, list);
                }
                break;
            default: break;
        }
    }
    HideWindow(GetDialogWindow(dialog));
    DisposeDialog(dialog);
    return result;
}

// Turns a stored title and kind into a report number and prints it. Numbers below kReportEZ are
// built-in reports; kReportEZ and kReportFreeForm stand for report files, negative when the file
// is in folder 17. A title that leads to no report goes to gNotPrinted.
void RLISTCUSTOM_PRINTFROMBUNDLE(const Str255& title, SmallInt kind) {
    // The report: a built-in one by its title (the last equal item wins), a
    // file report by its name and the kind stored with it.
    SmallInt number = 0;
    if (kind == 1) {
        for (SmallInt index = 1;; ++index) {
            Str255 item;
            GetIndString(item, kBuiltInReportList, index);
            const std::string_view bytes = item.bytes();
            // An item holds four characters of number, one separator and then the title: "0123
            // Summary" gives 123 and "Summary".
            const Str255 itemTitle = Str255::fromBytes(bytes.size() > 5 ? bytes.substr(5) : std::string_view());
            // GetIndString returns an empty string past the last item, which ends the loop; so
            // would an item without a title.
            if (itemTitle.empty()) break;
            if (!SameName(itemTitle, title)) continue;
            long code = 0;
            StringToNum(Str255::fromBytes(bytes.substr(0, 4)), &code);
            number = SmallInt(code);
        }
        // A bundle saved before a report was named for what it prints.
        if (number == 0) number = p7reports::FormerReportNumber(title);
    } else {
        const bool shared = kind == 6 || kind == 7;
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[shared ? 17 : 3];
        const OSType want = (kind == 3 || kind == 7) ? FourCC("PyRB") : FourCC("PyRP");
        // The file must exist with the type its kind calls for. Kind 7 looks for 'PyRB' in folder
        // 17 and gives -kReportEZ; kind 2 looks for 'PyRP' in folder 3 and gives kReportFreeForm.
        // Other kinds leave the number at 0.
        if ((kind == 2 || kind == 3 || kind == 6 || kind == 7) && TypeOf(folder, title) == want)
            number = SmallInt((want == FourCC("PyRB") ? kReportEZ : kReportFreeForm) * (shared ? -1 : 1));
    }
    if (number == 0 || (number > 0 && number < kReportEZ && !p7reports::IsListedReport(number))) {
        gNotPrinted.push_back(title);
        return;
    }
    // Logged before printing, with the date mode in force at this moment, so the log also holds
    // built-in reports that then print nothing.
    gPrinted.push_back({title, kind, number, GLOBALVARIABLES_THEDATEMODE});
    // Paired with the call at the end; each branch between them must run on to it, so do not
    // return early from here.
    UTILITIES_SETUPPRMODE(true);
    REPORTUTILS_GLOBALREPORTNAME = Str255(PStr<32>(title));
    FSSpec report{};
    report.vRefNum = Volume();
    report.name = Str63(PStr<63>(title));
    if (number == kReportEZ || number == -kReportEZ) {
        report.parID = GLOBALVARIABLES_ALTVREFS[number > 0 ? 3 : 17];
        EZBUILDER_PREPAREEZREPORT(Printer, report, false, true);
    } else if (number == kReportFreeForm || number == -kReportFreeForm) {
        report.parID = GLOBALVARIABLES_ALTVREFS[number > 0 ? 3 : 17];
        FSSpec employees{};
        employees.vRefNum = Volume();
        employees.parID = GLOBALVARIABLES_ALTVREFS[1];
        employees.name = Str63(PStr<63>(BundleEmployeeList()));
        RLISTCUSTOM_HANDLEFREEFORM(Printer, employees, report, nullptr);
    } else if (!PrintBuiltIn(number)) {
        gNotPrinted.push_back(title);
    }
    UTILITIES_SETUPPRMODE(false);
}

// Prints the records in file order. False means the bundle could not be read or the print window
// was cancelled; true does not promise that every report printed, as the closing message names
// those that did not.
bool RLISTCUSTOM_PRINTBUNDLE(const Str255& name, bool ask, PMPrintSettings) {
    std::vector<RList> records;
    if (!ReadBundle(name, records)) return false;
    // Must stay a named variable: it lives until the function returns, while a temporary would be
    // destroyed on this line.
    const reportutils::UnreadEmployeeFiles unread;
    // Set for the whole run, so each way out from here on has to set it back to false.
    GLOBALVARIABLES_BYPASSPRINTDLOG = true;
    if (ask) {
        PMPrintSettings own = nullptr;
        const bool accepted = CARBONSUPPORT_HANDLEPRINTWINDOW(own);
        // Released whether or not the window was accepted, since settings may have been handed
        // over in either case.
        if (own) PMRelease(own);
        if (!accepted) {
            GLOBALVARIABLES_BYPASSPRINTDLOG = false;
            return false;
        }
    }
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    DialogPtr progress = GetNewDialog(kBundleProgressDialog, nullptr, kFirstWindowOfClass);
    if (progress) {
        SetDialogDefaultItem(progress, 1);
        ShowWindow(GetDialogWindow(progress));
        DrawDialog(progress);
    }
    // Titles left by a call of RLISTCUSTOM_PRINTFROMBUNDLE outside this loop must not show up in
    // this bundle's message.
    gNotPrinted.clear();
    for (const RList& record : records) {
        RLISTCUSTOM_PRINTFROMBUNDLE(Str255(record.name), record.kind);
        // No events are handled during the loop, so the progress window is redrawn by hand after
        // each report.
        if (progress) DrawDialog(progress);
    }
    if (progress) DisposeDialog(progress);
    // The port is restored after the dialog is gone, so that drawing does not go on in a disposed
    // window.
    SetPort(savedPort);
    GLOBALVARIABLES_BYPASSPRINTDLOG = false;
    // A report of the bundle that printed nothing is named, never skipped silently.
    if (!gNotPrinted.empty()) {
        std::vector<std::string> names;
        for (const Str255& title : gNotPrinted) names.push_back(utilities::Quoted(title).utf8());
        gNotPrinted.clear();
        utilities::NoteMessage(Str255(utilities::NamesWithin(
            "These reports of the bundle " + utilities::Quoted(name).utf8() + " were not printed: ", names, ".",
            utilities::kAlertTextRoom, ", ")));
    }
    return true;
}

// Prints a free-form report by loading its layout into the shared template list, which otherwise
// holds the check form, and reloading the check form afterwards.
void RLISTCUSTOM_HANDLEFREEFORM(WhereMode where, const FSSpec& employees, const FSSpec& layout,
                                PMPrintSettings settings) {
    REPORTUTILS_REPWHEREMODE = where;
    ReadTemplateFile(Str255(layout.name), layout.parID);
    FSSpec list{};
    list.vRefNum = Volume();
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    // Only the name is taken from the caller; volume and folder are set to the current employee
    // folder.
    list.name = Str63(PStr<63>(Str255(employees.name)));
    // An empty template list means no layout was loaded, so nothing is printed, but the check form
    // is still restored below.
    if (GLOBALVARIABLES_FIRSTTEMPLATE) REPORTPICKER_READYTHEREPORT(list, layout, settings);
    // The loaded layout is the check form again.
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const Str255 checkForm(TheDefaults().fileNames[kFileCheckForm]);
        // When the defaults name no check form, the list is freed instead, so that the report's
        // layout is not left in its place.
        if (checkForm.bytes() != kNoCheckFormName) ReadTemplateFile(checkForm, GLOBALVARIABLES_ALTVREFS[4]);
        else FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
    }
}
