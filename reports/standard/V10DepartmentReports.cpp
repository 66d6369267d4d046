/*
 * Prints gross pay, deductions, contributions and net pay employee by employee under each
 * department, with section totals, a section for employees of no department and a grand total.
 * When GLOBALVARIABLES_G_VORLEKVERSIONON is set, a dialog first loads and edits links that move an
 * income source's pay to a chosen department. The links sit in the shared list
 * V10REPORTS_DEPTOVERRIDES, which the dialog, the file routines and the two override checks all
 * use. The report empties that list before it starts and again after it finishes, so the links
 * must be loaded in between.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Windows.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/V10Reports.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

bool GLOBALVARIABLES_G_VORLEKVERSIONON = false;
std::vector<DeptOverrideRec> V10REPORTS_DEPTOVERRIDES;

namespace {

constexpr const char* kOverridesFile = "Income Dept Overrides";
// Passed as the department for employees who have none, so that a link to a department with
// another number takes the pay away from them.
constexpr uint16_t kNoDepartment = 255;

// The stored form of a link: its three SmallInts and the link word.
#pragma pack(push, 2)
struct StoredOverride {
    SmallInt incomeSource;
    SmallInt department;
    SmallInt position;
    LongInt link;  // no meaning; written as 0
};
#pragma pack(pop)
// With 2-byte packing the link word sits at offset 6 (2 + 2 + 2) and the record is 6 + 4 = 10
// bytes; natural 4-byte alignment would pad it to 12 and shift every later record in the file.
static_assert(sizeof(StoredOverride) == 10, "a department override is stored as 10 bytes");

// Clears the flag as well as the links, unlike V10REPORTS_KILLDEPTOVERRIDES, which the report
// calls just before it reads the flag.
void ResetOverrides() {
    V10REPORTS_DEPTOVERRIDES.clear();
    GLOBALVARIABLES_G_VORLEKVERSIONON = false;
}
const GlobalReset kResetOverrides(&ResetOverrides);

struct Department {
    Str255 title;
    SmallInt number;
};

// The departments of the company file (groups left out), in file order.
std::vector<Department> Departments() {
    std::vector<Department> departments;
    for (const DivisionRecord& d : pageframe::ReadDivisions())
        if (d.kind == 0) departments.push_back({Str255(d.title), d.number});
    return departments;
}

// Income is defined by exclusion: a kind that is not one of these four counts as income, so a
// newly added kind would too.
bool IsIncomeLine(const YTDRecord& line) {
    return line.kind != ytdDeduction && line.kind != ytdEmployer && line.kind != ytdIncomeNotPaid &&
           line.kind != ytdGeneral;
}

}  // namespace

// The income source and the department number identify a link; position plays no part in the
// comparison. One source may be linked to several departments, but a repeated pair returns false
// and leaves the list as it was.
bool V10REPORTS_ADDLINK(SmallInt incomeSource, SmallInt department, SmallInt position) {
    for (const DeptOverrideRec& l : V10REPORTS_DEPTOVERRIDES)
        if (l.incomeSource == incomeSource && l.department == department) return false;
    V10REPORTS_DEPTOVERRIDES.push_back({incomeSource, department, position});
    return true;
}

// Replaces the links in memory with those of the file. When the file cannot be opened the list is
// left empty, which is also the state after saving no links.
void V10REPORTS_DOWNLOADDEPTOVERRIDES() {
    V10REPORTS_DEPTOVERRIDES.clear();
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kOverridesFile), fsRdPerm, &ref) != noErr) return;
    const std::vector<Department> departments = Departments();
    for (;;) {
        StoredOverride stored{};
        LongInt count = sizeof stored;
        // The record count is not stored, so reading goes on until an error or a short record, and
        // a partial record at the end is dropped.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &stored, Str255("DeptOverrideRec")) != noErr ||
            count != LongInt(sizeof stored))
            break;
        // The department number decides, and the position is worked out again from the company
        // file's present order: a link stored with position 1 whose department now comes third
        // gets position 2. The stored position stays when no department has the number.
        SmallInt position = stored.position;
        for (std::size_t i = 0; i < departments.size(); ++i)
            if (departments[i].number == stored.department) position = SmallInt(i);
        V10REPORTS_ADDLINK(stored.incomeSource, stored.department, position);
    }
    FSClose(ref);
}

// Rewrites the file from scratch. Each way out also leaves the result in GLOBALVARIABLES_THEERR.
OSErr V10REPORTS_SAVEDEPTOVERRIDES() {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 name(kOverridesFile);
    // The old file has to go first, as HCreate fails on an existing name. A file that was not
    // there is no error, and with no links to write the deletion is the whole job.
    OSErr err = HDelete(0, folder, name);
    if (err == fnfErr) err = noErr;
    if (err != noErr || V10REPORTS_DEPTOVERRIDES.empty()) return GLOBALVARIABLES_THEERR = err;
    err = HCreate(0, folder, name, FourCC("DivA"), FourCC("pref"));
    SmallInt ref = 0;
    if (err == noErr) err = HOpenDF(0, folder, name, fsRdWrPerm, &ref);
    if (err != noErr) return GLOBALVARIABLES_THEERR = err;
    for (const DeptOverrideRec& l : V10REPORTS_DEPTOVERRIDES) {
        StoredOverride stored{l.incomeSource, l.department, l.position, 0};
        LongInt count = sizeof stored;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &stored, Str255("DeptOverrideRec"));
        if (err != noErr) break;
    }
    // The file is closed even after a failed write, and the close error is reported only when no
    // earlier error would be hidden by it.
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    return GLOBALVARIABLES_THEERR = err;
}

void V10REPORTS_KILLDEPTOVERRIDES() { V10REPORTS_DEPTOVERRIDES.clear(); }

// An index outside the list is ignored; the sign is tested before the cast, which would turn -1
// into a huge number. Links after the removed one move down by one index.
void V10REPORTS_DELETELINK(SmallInt n) {
    if (n >= 0 && std::size_t(n) < V10REPORTS_DEPTOVERRIDES.size())
        V10REPORTS_DEPTOVERRIDES.erase(V10REPORTS_DEPTOVERRIDES.begin() + n);
}

// Adds up the employee's income lines whose item is linked to the department. amount is
// overwritten on each call, with 0 when nothing matches, while linked is only ever set to true, so
// the caller must clear it. The result can be true with an amount of 0 if the matching lines
// cancel out.
bool V10REPORTS_CHECKDEPTOVERRIDE(const Str255& employee, bool& linked, SmallInt department, int64_t& amount) {
    int64_t sum = 0;
    bool found = false;
    pageframe::ForEachRowInLimit(employee, [&](const YTDRecord& line) {
        if (!IsIncomeLine(line)) return;
        // V10REPORTS_ADDLINK refuses repeated pairs, so a line matches at most one link for this
        // department and is added once.
        for (const DeptOverrideRec& l : V10REPORTS_DEPTOVERRIDES)
            if (l.incomeSource == line.item && l.department == department) {
                found = linked = true;
                sum += pageframe::FullAmount(line);
            }
    });
    amount = sum;
    return found;
}

// True means that the line counts in the given department; false means that a link takes its item
// to another one. Lines that are not income are never moved.
bool V10REPORTS_CHECKDEPTOVERRIDEEXCLUSION(const YTDRecord& line, SmallInt department) {
    if (!IsIncomeLine(line)) return true;
    for (const DeptOverrideRec& l : V10REPORTS_DEPTOVERRIDES)
        if (l.incomeSource == line.item && l.department != department) return false;
    return true;
}

void V10REPORTS_DEPARTMENTALBREAKOUTREPORT(WhereMode where, const FSSpec& listSpec) {
    using reportframe::Money;
    V10REPORTS_KILLDEPTOVERRIDES();
    const bool variant = GLOBALVARIABLES_G_VORLEKVERSIONON;
    // Leaving the dialog without accepting it, or failing to open it, ends the report before a
    // page run is made.
    if (variant && !V10REPORTS_GETVORLEKREPORTOPTIONS()) return;
    pageframe::PageRun run(where, Str255("Department Report"), pageframe::LimitLine::Centred,
                           Str255("Departmental Report"));
    if (!run.Start()) return;
    reportframe::Pen& pen = run.pen;
    static const char* const kTitles[] = {"Employee Name", "Employee SSN", "Gross Pay", "Deductions", "Contributions",
                                          "Net Pay"};
    SmallInt x[6] = {10};
    const char* const samples[] = {"A fairly long string name name", "000-00-0000 name", "Gross Pay name",
                                   "Deductions name", "Contributions name"};
    // Each column starts where a sample text of the column before it would end, so the positions
    // follow the font that is current in the port at this point.
    for (int i = 1; i < 6; ++i) x[i] = SmallInt(x[i - 1] + StringWidth(Str255(samples[i - 1])));
    // The right edge of a column's title, where the amounts below it end.
    auto under = [&](int column) { return SmallInt(x[column] + StringWidth(Str255(kTitles[column]))); };

    struct Sums {
        int64_t gross = 0, deductions = 0, contributions = 0, net = 0;
        void add(const Sums& o) {
            gross += o.gross, deductions += o.deductions, contributions += o.contributions, net += o.net;
        }
    };
    auto columnTitles = [&] {
        for (int i = 0; i < 6; ++i) pen.left(x[i], Str255(kTitles[i]), i == 5, underline);
        run.NewLine();
    };
    // Does not move the pen down; the callers do that with run.NewLine.
    auto totalsLine = [&](const Str255& label, const Sums& s) {
        pen.left(x[0], label);
        if (pen.text) pen.left(x[1], Str255());  // every row of the file has all six fields
        pen.right(under(2), Money(s.gross));
        pen.right(under(3), Money(s.deductions));
        pen.right(under(4), Money(s.contributions));
        pen.right(under(5), Money(s.net), true);
    };
    // One employee's line from his pay history; counts(line) says whether an
    // income line counts here.
    auto employeeLine = [&](const Str255& name, const NewRecord& e, const std::function<bool(const YTDRecord&)>& counts) {
        Sums s;
        pageframe::ForEachRowInLimit(name, [&](const YTDRecord& line) {
            if (line.kind == ytdEmployer) {
                s.contributions += line.amount;
            } else if (line.kind == ytdDeduction) {
                s.deductions += line.amount;
                // Deductions lower the net, while employer contributions above leave it alone.
                s.net -= line.amount;
            } else if (line.kind != ytdIncomeNotPaid && counts(line)) {
                const int64_t full = pageframe::FullAmount(line);
                s.gross += full;
                s.net += full;
                // A line with bit 15 set counts in the gross but not in the net: a full amount of
                // 50000 cents adds 50000 to the gross, and 50000 - 50000 = 0 to the net.
                if (line.empFlags & (LongInt(1) << 15)) s.net -= full;
            }
        });
        pen.left(x[0], Str255(e.name));
        // The number is left blank in the variant, but the field is still written so that the
        // later fields of a text line keep their columns.
        pen.left(x[1], variant ? Str255() : Str255(e.ssn));
        pen.right(under(2), Money(s.gross));
        pen.right(under(3), Money(s.deductions));
        pen.right(under(4), Money(s.contributions));
        pen.right(under(5), Money(s.net), true);
        run.NewLine();
        return s;
    };

    Sums grand;
    const std::vector<Department> departments = Departments();
    auto isDepartment = [&](SmallInt number) {
        for (const Department& d : departments)
            if (d.number == number) return true;
        return false;
    };
    for (const Department& d : departments) {
        pen.left(10, d.title, true, bold);
        run.NewLine();
        columnTitles();
        Sums section;
        // The whole employee list is walked once for each department and once more for those
        // without one. In the variant the pay histories of employees outside the department are
        // read on each walk too.
        pageframe::ForEachListEmployee(listSpec, false, [&](const Str255& name, const NewRecord& e) {
            if (e.department == d.number) {
                // Suppose an employee of department 1 earns 100000 cents on an item linked to
                // department 2. Here, under department 1, the exclusion check returns false and
                // the line is skipped; under department 2 the override check below finds the
                // 100000 and adds it to that section, so the grand gross holds it once.
                section.add(employeeLine(name, e, [&](const YTDRecord& line) {
                    return !variant || V10REPORTS_CHECKDEPTOVERRIDEEXCLUSION(line, d.number);
                }));
                return;
            }
            if (!variant) return;
            bool linked = false;
            int64_t amount = 0;
            if (!V10REPORTS_CHECKDEPTOVERRIDE(name, linked, d.number, amount)) return;
            pen.left(x[0], Str255(e.name), false, italic);
            pen.left(x[1], Str255());
            // In a text file this field must not end the line, because three empty fields follow
            // to make up the six; the last of them ends it. When drawing, the end-of-line argument
            // has no effect.
            pen.right(under(2), Money(amount), !pen.text, italic);
            if (pen.text)
                for (int i = 3; i < 6; ++i) pen.left(x[i], Str255(), i == 5);
            // Only the gross takes the linked pay; the deductions, contributions and net of the
            // section stay as they are.
            section.gross += amount;
            run.NewLine();
        });
        run.NewLine();
        totalsLine(d.title + Str255(" Totals"), section);
        run.NewLine(2);
        grand.add(section);
    }

    // The employees of no department: no department number, or one that
    // names no department of the company. Their linked pay was counted in the
    // linked department.
    pen.left(10, Str255("Undepartmentalized"), true, bold);
    run.NewLine();
    columnTitles();
    Sums section;
    pageframe::ForEachListEmployee(listSpec, false, [&](const Str255& name, const NewRecord& e) {
        if (isDepartment(e.department)) return;
        section.add(employeeLine(name, e, [&](const YTDRecord& line) {
            return !variant || V10REPORTS_CHECKDEPTOVERRIDEEXCLUSION(line, SmallInt(kNoDepartment));
        }));
    });
    run.NewLine();
    totalsLine(Str255("Undepartmentalized Totals"), section);
    run.NewLine(2);
    grand.add(section);

    run.NewLine();
    totalsLine(Str255("All Department Totals"), grand);
    run.Finish();
    V10REPORTS_KILLDEPTOVERRIDES();
}

namespace {

constexpr SmallInt kOverridesDialog = 840;
enum : DialogItemIndex { kSourcesList = 4, kDepartmentsList = 6, kAddLink = 8, kLinksList = 10, kRemoveLink = 11 };

// The selected row of a list, or -1.
SmallInt SelectedRow(ListHandle list) {
    // LGetSelect searches from the given cell onward and puts the cell it finds there, so the
    // search has to start at the first cell.
    Cell c{0, 0};
    return list && LGetSelect(true, &c, list) ? c.v : SmallInt(-1);
}

}  // namespace

// Lets the user edit the links and returns true only when item 1 ends the dialog. Add and remove
// change the shared list at once; item 1 also writes it to the file, and item 2 does not.
bool V10REPORTS_GETVORLEKREPORTOPTIONS() {
    V10REPORTS_DOWNLOADDEPTOVERRIDES();
    DialogPtr d = GetNewDialog(kOverridesDialog, nullptr, WindowPtr(-1));
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    std::vector<Str255> sources;
    if (GLOBALVARIABLES_THEDEFAULTS)
        for (const IncWithRec& i : pageframe::ReadItemFile(Str255(TheDefaults().fileNames[kFileIncomeItems])))
            sources.push_back(Str255(i.title));
    std::vector<DivisionRecord> departments;
    for (const DivisionRecord& r : pageframe::ReadDivisions())
        if (r.kind != 1) departments.push_back(r);
    // A source or position outside its list gives an empty name between the quotes, so a link to
    // something no longer listed can still be shown and selected.
    auto linkText = [&](const DeptOverrideRec& l) {
        const Str255 source = l.incomeSource >= 0 && std::size_t(l.incomeSource) < sources.size()
                                  ? sources[std::size_t(l.incomeSource)]
                                  : Str255();
        const Str255 department = l.position >= 0 && std::size_t(l.position) < departments.size()
                                      ? Str255(departments[std::size_t(l.position)].title)
                                      : Str255();
        return Str255("\"") + source + Str255("\" to \"") + department + Str255("\"");
    };
    ListHandle lists[3] = {UTILITIES_CREATESMALLLIST(d, kSourcesList, SmallInt(sources.size()), 0),
                           UTILITIES_CREATESMALLLIST(d, kDepartmentsList, SmallInt(departments.size()), 0),
                           UTILITIES_CREATESMALLLIST(d, kLinksList, SmallInt(V10REPORTS_DEPTOVERRIDES.size()), 0)};
    const DialogItemIndex listItems[3] = {kSourcesList, kDepartmentsList, kLinksList};
    for (std::size_t r = 0; lists[0] && r < sources.size(); ++r)
        UTILITIES_SETSTRINGINLIST(lists[0], Cell{SmallInt(r), 0}, sources[r], false);
    for (std::size_t r = 0; lists[1] && r < departments.size(); ++r)
        UTILITIES_SETSTRINGINLIST(lists[1], Cell{SmallInt(r), 0}, Str255(departments[r].title), false);
    for (std::size_t r = 0; lists[2] && r < V10REPORTS_DEPTOVERRIDES.size(); ++r)
        UTILITIES_SETSTRINGINLIST(lists[2], Cell{SmallInt(r), 0}, linkText(V10REPORTS_DEPTOVERRIDES[r]), false);
    // Adding needs a selection in both upper lists, removing one in the list of links. This has to
    // run again after each click or change that can alter a selection; a control highlight of 255
    // draws the button inactive.
    auto buttons = [&] {
        const bool add = SelectedRow(lists[0]) >= 0 && SelectedRow(lists[1]) >= 0;
        const bool remove = SelectedRow(lists[2]) >= 0;
        for (const auto& [item, on] : {std::pair{kAddLink, add}, std::pair{kRemoveLink, remove}}) {
            utilities::EnableDialogItem(d, item, on);
            ControlHandle c = nullptr;
            GetDialogItemAsControl(d, item, &c);
            if (c) HiliteControl(c, on ? 0 : 255);
        }
    };
    buttons();
    ShowWindow(GetDialogWindow(d));
    // GlobalToLocal below converts to the current port, so the dialog's port must be set before
    // mouse clicks are tested against the lists.
    SetPortWindowPort(GetDialogWindow(d));
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == mouseDown) {
            Point local = event.where;
            GlobalToLocal(&local);
            bool inList = false;
            for (int i = 0; i < 3; ++i) {
                const Rect r = platform::DialogItemRect(d, listItems[i]);
                if (lists[i] && PtInRect(local, &r)) {
                    LClick(local, event.modifiers, lists[i]);
                    UTILITIES_UPDATESMALLLIST(lists[i]);
                    inList = true;
                }
            }
            // A click in a list is finished here and does not reach the dialog handler; only the
            // buttons need to follow the new selection.
            if (inList) {
                buttons();
                continue;
            }
        }
        if (event.what == updateEvt && EventWindow(event) == GetDialogWindow(d)) {
            // BeginUpdate and EndUpdate clear the update region; without them the same update
            // event would keep coming back.
            BeginUpdate(GetDialogWindow(d));
            DrawDialog(d);
            for (ListHandle l : lists)
                if (l) UTILITIES_UPDATESMALLLIST(l);
            EndUpdate(GetDialogWindow(d));
            continue;
        }
        hit = utilities::HandleModalDialogEvent(d, event);
        if (hit == kAddLink) {
            // The row in the department list is stored as the position, and the number from the
            // same row is what the report matches against.
            const SmallInt s = SelectedRow(lists[0]), p = SelectedRow(lists[1]);
            // A pair linked already is refused: its pay would move twice.
            if (s >= 0 && p >= 0 && V10REPORTS_ADDLINK(s, departments[std::size_t(p)].number, p) && lists[2])
                UTILITIES_SETSTRINGINLIST(lists[2], Cell{0, 0}, linkText(V10REPORTS_DEPTOVERRIDES.back()), true);
            buttons();
        } else if (hit == kRemoveLink) {
            const SmallInt n = SelectedRow(lists[2]);
            if (n >= 0) {
                V10REPORTS_DELETELINK(n);
                LDelRow(1, n, lists[2]);
            }
            buttons();
        }
    }
    if (hit == 1) V10REPORTS_SAVEDEPTOVERRIDES();
    // The lists go before the dialog, because they draw in its window.
    for (ListHandle l : lists)
        if (l) LDispose(l);
    DisposeDialog(d);
    return hit == 1;
}
