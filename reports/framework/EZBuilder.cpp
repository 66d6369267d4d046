/*
 * Turns a column report definition into file bytes and back, lets the user edit one in a dialog,
 * and sets up a run of one. While the dialog is open the columns live in a global handle chain: a
 * stored definition is appended to it, the Builder's buttons change it, and OK copies it back into
 * a Definition that is written to disk. The column list on screen is redrawn from that chain after
 * a change, so the chain is the master and the list a view. A run bypasses the chain: it reads the
 * file straight into the shared run state, fixes width, labels and destination there, and then
 * prints. Value rows that do not apply are marked by a leading carriage return, which the list
 * filler writes and the dialog code tests.
 */
#include "reports/framework/EZBuilder.h"

#include <algorithm>
#include <vector>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportBuilderUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

// Null stands for no columns. The builder dialog empties the chain on entry and on both ways out
// after that, so a failed start leaves no columns behind.
RBuilderHndl REPORTBUILDERUTILS_FIRSTRBHNDL = nullptr;
LongInt EZBUILDER_THERBSAVEVOLUME = 0;

namespace {

// Title 1 + 255 bytes, flags 4, font name 1 + 33, font size 2: 256 + 4 + 34 + 2 = 296. The columns
// start right after it.
constexpr std::size_t kHeaderSize = 296;
constexpr SmallInt kBuilderDialog = 780;
constexpr SmallInt kNamingDialog = 614;
constexpr SmallInt kWhereAlert = 261;
constexpr SmallInt kStripPicture = 781;  // the column-order strip; 781 + part: that button pressed
constexpr std::size_t kMaxName = 30;

// The head has to be null afterwards, because AppendColumn walks from it to find the end of the
// chain.
void FreeColumns() { DisposeHandleChain(REPORTBUILDERUTILS_FIRSTRBHNDL); }
const GlobalReset kResetBuilder([] {
    FreeColumns();
    EZBUILDER_THERBSAVEVOLUME = 0;
});

SmallInt Volume() { return CARBONSUPPORT_ORIGINALVOLUME; }

// Big-endian whatever the machine's own order. The casts to uint8_t keep a byte of 0x80 or more
// from being sign-extended into the higher bytes. The caller must have checked that at + 3 lies
// inside the string.
uint32_t Big32(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
uint16_t Big16(const std::string& b, std::size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
// Appends the highest byte first, the mirror of Big32: 75000 (0x000124F8) is written as 00 01 24
// F8.
void Put32(std::string& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, uint16_t v) {
    b += char(v >> 8);
    b += char(v & 0xFF);
}
// A length-prefixed text in a field of capacity bytes (the length byte held to the field).
Str255 FieldText(const std::string& b, std::size_t at, std::size_t capacity) {
    // The capacity leaves out the length byte, so a field takes capacity + 1 bytes in the file. A
    // stored length of 200 in the 33-byte font field is read as 33 and cannot run on into the font
    // size.
    const std::size_t n = std::min<std::size_t>(uint8_t(b[at]), capacity);
    return Str255::fromBytes(std::string_view(b).substr(at + 1, n));
}
// Writes exactly capacity + 1 bytes whatever the text: longer text is cut, shorter text is padded
// with zeros. The fixed offsets in ParseDefinition depend on this.
void PutField(std::string& b, const Str255& text, std::size_t capacity) {
    const std::string_view t = text.bytes().substr(0, capacity);
    b += char(t.size());
    b.append(t);
    b.append(capacity - t.size(), '\0');
}

void AppendColumn(const RBuilderData& data) {
    // The record is allocated before the walk, since allocating can move handle blocks and the
    // walk keeps a raw pointer into one of them. If there is no memory the chain stays as it was.
    auto record = TypedHandle<RBuilderRec>(NewHandleClear(sizeof(RBuilderRec)));
    if (!record) return;
    (**record).data = data;
    (**record).next = nullptr;
    // The link points at the head or at a record's next field, so an empty chain and a longer one
    // are extended by the same store. New columns go to the end, which keeps file order.
    RBuilderHndl* link = &REPORTBUILDERUTILS_FIRSTRBHNDL;
    while (*link) link = &(***link).next;
    *link = record;
}

// Copies the records out by value, so the result stays valid when the chain is freed; move relies
// on that.
std::vector<RBuilderData> Columns() {
    std::vector<RBuilderData> columns;
    for (RBuilderHndl r = REPORTBUILDERUTILS_FIRSTRBHNDL; r; r = (**r).next) columns.push_back((**r).data);
    return columns;
}

// Looks up the title of one payroll item in the company's income, deduction or employer item file.
// The three files are read with the same record type. An empty title comes back when there are no
// defaults, the index is negative, or the file or record cannot be read.
Str255 ItemTitle(SmallInt kind, SmallInt index) {
    if (!GLOBALVARIABLES_THEDEFAULTS || index < 0) return Str255();
    const Str255 file(TheDefaults().fileNames[kind == 1 ? kFileIncomeItems
                                              : kind == 2 ? kFileDeductionItems
                                                          : kFileEmployerItems]);
    SmallInt ref = 0;
    if (HOpenDF(Volume(), GLOBALVARIABLES_ALTVREFS[18], file, fsRdPerm, &ref) != noErr) return Str255();
    Str255 title;
    IncWithRec item{};
    LongInt count = sizeof item;
    // Records have a fixed size and no file header, so record 3 starts at 3 * sizeof item. The
    // count is compared as well, so a record cut off by the end of the file gives no title.
    if (SetFPos(ref, fsFromStart, LongInt(index) * LongInt(sizeof item)) == noErr &&
        PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")) == noErr && count == LongInt(sizeof item))
        title = Str255(item.title);
    // Reached on success and on a failed read alike, so the file does not stay open.
    FSClose(ref);
    return title;
}

}  // namespace

namespace ezbuilder {

Definition ParseDefinition(const std::string& bytes) {
    Definition def;
    // A field is taken only when the bytes reach its end: title to 256, flags to 260, font name to
    // 260 + 34 = 294, font size to 296.
    if (bytes.size() >= 256) def.title = FieldText(bytes, 0, 255);
    if (bytes.size() >= 260) def.flags = LongInt(Big32(bytes, 256));
    if (bytes.size() >= 294) def.fontName = FieldText(bytes, 260, 33);
    if (bytes.size() >= kHeaderSize) def.fontSize = SmallInt(Big16(bytes, 294));
    // Steps through whole 8-byte columns. A file of 312 bytes gives two; one of 300 gives none,
    // because 296 + 8 is past its end.
    for (std::size_t at = kHeaderSize; at + 8 <= bytes.size(); at += 8)
        def.columns.push_back({SmallInt(Big16(bytes, at)), SmallInt(Big16(bytes, at + 2)), LongInt(Big32(bytes, at + 4))});
    return def;
}

OSErr ReadDefinition(const FSSpec& spec, Definition& def) {
    std::string bytes;
    // The data fork decides success: on an error def is left untouched. A file without a resource
    // fork is still a valid definition, with the department and fixed width options off.
    if (const OSErr err = reportutils::ReadReportFile(spec, bytes); err != noErr) return err;
    def = ParseDefinition(bytes);
    const SmallInt res = FSpOpenResFile(&spec, fsRdPerm);
    if (res != -1) {
        const SmallInt saved = CurResFile();
        UseResFile(res);
        // The presence of this resource is the whole setting; its contents are not looked at, and
        // WriteDefinition stores a plain 0 in it.
        if (Handle h = Get1Resource(FourCC("DOpt"), 128)) {
            def.department = true;
            ReleaseResource(h);
        }
        if (Handle h = PAYROLLVARIABLES_ADJGETRESOURCE(FourCC("Widt"), 128, Str255("LongHandle"))) {
            def.fixedWidth = true;
            // A resource shorter than four bytes still turns the fixed width on but leaves the
            // width as it was, 0 after ParseDefinition. A run treats a width of 0 as none.
            if (GetHandleSize(h) >= 4) std::memcpy(&def.width, *h, 4);
            ReleaseResource(h);
        }
        UseResFile(saved);
        CloseResFile(res);
    }
    return noErr;
}

OSErr WriteDefinition(const FSSpec& spec, const Definition& def) {
    std::string bytes;
    // The order and sizes here must match the offsets in ParseDefinition and add up to
    // kHeaderSize, or columns would be read from the wrong place.
    PutField(bytes, def.title, 255);
    Put32(bytes, uint32_t(def.flags));
    PutField(bytes, def.fontName, 33);
    Put16(bytes, uint16_t(def.fontSize));
    for (const RBuilderData& c : def.columns) {
        Put16(bytes, uint16_t(c.kind));
        Put16(bytes, uint16_t(c.index));
        Put32(bytes, uint32_t(c.bits));
    }
    std::vector<reportutils::ReportFileResource> resources;
    auto longValue = [](LongInt v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
    // A resource is listed only when its option is on, since ReadDefinition takes its mere
    // presence as the setting. The values are passed as raw bytes in the machine's own order,
    // unlike the big-endian data fork, together with their type name.
    if (def.department) resources.push_back({FourCC("DOpt"), 128, "LongHandle", longValue(0)});
    if (def.fixedWidth) resources.push_back({FourCC("Widt"), 128, "LongHandle", longValue(def.width)});
    return reportutils::ReplaceReportFile(spec.parID, Str255(spec.name), FourCC("PyRB"), bytes, resources);
}

// The checks run in a fixed order and the first one that fails gives the message, so an existing
// file is reported before a name that is too long.
Str255 NameProblem(const Str255& name, LongInt folder) {
    FInfo info{};
    if (!name.empty() && HGetFInfo(Volume(), folder, name, &info) == noErr)
        return Str255("A file with the name \"" + name.utf8() + "\" already exists!  Please provide a different name.");
    if (name.empty()) return Str255("You must provide a name to save the file as before continuing.");
    // The message tells how much to cut: a name of 34 characters is reported as 4 too long.
    if (name.size() > kMaxName)
        return Str255("The name \"" + name.utf8() + "\" is " + std::to_string(name.size() - kMaxName) +
                      " characters too long to be used.  Please shorten it.");
    // Looking at the first byte is possible here because an empty name has already returned above.
    if (!platform::IsGoodFileName(name) || name.bytes().find(':') != std::string_view::npos || name.bytes()[0] == '.')
        return Str255("The name \"" + name.utf8() +
                      "\" cannot be used as a file name.  Please leave out colons and a leading period.");
    return Str255();
}

}  // namespace ezbuilder

namespace {
// The column titles of the fixed income lines.
constexpr const char* kFixedTitles[] = {"Regular Pay", "Overtime", "Double Overtime", "Commission", "Bonus",
                                        "EIC Payment"};
}  // namespace

Str255 EZBUILDER_RETURNVARIABLE(RBuilderHndl column) {
    if (!column) return Str255();
    // The record is copied out first, because the file reading in ItemTitle may move the handle's
    // block.
    const RBuilderData c = (**column).data;
    Str255 text;
    static const char* const kData[] = {"Employee name",  "Employee SSN",  "Employee ID#", "Gross Pay",
                                        "Adjusted Gross", "Total Deductions", "Total Contributions", "Net Pay",
                                        "Check Number"};
    if (c.kind >= 1 && c.kind <= 3) {
        text = ItemTitle(c.kind, c.index);
    } else if (c.kind == kRBEmployeeData && c.index >= 0 && c.index <= 20) {
        // Employee data falls into ranges: 0 to 8 come from the table, 9 to 18 from the custom
        // fields 0 to 9 (index 12 is values[3]), 19 and 20 are fixed words. Without a custom field
        // setup the name part stays empty.
        if (c.index <= 8) text = Str255(kData[c.index]);
        else if (c.index == 19) text = Str255("Birthday");
        else if (c.index == 20) text = Str255("Gender");
        else if (GLOBALVARIABLES_EFIELDSETUP)
            text = Str255(reinterpret_cast<const CustomEFieldRec*>(*GLOBALVARIABLES_EFIELDSETUP)->values[c.index - 9]);
    } else if (c.kind == kRBFixedIncome && c.index >= 0 && c.index <= 5) {
        text = Str255(kFixedTitles[c.index]);
    }
    static const char* const kValues[] = {" Amount", " Hours", " Pay Rate", " App. Wages", " Tips"};
    for (int bit = 0; bit < 5; ++bit)
        if (c.bits & (LongInt(1) << bit)) text += kValues[bit];
    return text;
}

SmallInt EZBUILDER_SIZERBLIST(SmallInt kind) {
    if (kind == 4) return 19;
    return SmallInt(reportbuilder::VariableLabels(kind, false).size());
}

// Rows are added as needed but surplus ones are not removed, so a list that may hold more rows has
// to be emptied first, as loadVariables does.
void EZBUILDER_LOADRBLIST(bool departmentMode, ListHandle list, SmallInt kind) {
    if (!list) return;
    const std::vector<Str255> labels = reportbuilder::VariableLabels(kind, departmentMode);
    for (std::size_t row = 0; row < labels.size(); ++row) {
        if (SmallInt(row) >= LRowCount(list)) LAddRow(1, LRowCount(list), list);
        LSetCell(labels[row].bytes().data(), SmallInt(labels[row].size()), Cell{SmallInt(row), 0}, list);
    }
}

bool EZBUILDER_FILLLIST2(ListHandle list, SmallInt mode) {
    if (!list) return false;
    static const char* const kRows[] = {"Amount", "Hours", "App. Wages", "App. Tips", "Pay Rate"};
    for (SmallInt row = 0; row < 5; ++row) {
        // Mode 1 turns off all five rows. Mode 2 turns off Hours and Pay Rate, mode 3 App. Wages
        // and App. Tips; Amount stays available in both.
        bool off = mode == 1 || (mode == 2 && (row == 1 || row == 4)) || (mode == 3 && (row == 2 || row == 3));
        // The leading carriage return is the mark for an unavailable row; Builder::Unavailable
        // tests for the same character.
        Str255 text = off ? Str255::fromBytes("\r") : Str255();
        text += kRows[row];
        if (row >= LRowCount(list)) LAddRow(1, LRowCount(list), list);
        LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, list);
    }
    // A selection survives the rewrite of the cells, so one that has just become unavailable is
    // taken back here. Without that, Hours could stay selected after a change to mode 2.
    Cell cell{0, 0};
    if (!LGetSelect(true, &cell, list)) return false;
    const std::string text = platform::ListCellText(list, cell);
    if (!text.empty() && text[0] == '\r') {
        LSetSelect(false, cell, list);
        return false;
    }
    return true;
}

void EZBUILDER_OPENRBLIST(ListHandle list) {
    SmallInt row = 0;
    for (RBuilderHndl r = REPORTBUILDERUTILS_FIRSTRBHNDL; r && list; r = (**r).next, ++row) {
        if (row >= LRowCount(list)) LAddRow(1, LRowCount(list), list);
        Str255 title = EZBUILDER_RETURNVARIABLE(r);
        // A fixed income line is named as the variables list and the report's
        // column heading name it ("Regular OT Amount"), so that the column
        // list and the report agree.
        const RBuilderData c = (**r).data;
        // Works because the first six rows of the income variables are the fixed lines in index
        // order, the same order add relies on. The plain title is cut off the front and the rest
        // kept: from "Overtime Amount" the " Amount" is put behind label 1.
        if (c.kind == kRBFixedIncome && c.index >= 0 && c.index <= 5) {
            const std::vector<Str255> labels = reportbuilder::VariableLabels(1, false);
            const Str255 plain = Str255(kFixedTitles[c.index]);
            if (std::size_t(c.index) < labels.size() && title.bytes().substr(0, plain.size()) == plain.bytes()) {
                Str255 named = labels[std::size_t(c.index)];
                named.append(title.bytes().substr(plain.size()));
                title = named;
            }
        }
        LSetCell(title.bytes().data(), SmallInt(title.size()), Cell{row, 0}, list);
    }
}

// Asks until the name passes NameProblem or the user cancels. A lookupResult of 0 means the caller
// found a file of that name. After a cancel, name and the save folder may hold a refused attempt,
// so the caller should use them only on true.
bool EZBUILDER_GETNEWRBNAME(Str255& name, SmallInt lookupResult) {
    DialogPtr dialog = GetNewDialog(kNamingDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    const Str255 first = lookupResult == 0
                             ? Str255("A file with the name \"" + name.utf8() +
                                      "\" already exists!  Please provide a different name.")
                             : ezbuilder::NameProblem(name, 0);
    utilities::SetDialogItemString(dialog, 3, first);
    utilities::SetDialogItemString(dialog, 5, name);
    utilities::SetCheckBox(dialog, 6, true);
    utilities::SetCheckBox(dialog, 7, false);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    SelectDialogItemText(dialog, 5, 0, 32767);
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(dialog);
        // Items 6 and 7 act as a pair of radio buttons; item 7 saves in ALTVREFS[17], item 6 in
        // ALTVREFS[3].
        if (hit == 6 || hit == 7) {
            utilities::SetCheckBox(dialog, 6, hit == 6);
            utilities::SetCheckBox(dialog, 7, hit == 7);
        }
        if (hit == 1) {
            // The folder is set before the name is checked, because whether a name is taken
            // depends on the folder chosen in this dialog.
            EZBUILDER_THERBSAVEVOLUME = GLOBALVARIABLES_ALTVREFS[utilities::CheckBoxOn(dialog, 7) ? 17 : 3];
            name = utilities::DialogItemString(dialog, 5);
            const Str255 problem = ezbuilder::NameProblem(name, EZBUILDER_THERBSAVEVOLUME);
            if (!problem.empty()) {
                utilities::SetDialogItemString(dialog, 3, problem);
                utilities::StopMessage(problem);
                // Clearing hit keeps the dialog open with the typed name still in place.
                hit = 0;
            }
        }
    }
    DisposeDialog(dialog);
    return hit == 1;
}

bool ezbuilder::SelectedReportName(Str255& name) { return p7reports::SelectedReportName(name); }

// The run state is cleared first, so nothing of an earlier run carries over, and again after
// printing. With no report selected it returns before anything is printed.
void EZBUILDER_PREPAREEZREPORT(WhereMode where, const FSSpec& selection, bool byPayDate, bool fromBundle) {
    reportbuilder::ResetRun();
    reportbuilder::RunState& run = reportbuilder::Run();
    FSSpec employees{};
    employees.vRefNum = Volume();
    employees.parID = GLOBALVARIABLES_ALTVREFS[1];
    Str255 reportName;
    if (fromBundle) {
        // A bundle names its report itself: no row of the Reports list is needed.
        reportName = Str255(selection.name);
        employees.name = Str63("Master List");
    } else {
        if (!ezbuilder::SelectedReportName(reportName)) return;
        employees.name = selection.name;
    }
    if (byPayDate) REPORTBUILDERUTILS_DOWNLOADRBPERIODS(employees);
    REPORTBUILDERUTILS_INPUTFILE = employees;
    FSSpec report{};
    report.vRefNum = Volume();
    report.parID = selection.parID;
    report.name = Str63(PStr<63>(reportName));
    // The folder given by the selection is tried first, then ALTVREFS[17], so with the same name
    // in both the first one wins.
    if (ezbuilder::ReadDefinition(report, run.def) != noErr) {
        report.parID = GLOBALVARIABLES_ALTVREFS[17];
        ezbuilder::ReadDefinition(report, run.def);
    }
    // A fixed width is held to (0, page width]; none, or one of 0 or less, takes the widths from the content.
    REPORTBUILDERUTILS_GLOBALTABSIZE = 0;
    if (run.def.fixedWidth && run.def.width > 0) {
        const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
        // The width has four implied decimals and there are 72 points to an inch: 15000 is 1.5
        // inches, or 108 points. The cap of 32000 keeps a huge stored width within range before
        // rounding, and max(1, ...) keeps the upper bound from falling below the lower one, which
        // std::clamp requires.
        const double points = double(run.def.width) / 10000.0 * 72.0;
        REPORTBUILDERUTILS_GLOBALTABSIZE =
            SmallInt(std::clamp<LongInt>(UTILITIES_ROUND(std::min(points, 32000.0)), 1, std::max(1, page.right - page.left)));
    }
    // Done after the definition is read, since the labels depend on its department setting. Kinds
    // count from 1, the array from 0.
    for (SmallInt kind = 1; kind <= 4; ++kind)
        run.labels[kind - 1] = reportbuilder::VariableLabels(kind, run.def.department);
    run.where = where == TextFile ? 4 : where == Screen ? 2 : 1;
    // The low three bits of the flags hold the destination and the others are kept: flags 25 sent
    // to the screen become (25 & ~7) | 2 = 26. This changes the run's copy, not the file.
    run.def.flags = (run.def.flags & ~LongInt(7)) | run.where;
    REPORTBUILDERUTILS_PRINTRBREPORT();
    reportbuilder::ResetRun();
}

// ---------------------------------------------------------------------------
// The builder dialog
// ---------------------------------------------------------------------------

namespace {

// The dialog's working state. The columns themselves are in the global chain; current is a
// position in it, equal to the row in the columns list, or -1 for none.
struct Builder {
    DialogPtr dialog = nullptr;
    ListHandle variables = nullptr, values = nullptr, columns = nullptr;
    // Has to agree with the radio button switched on when the dialog opens (item 9), because
    // setCategory does nothing when the category is unchanged.
    SmallInt category = 4;
    SmallInt current = -1;  // the current column's row

    bool department() const { return utilities::CheckBoxOn(dialog, 28); }
    static bool Unavailable(ListHandle list, Cell cell) {
        const std::string text = platform::ListCellText(list, cell);
        return !text.empty() && text[0] == '\r';
    }
    // The first selected row, or -1 when nothing is selected or the list is missing.
    static SmallInt Selected(ListHandle list) {
        Cell cell{0, 0};
        return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
    }
    void enableAdd(bool on) {
        // Highlight state 255 draws a control dimmed and stops it from reacting; 0 makes it
        // active.
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, 19, &c) == noErr && c) HiliteControl(c, on ? 0 : 255);
    }
    void enableRemove(bool on) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, 20, &c) == noErr && c) HiliteControl(c, on ? 0 : 255);
    }
    void loadVariables() {
        // A row count of 0 deletes all the rows. Any selection goes with them.
        LDelRow(0, 0, variables);
        EZBUILDER_LOADRBLIST(department(), variables, category);
    }
    // Add is possible for a selected employee-data variable without values,
    // or a selected variable with an available value.
    void updateAdd() {
        const SmallInt v = Selected(variables);
        if (v < 0) return enableAdd(false);
        if (Unavailable(variables, Cell{v, 0})) {
            LSetSelect(false, Cell{v, 0}, variables);
            return enableAdd(false);
        }
        // Variables 3 to 7 are the pay figures, Gross Pay to Net Pay, and need a value such as
        // Amount. Others, like Employee name (0) or Check Number (8), can be added at once.
        if (category == 4 && (v < 3 || v > 7)) return enableAdd(true);
        const SmallInt value = Selected(values);
        enableAdd(value >= 0 && !Unavailable(values, Cell{value, 0}));
    }
    void valuesFor(SmallInt mode) {
        // The values come first: rewriting them may drop a selection that no longer applies, and
        // updateAdd then sees the result.
        EZBUILDER_FILLLIST2(values, mode);
        updateAdd();
    }
    void selectColumn(SmallInt row) {
        // With row -1 no row matches, so the whole list is deselected. Item 17 takes the place of
        // the move strip while no column is current.
        for (SmallInt r = 0; r < LRowCount(columns); ++r) LSetSelect(r == row, Cell{r, 0}, columns);
        current = row;
        if (row >= 0) {
            HideDialogItem(dialog, 17);
            ShowDialogItem(dialog, 29);
        } else {
            ShowDialogItem(dialog, 17);
            HideDialogItem(dialog, 29);
        }
        enableRemove(row >= 0);
    }
    // Rebuilds the list from the chain. The rows are deleted first, or a shorter chain would leave
    // old rows at the end. The selection is lost, so the callers follow with selectColumn.
    void rewriteColumns() {
        LDelRow(0, 0, columns);
        EZBUILDER_OPENRBLIST(columns);
        // A change of wording on screen only; the stored column remains employee data variable 0.
        if (department())
            for (SmallInt r = 0; r < LRowCount(columns); ++r)
                if (platform::ListCellText(columns, Cell{r, 0}) == "Employee name")
                    LSetCell("Department name", 15, Cell{r, 0}, columns);
    }
    void add() {
        const SmallInt v = Selected(variables);
        if (v < 0) return;
        RBuilderData data;
        data.kind = category;
        data.index = v;
        if (category == 1) {
            data.kind = v < 6 ? kRBFixedIncome : kRBIncome;
            data.index = v < 6 ? v : SmallInt(v - 6);
        }
        const SmallInt value = Selected(values);
        // Indexed by the row in the values list, so it must follow kRows in EZBUILDER_FILLLIST2:
        // row 4 is Pay Rate, which is bit 2. With no available value selected the bits stay 0.
        static const LongInt kBitOfRow[] = {kRBAmount, kRBHours, kRBAppWages, kRBAppTips, kRBPayRate};
        if (value >= 0 && value < 5 && !Unavailable(values, Cell{value, 0})) data.bits = kBitOfRow[value];
        AppendColumn(data);
        rewriteColumns();
        selectColumn(SmallInt(LRowCount(columns) - 1));
    }
    void remove() {
        if (current < 0) return;
        // Stops at the pointer that leads to the current column, so removing the first one updates
        // the head without a special case.
        RBuilderHndl* link = &REPORTBUILDERUTILS_FIRSTRBHNDL;
        for (SmallInt r = 0; *link && r < current; ++r) link = &(***link).next;
        if (RBuilderHndl gone = *link) {
            *link = (**gone).next;
            // Comes after the unlinking, because the next handle is read from the very block that
            // is released here.
            DisposeHandle(reinterpret_cast<Handle>(gone));
        }
        rewriteColumns();
        selectColumn(-1);
    }
    // The strip: 1 up, 2 down, 3 to the top, 4 to the bottom.
    void move(SmallInt part) {
        // Reorders a copy and rebuilds the chain from it. The moved column stays current, so
        // repeated presses carry it further.
        std::vector<RBuilderData> all = Columns();
        const SmallInt n = SmallInt(all.size());
        if (current < 0 || current >= n) return;
        SmallInt to = current;
        if (part == 1 && current > 0) to = SmallInt(current - 1);
        if (part == 2 && current < n - 1) to = SmallInt(current + 1);
        if (part == 3) to = 0;
        if (part == 4) to = SmallInt(n - 1);
        // Already at the end it was sent to, or an unknown part: nothing is rebuilt.
        if (to == current) return;
        const RBuilderData moved = all[std::size_t(current)];
        // After the erase one column fewer is left, so to, at most n - 1, is still a valid place
        // to insert. Moving column 1 of 4 to the bottom erases at 1 and inserts at 3, the new end.
        all.erase(all.begin() + current);
        all.insert(all.begin() + to, moved);
        FreeColumns();
        for (const RBuilderData& c : all) AppendColumn(c);
        rewriteColumns();
        selectColumn(to);
    }
    void setCategory(SmallInt radio) {
        const SmallInt kind = SmallInt(radio == 6 ? 1 : radio == 7 ? 2 : radio == 8 ? 3 : 4);
        if (kind == category) return;
        for (SmallInt r = 6; r <= 9; ++r) utilities::SetCheckBox(dialog, r, r == radio);
        category = kind;
        loadVariables();
        // Income offers hours and pay rates (mode 3), deductions and employer items offer
        // applicable wages and tips (mode 2). Employee data starts with everything off until a
        // variable is picked.
        valuesFor(kind == 1 ? 3 : kind == 4 ? 1 : 2);
    }
};

}  // namespace

bool EZBUILDER_BUILDEZREPORT(bool isNew, LongInt folder) {
    FreeColumns();
    ezbuilder::Definition def;
    Str255 reportName;
    // Without a selected row this turns into a new report even when isNew is false.
    bool editing = !isNew && ezbuilder::SelectedReportName(reportName);
    FSSpec spec{};
    if (editing) {
        FSMakeFSSpec(Volume(), folder, reportName, &spec);
        ezbuilder::ReadDefinition(spec, def);
        for (const RBuilderData& c : def.columns) AppendColumn(c);
    }
    Builder b;
    b.dialog = GetNewDialog(kBuilderDialog, nullptr, kFirstWindowOfClass);
    if (!b.dialog) {
        FreeColumns();
        return false;
    }
    DialogPtr dialog = b.dialog;
    SetDialogDefaultItem(dialog, 1);
    for (SmallInt r = 6; r <= 9; ++r) utilities::SetCheckBox(dialog, r, r == 9);
    utilities::SetDialogItemString(dialog, 4, def.title);
    utilities::SetCheckBox(dialog, 28, def.department);
    Str255 width("1.0");
    // The stored number has four implied decimals, so 75000 is shown as 7.5 inches. The text 1.0
    // is just the starting value while no fixed width is stored.
    if (def.fixedWidth) UTILITIES_DOLLARTOSTRING(def.width, width, 4);
    utilities::SetDialogItemString(dialog, 26, width);
    utilities::SetCheckBox(dialog, 24, !def.fixedWidth);
    utilities::SetCheckBox(dialog, 25, def.fixedWidth);
    utilities::SetDialogItemString(dialog, 11, Str255(def.department ? "Dept. Data" : "Employee Data"));
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 14, 3, 0);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 15, 5, 0);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 16, 3, 0);
    b.variables = CUSTOMLISTS_LISTOFITEM(dialog, 14);
    b.values = CUSTOMLISTS_LISTOFITEM(dialog, 15);
    b.columns = CUSTOMLISTS_LISTOFITEM(dialog, 16);
    for (ListHandle l : {b.variables, b.values, b.columns})
        if (l) LSetDrawingMode(true, l);
    // The lists are filled and the buttons set before the window is shown, so it opens in a
    // consistent state: employee data, no values available, no current column.
    b.loadVariables();
    EZBUILDER_FILLLIST2(b.values, 1);
    b.rewriteColumns();
    b.enableAdd(false);
    b.selectColumn(-1);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    SelectDialogItemText(dialog, 4, 0, 32767);

    bool saved = false;
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(dialog);
        switch (hit) {
            case 6: case 7: case 8: case 9: b.setCategory(hit); break;
            // Items 10 to 13 pick a category as well, but in a different order from the radio
            // buttons, so each is mapped by hand.
            case 10: b.setCategory(7); break;
            case 11: b.setCategory(9); break;
            case 12: b.setCategory(8); break;
            case 13: b.setCategory(6); break;
            case 28:
                utilities::ToggleCheckBox(dialog, 28);
                utilities::SetDialogItemString(dialog, 11, Str255(b.department() ? "Dept. Data" : "Employee Data"));
                if (b.category == 4) b.loadVariables();
                break;
            case 14: {
                const SmallInt v = Builder::Selected(b.variables);
                // For employee data the values on offer depend on the variable: Gross Pay,
                // Adjusted Gross and Net Pay take mode 3, the two totals mode 2, and the rest have
                // no values.
                if (b.category == 4 && v >= 0 && !Builder::Unavailable(b.variables, Cell{v, 0}))
                    EZBUILDER_FILLLIST2(b.values, v == 3 || v == 4 || v == 7 ? 3 : v == 5 || v == 6 ? 2 : 1);
                b.updateAdd();
                break;
            }
            case 15: {
                const SmallInt value = Builder::Selected(b.values);
                // A click on an unavailable row is undone at once, before Add is judged.
                if (value >= 0 && Builder::Unavailable(b.values, Cell{value, 0})) LSetSelect(false, Cell{value, 0}, b.values);
                b.updateAdd();
                break;
            }
            case 16: b.selectColumn(Builder::Selected(b.columns)); break;
            case 19: b.add(); break;
            case 20: b.remove(); break;
            case 24:
            case 25:
                utilities::SetCheckBox(dialog, 24, hit == 24);
                utilities::SetCheckBox(dialog, 25, hit == 25);
                break;
            case 29: {
                // The strip's four buttons, 40 points apart from its left edge + 2;
                // the press shows the strip with that button down and counts only
                // when the mouse is let go over the strip.
                GrafPtr savedPort = nullptr;
                GetPort(&savedPort);
                // GetMouse answers in the coordinates of the current port, so the dialog's port
                // must be current for the comparison with the item's rectangle. The old port is
                // put back right after.
                SetPort(reinterpret_cast<GrafPtr>(GetDialogPort(dialog)));
                Point where{};
                GetMouse(&where);
                SetPort(savedPort);
                const Rect strip = platform::DialogItemRect(dialog, 29);
                // Needed because integer division rounds toward zero: a press one point left of
                // the first button would give -1 / 40 + 1 = 1 and count as button 1.
                if (where.h < strip.left + 2) break;
                // With the strip's left edge at 100, a press at 185 gives (185 - 102) / 40 + 1 =
                // 3, to the top, and picture 784.
                const SmallInt part = SmallInt((where.h - strip.left - 2) / 40 + 1);
                if (part < 1 || part > 4) break;
                PicHandle pressed = GetPicture(SmallInt(kStripPicture + part));
                if (NEWUTILS_HANDLEPICTURE(dialog, 29, true, false, pressed)) b.move(part);
                break;
            }
            case 1: {
                // A fixed width that is not a number of inches from 0 (the
                // widths then come from the content) to the widest page is
                // named; nothing is taken.
                LongInt typedWidth = 0;
                constexpr LongInt kWidestPage = 45 * 10000;  // inches, four decimals
                if (utilities::CheckBoxOn(dialog, 25) &&
                    !utilities::ReadFieldNumber(utilities::DialogItemString(dialog, 26), 4, typedWidth, 0, kWidestPage)) {
                    utilities::StopMessage(Str255("The width \"" + utilities::DialogItemString(dialog, 26).utf8() +
                                                  "\" is not a number of inches from 0 to 45.  Please type inches such as 7.5."));
                    SelectDialogItemText(dialog, 26, 0, 32767);
                    // Clearing hit keeps the loop going; the break alone would leave just the
                    // switch and then close the dialog.
                    hit = 0;
                    break;
                }
                // Flags, font name and font size have no controls here, so an edited report keeps
                // the ones it was read with.
                def.title = utilities::DialogItemString(dialog, 4);
                def.columns = Columns();
                def.department = b.department();
                def.fixedWidth = utilities::CheckBoxOn(dialog, 25);
                def.width = def.fixedWidth ? UTILITIES_STRINGTODOLLAR(utilities::DialogItemString(dialog, 26), 4) : 0;
                if (!editing) {
                    // A new report: where to keep it, and a name that is a good file name.
                    ParamText(def.title, Str255(), Str255(), Str255());
                    EZBUILDER_THERBSAVEVOLUME = GLOBALVARIABLES_ALTVREFS[CautionAlert(kWhereAlert, nullptr) == 1 ? 3 : 17];
                    Str255 name = def.title;
                    // The title itself is tried as the file name; the naming dialog appears only
                    // when it cannot be used.
                    if (!ezbuilder::NameProblem(name, EZBUILDER_THERBSAVEVOLUME).empty()) {
                        FInfo info{};
                        // 0 tells the naming dialog that the file exists; with 1 it works out the
                        // reason from the name alone.
                        const SmallInt lookup =
                            HGetFInfo(Volume(), EZBUILDER_THERBSAVEVOLUME, name, &info) == noErr ? 0 : 1;
                        if (!EZBUILDER_GETNEWRBNAME(name, lookup)) {
                            hit = 0;
                            break;
                        }
                    }
                    // Uses the folder variable again because the naming dialog may have changed it
                    // along with the name. The title in the definition stays as typed.
                    FSMakeFSSpec(Volume(), EZBUILDER_THERBSAVEVOLUME, name, &spec);
                }
                if (const OSErr err = ezbuilder::WriteDefinition(spec, def); err != noErr) {
                    utilities::StopMessage(Str255("Error #" + std::to_string(err) + " while saving the report \"" +
                                                  Str255(spec.name).utf8() + "\".  Nothing was changed."));
                    // The dialog stays open with its columns intact, so the user can try again or
                    // cancel.
                    hit = 0;
                    break;
                }
                // An edited report is written too but still returns false; true is reserved for a
                // newly created one.
                saved = !editing;
                break;
            }
            default: break;
        }
    }
    HideWindow(GetDialogWindow(dialog));
    DisposeDialog(dialog);
    FreeColumns();
    return saved;
}
