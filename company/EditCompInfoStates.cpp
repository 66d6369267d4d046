// The Company tab's state-ID box and its list of departments and groups.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"

// Non-null while a cell of the state box is open for typing. The text reaches its node when the
// cell is closed or stored, so code that reads or saves the list has to close the cell first, as
// KillStateList does.
TEHandle EDITCOMPINFO_G_CURRENTSTATEEDIT = nullptr;
// Points into the list at GLOBALVARIABLES_V10FIRSTSTATE and owns nothing. It outlives the edit
// when a cell is closed with a part other than 0, so that a tab key can open another column of the
// same row.
StateIDinMemHndl EDITCOMPINFO_G_CURRENTSTATEHNDL = nullptr;
SmallInt EDITCOMPINFO_G_CURRENTSTATEPART = 0;
// The row within the box, counted from 1 and without the scroll offset. With the bar at 3, a click
// on the second visible row stores 2 here, while the current node is the fifth of the list.
SmallInt EDITCOMPINFO_G_SAVEDSTATEIDINDEX = 0;
// The highest number among departments and groups together, so both kinds draw their new numbers
// from one sequence.
SmallInt EDITCOMPINFO_DG_HIGHESTPOSITION = 0;

namespace {

// The kind the list shows: the one it was last filled with (radio 48 on:
// groups).
bool gGroupsShown = false;

// Sets the handles to null without disposing of what they refer to.
const GlobalReset kResetCompanyTab([] {
    EDITCOMPINFO_G_CURRENTSTATEEDIT = nullptr;
    EDITCOMPINFO_G_CURRENTSTATEHNDL = nullptr;
    EDITCOMPINFO_G_CURRENTSTATEPART = 0;
    EDITCOMPINFO_G_SAVEDSTATEIDINDEX = 0;
    EDITCOMPINFO_DG_HIGHESTPOSITION = 0;
    gGroupsShown = false;
});

// The rows visible at once; the scroll bar's maximum is the number of nodes beyond these.
constexpr SmallInt kStateBoxRows = 4;
constexpr SmallInt kStateRowPitch = 13;  // the box's drawing places its rows 13 points apart
constexpr SmallInt kStateFirstBaseline = 9;  // and the first row's baseline 9 points below its top
constexpr ResID kFirstStateResID = 128;

// An empty name stands for no company file; the readers and writers below test for it and stop
// before opening anything.
Str255 CompanyFileName() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return Str255();
    return Str255(TheDefaults().fileNames[kFileCompany]);
}

// The cleared block leaves next null, which is what ends the list. Returns null when memory runs
// out, and AppendStateNode accepts that.
StateIDinMemHndl NewStateNode(const NewStateIDRec& rec) {
    auto node = reinterpret_cast<StateIDinMemHndl>(NewHandleClear(Size(sizeof(StateIDinMemRec))));
    if (node) (**node).rec = rec;
    return node;
}

// The list takes over the node. There is no tail pointer, so each append walks from the head.
void AppendStateNode(StateIDinMemHndl node) {
    if (!node) return;
    if (!GLOBALVARIABLES_V10FIRSTSTATE) {
        GLOBALVARIABLES_V10FIRSTSTATE = node;
        return;
    }
    StateIDinMemHndl last = GLOBALVARIABLES_V10FIRSTSTATE;
    while ((**last).next) last = (**last).next;
    (**last).next = node;
}

void FreeStateList() {
    DisposeHandleChain(GLOBALVARIABLES_V10FIRSTSTATE);
    // The current node lies in the chain just freed, so keeping it would leave a dangling handle.
    EDITCOMPINFO_G_CURRENTSTATEHNDL = nullptr;
}

// The count includes the blank last row, so that row can be scrolled into view. Six nodes give 6 -
// 4 = 2; three nodes give -1, which is raised to 0.
void SetStateScrollMaximum() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    if (ControlHandle bar = TheTabData().scrollBar)
        SetControlMaximum(bar, std::max<SmallInt>(SmallInt(EDITCOMPINFO_COUNTVALIDSTATES() - kStateBoxRows), 0));
}

// Parts are the box's columns: 1 state, 2 first ID, 3 second ID. Another number gives an empty
// string.
Str255 CellText(const NewStateIDRec& rec, SmallInt part) {
    switch (part) {
    case 1: return Str255(rec.state);
    case 2: return Str255(rec.firstID);
    case 3: return Str255(rec.secondID);
    default: return Str255();
    }
}

Str255 EditText(TEHandle te) {
    Str255 text;
    UTILITIES_TEXTFIELDSTRING(te, text, true);
    return text;
}

// ---- Departments and groups in the company file ----------------------------

// The company file's data fork: its CompanyRec and its DivisionRecord entries.
// A fork too short for a CompanyRec (a new company) reads as an empty one.
bool ReadCompanyData(CompanyRec& company, std::vector<DivisionRecord>& entries) {
    // Both results are emptied before anything can fail, because EDITCOMPINFO_BUILDDEPTGROUPLIST
    // ignores the return value and then works with no entries.
    company = CompanyRec{};
    entries.clear();
    const Str255 name = CompanyFileName();
    if (name.empty()) return false;
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], name, fsRdPerm, &ref) != noErr) return false;
    // The count goes in as the bytes wanted and comes back as the bytes read, so a short read is
    // caught even when no error is reported.
    LongInt count = LongInt(sizeof company);
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &company, Str255("CompanyRec")) != noErr ||
        count != LongInt(sizeof company)) {
        // The record a rewrite puts first is the one the identity stands for.
        company = CompanyRec{};
        editcompinfo::CompleteCompanyRec(company, name);
    } else {
        // The fork stores no number of entries: reading goes on until a read fails or comes back
        // short, and a partial last record is not added.
        for (;;) {
            DivisionRecord entry{};
            count = LongInt(sizeof entry);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("DivisionRecord")) != noErr ||
                count != LongInt(sizeof entry))
                break;
            entries.push_back(entry);
        }
    }
    FSClose(ref);
    // A fork too short for its CompanyRec also counts as success, with no entries; false means
    // that there was no name or the file did not open.
    return true;
}

// Rewrites the data fork; the platform writes it beside the old one and swaps
// it in only when every write and the close succeeded.
OSErr WriteCompanyData(const CompanyRec& company, const std::vector<DivisionRecord>& entries) {
    const Str255 name = CompanyFileName();
    if (name.empty()) return fnfErr;
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = SetFPos(ref, fsFromStart, 0);
    LongInt count = LongInt(sizeof company);
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, Str255("CompanyRec"));
    // The first error stops the writing and is carried past the remaining steps to the return, so
    // that a later success cannot hide it.
    for (const DivisionRecord& entry : entries) {
        if (err != noErr) break;
        count = LongInt(sizeof entry);
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, Str255("DivisionRecord"));
    }
    LongInt pos = 0;
    // The fork is cut where the writing ended. Without this, a rewrite with fewer entries would
    // leave old DivisionRecords behind the new ones, and the next read would bring them back.
    if (err == noErr) err = GetFPos(ref, &pos);
    if (err == noErr) err = SetEOF(ref, pos);
    // The file is closed on failure too. An earlier error takes precedence, but the close's own
    // error still counts, since the new contents take effect only if the close succeeds.
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// Null while the tab has no data, so callers test it before touching rows.
ListHandle DeptGroupList() { return GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().list : nullptr; }

Str255 ListCell(ListHandle list, SmallInt row, SmallInt column) {
    char bytes[256];
    // In: the room in the buffer; out: the length of the cell's data. It is kept from going below
    // 0 before it becomes an unsigned size.
    SmallInt len = 255;
    LGetCell(bytes, &len, Cell{row, column}, list);
    return Str255::fromBytes(std::string_view(bytes, std::size_t(std::max<SmallInt>(len, 0))));
}

void SetListCell(ListHandle list, SmallInt row, SmallInt column, const Str255& text) {
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, column}, list);
}

// Answers from what the rows were filled with, not from the radio buttons, so that a save made
// during a switch still files the rows under their own kind.
bool GroupsShown() { return gGroupsShown; }

// The row before which a title belongs: the first row (other than skip) whose
// upper-cased title sorts after it; the row count when none does.
SmallInt AlphabeticalRow(ListHandle list, const Str255& title, SmallInt skip) {
    // Both titles are compared as upper-cased copies, so case does not affect the order. With rows
    // Admin and Sales, Office yields row 1. A title equal to an existing one goes after it, since
    // only a strictly greater title stops the search.
    Str255 wanted = title;
    UpperString(wanted, false);
    for (SmallInt row = 0; row < LRowCount(list); ++row) {
        // A row being renamed must not be compared by its old title. It still counts in the row
        // number returned, which the caller corrects after deleting it.
        if (row == skip) continue;
        Str255 other = ListCell(list, row, 0);
        UpperString(other, false);
        if (RelString(other, wanted, true, true) > 0) return row;
    }
    return LRowCount(list);
}

Str255 KindWord(bool groups) { return Str255(groups ? "group" : "department"); }

}  // namespace

// For callers that need just the entries; they are empty when the result is false.
bool ReadCompanyDivisions(std::vector<DivisionRecord>& entries) {
    CompanyRec company{};
    return ReadCompanyData(company, entries);
}

// ---- State IDs -----------------------------------------------------------------

void EDITCOMPINFO_DOWNLOADSTATELIST() {
    // The edit is forgotten here, not disposed of, so an open cell has to be closed before the
    // list is loaded again.
    EDITCOMPINFO_G_CURRENTSTATEEDIT = nullptr;
    FreeStateList();
    for (SmallInt i = 1; i < std::numeric_limits<SmallInt>::max(); ++i) {
        Str255 state;
        GetIndString(state, kStateAbbreviationsList, i);
        // GetIndString gives an empty string past the end of the list, which is how the loop
        // learns the number of states.
        if (state.empty()) break;
        Str255 second;
        const Str255 first = UTILITIES_RETURNSTATEID(state, second);
        // One ID is enough to keep a state, so a state with just a second ID still gets a row.
        if (first.empty() && second.empty()) continue;
        NewStateIDRec rec{};
        rec.state = PStr<3>(state);
        rec.firstID = PStr<32>(first);
        rec.secondID = PStr<32>(second);
        AppendStateNode(NewStateNode(rec));
    }
    // The blank node is where a new state is typed. It is added even when no state has an ID,
    // which lets the save tell an empty list from one that was not loaded.
    AppendStateNode(NewStateNode(NewStateIDRec{}));
}

void EDITCOMPINFO_SAVESTATEIDS() {
    // No list loaded: nothing was edited, and the file's IDs stay as they are.
    if (!GLOBALVARIABLES_V10FIRSTSTATE) return;
    const Str255 name = CompanyFileName();
    if (name.empty()) return;
    // Get1Resource and AddResource work on the current resource file, which opening the company
    // file changes; the earlier one is put back at the end.
    const SmallInt previous = CurResFile();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(name, GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    if (ref <= 0) return;
    UTILITIES_CONVERTOLDIDS();
    // The states that hold an ID, in list order, and one blank row. A row
    // whose IDs were cleared is not written, and nothing of an earlier, longer
    // list stays behind it: the look-up reads the first entry of a state, and
    // an old entry left past the end would bring a deleted ID back.
    std::vector<NewStateIDRec> rows;
    // If the list holds CA with an ID, NY with both IDs cleared, TX with an ID and the blank node,
    // CA becomes 128, TX 129 and the blank row 130. Leftovers from 131 on are removed below.
    for (StateIDinMemHndl node = GLOBALVARIABLES_V10FIRSTSTATE; node; node = (**node).next) {
        const NewStateIDRec rec = (**node).rec;
        if (!rec.state.empty() && (!rec.firstID.empty() || !rec.secondID.empty())) rows.push_back(rec);
    }
    rows.push_back(NewStateIDRec{});
    ResID id = kFirstStateResID;
    for (const NewStateIDRec& rec : rows) {
        Handle h = Get1Resource(kStateIDType, id);
        if (h) {
            SetHandleSize(h, Size(sizeof rec));
            // SetHandleSize can fail, so the size is checked before the copy; otherwise the record
            // could be written past the end of a smaller block.
            if (GetHandleSize(h) == Size(sizeof rec)) {
                std::memcpy(*h, &rec, sizeof rec);
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("NewStateIDHndl"));
                WriteResource(h);
            }
            ReleaseResource(h);
        } else if ((h = NewHandle(Size(sizeof rec))) != nullptr) {
            std::memcpy(*h, &rec, sizeof rec);
            AddResource(h, kStateIDType, id, Str255());
            // Once added, the handle belongs to the resource file and is let go with
            // ReleaseResource. If adding failed it is still an ordinary handle and has to be
            // disposed of.
            if (ResError() == noErr) {
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("NewStateIDHndl"));
                WriteResource(h);
                ReleaseResource(h);
            } else {
                DisposeHandle(h);
            }
        }
        ++id;
    }
    // Starts just after the blank row and stops at the first missing number, so it relies on the
    // entries being numbered without gaps.
    for (; id < std::numeric_limits<ResID>::max(); ++id) {
        Handle h = Get1Resource(kStateIDType, id);
        if (!h) break;
        RemoveResource(h);
        if (ResError() != noErr) {
            ReleaseResource(h);
            break;
        }
        // A removed resource is no longer owned by the file, so its memory has to be freed here.
        // After a failed removal the handle is still a resource, hence the release above.
        DisposeHandle(h);
    }
    CARBONSUPPORT_MYCLOSERESFILE(ref);
    if (previous != 0) UseResFile(previous);
}

void DropStateList() {
    if (EDITCOMPINFO_G_CURRENTSTATEEDIT) TEDispose(EDITCOMPINFO_G_CURRENTSTATEEDIT);
    EDITCOMPINFO_G_CURRENTSTATEEDIT = nullptr;
    FreeStateList();
}

void KillStateList(bool dispose) {
    // A state refused (its message shown) is not stored: the cell goes.
    if (!EDITCOMPINFO_CLOSESTATEIDBOX(0)) {
        // No null test is needed: the close refuses only when a state cell is open.
        TEDispose(EDITCOMPINFO_G_CURRENTSTATEEDIT);
        EDITCOMPINFO_G_CURRENTSTATEEDIT = nullptr;
        // The refused close returned before it could forget the node, so that is done here.
        EDITCOMPINFO_G_CURRENTSTATEHNDL = nullptr;
    }
    // Saving comes after the close, so that the text of the open cell is already in its node.
    // Without dispose the list stays loaded and can be edited further.
    EDITCOMPINFO_SAVESTATEIDS();
    if (dispose) FreeStateList();
}

// Counts each node, including the blank last row and rows whose IDs were cleared: two states and
// the blank row give 3.
SmallInt EDITCOMPINFO_COUNTVALIDSTATES() {
    SmallInt count = 0;
    for (StateIDinMemHndl node = GLOBALVARIABLES_V10FIRSTSTATE; node; node = (**node).next) ++count;
    return count;
}

// The index counts from 1 at the head of the list; an index below 1 or past the last node gives
// null.
StateIDinMemHndl EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(SmallInt index) {
    if (index < 1) return nullptr;
    StateIDinMemHndl node = GLOBALVARIABLES_V10FIRSTSTATE;
    for (SmallInt i = 1; node && i < index; ++i) node = (**node).next;
    return node;
}

void EDITCOMPINFO_RETURNSTATEFROMINDEX(SmallInt index, Str255& state, Str255& id1, Str255& id2) {
    // The three strings are emptied first, so an index without a node looks the same to the caller
    // as the blank row.
    state = id1 = id2 = Str255();
    if (StateIDinMemHndl node = EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(index)) {
        const NewStateIDRec rec = (**node).rec;
        state = Str255(rec.state);
        id1 = Str255(rec.firstID);
        id2 = Str255(rec.secondID);
    }
}

void EDITCOMPINFO_ADDASTATEHANDLE() {
    AppendStateNode(NewStateNode(NewStateIDRec{}));
    SetStateScrollMaximum();
}

void EDITCOMPINFO_STORESTATECELL(StateIDinMemHndl node, SmallInt part, const Str255& text) {
    if (!node) return;
    switch (part) {
    case 1:
        // Must run before the state is stored, since it depends on the row still being blank.
        // Typing TX into the last of three nodes adds a fourth; changing a filled state or an
        // earlier row adds none, and neither does typing an ID.
        if ((**node).rec.state.empty() && !text.empty() && !(**node).next) EDITCOMPINFO_ADDASTATEHANDLE();
        (**node).rec.state = PStr<3>(text);
        break;
    case 2: (**node).rec.firstID = PStr<32>(text); break;
    case 3: (**node).rec.secondID = PStr<32>(text); break;
    default: break;
    }
}

void EDITCOMPINFO_SAVESTATEINFOBEFORECLOSING() {
    if (!EDITCOMPINFO_G_CURRENTSTATEEDIT || !EDITCOMPINFO_G_CURRENTSTATEHNDL) return;
    EDITCOMPINFO_STORESTATECELL(EDITCOMPINFO_G_CURRENTSTATEHNDL, EDITCOMPINFO_G_CURRENTSTATEPART,
                                EditText(EDITCOMPINFO_G_CURRENTSTATEEDIT));
}

bool EDITCOMPINFO_STATECELLACCEPTABLE() {
    TEHandle te = EDITCOMPINFO_G_CURRENTSTATEEDIT;
    // Only the state column is checked; text in the ID columns is stored as typed.
    if (!te || EDITCOMPINFO_G_CURRENTSTATEPART != 1) return true;
    const Str255 typed = EditText(te);
    if (utilities::IdentityFieldAcceptable(utilities::IdentityField::State, typed)) return true;
    utilities::StopMessage(utilities::IdentityRefusedText(utilities::IdentityField::State, typed));
    TEActivate(te);
    // 32767 is past the end of any text the cell can hold, so all of it is selected and the next
    // key replaces it.
    TESetSelect(0, 32767, te);
    return false;
}

bool EDITCOMPINFO_CLOSESTATEIDBOX(SmallInt part) {
    // The check comes before anything is stored or disposed of, so on refusal the node keeps its
    // old state and the edit stays usable.
    if (!EDITCOMPINFO_STATECELLACCEPTABLE()) return false;
    if (EDITCOMPINFO_G_CURRENTSTATEEDIT) {
        EDITCOMPINFO_SAVESTATEINFOBEFORECLOSING();
        TEDispose(EDITCOMPINFO_G_CURRENTSTATEEDIT);
        EDITCOMPINFO_G_CURRENTSTATEEDIT = nullptr;
    }
    if (part == 0) EDITCOMPINFO_G_CURRENTSTATEHNDL = nullptr;
    return true;
}

void EDITCOMPINFO_HANDLECLICKINSTATEIDBOX(Point where, bool keep, SmallInt part) {
    if (EDITCOMPINFO_G_CURRENTSTATEEDIT && !keep) {
        const Rect view = (**EDITCOMPINFO_G_CURRENTSTATEEDIT).viewRect;
        // A click inside the open cell just moves its insertion point or selection. With keep
        // there is no mouse position to test, so the cell is closed and another opened.
        if (PtInRect(where, &view)) {
            TEClick(where, false, EDITCOMPINFO_G_CURRENTSTATEEDIT);
            return;
        }
    }
    // A refused state also blocks the move: the new cell is not opened and the keyboard focus does
    // not go back to the tab's fields.
    if (!EDITCOMPINFO_CLOSESTATEIDBOX(part)) return;
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    // The click left the box, so typing returns to the tab's first text field, with its contents
    // selected.
    if (part == 0) {
        if (TEHandle first = TheTabData().firstText ? (**TheTabData().firstText).te : nullptr) {
            TheTabData().activeText = first;
            TEActivate(first);
            TESetSelect(0, 32767, first);
        }
        return;
    }
    if (part < 1 || part > 3) return;
    if (!keep) {
        SmallInt skip = 0;
        if (ControlHandle bar = TheTabData().scrollBar) skip = GetControlValue(bar);
        // A click 30 points below the top gives 30 / 13 + 1 = 3, the third visible row. With the
        // scroll bar at 2, the current node becomes the fifth of the list.
        const SmallInt visible = SmallInt((where.v - GLOBALVARIABLES_G_MAINFRAMES[6].top) / kStateRowPitch + 1);
        EDITCOMPINFO_G_SAVEDSTATEIDINDEX = visible;
        // A click below the last row finds no node, and the method then ends with no cell open.
        EDITCOMPINFO_G_CURRENTSTATEHNDL = EDITCOMPINFO_RETURNSTATEHNDLFROMINDEX(SmallInt(visible + skip));
    }
    StateIDinMemHndl node = EDITCOMPINFO_G_CURRENTSTATEHNDL;
    if (!node) return;
    // The cell takes the keys from now on: the tab's field is no longer the
    // active one, so that nothing typed here reaches it.
    if (TEHandle active = TheTabData().activeText) TEDeactivate(active);
    TheTabData().activeText = nullptr;
    // Parts 1 to 3 take frames 5 to 7, which give the cell its left and right edges; top and
    // bottom are replaced below.
    Rect cell = GLOBALVARIABLES_G_MAINFRAMES[part + 4];
    InsetRect(&cell, 2, 0);
    // The cell sits on the row as the box draws it, in the rows' font, its
    // text on the row's baseline; the window keeps its own font.
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    if (GLOBALVARIABLES_EZWINDOW) SetPortWindowPort(static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW));
    // The font change is bracketed by saving and restoring the drawing state, because the window's
    // other drawing uses the same port.
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    FontInfo info{};
    GetFontInfo(&info);
    // For the third visible row and a frame top of 100 the baseline is 2 * 13 + 100 + 9 = 135. The
    // cell then reaches up by the font's ascent and down by its descent and leading.
    const SmallInt baseline =
        SmallInt((EDITCOMPINFO_G_SAVEDSTATEIDINDEX - 1) * kStateRowPitch + GLOBALVARIABLES_G_MAINFRAMES[5].top + kStateFirstBaseline);
    cell.top = SmallInt(baseline - info.ascent);
    cell.bottom = SmallInt(baseline + info.descent + info.leading);
    // TENew takes its font from the current port, so the edit has to be created before the drawing
    // state and port are restored.
    TEHandle te = TENew(&cell, &cell);
    // The second argument also disposes of the saved state.
    if (state) SetThemeDrawingState(state, true);
    SetPort(savedPort);
    if (!te) return;
    // The cell takes no more than the row keeps of it.
    platform::TESetLimit(te, SmallInt(part == 1 ? sizeof(NewStateIDRec{}.state.text)
                                                : sizeof(NewStateIDRec{}.firstID.text)));
    EDITCOMPINFO_G_CURRENTSTATEEDIT = te;
    EDITCOMPINFO_G_CURRENTSTATEPART = part;
    const Str255 text = CellText((**node).rec, part);
    TESetText(text.bytes().data(), long(text.size()), te);
    TEActivate(te);
    TESetSelect(0, 32767, te);
}

// ---- Departments and groups ------------------------------------------------------

void EDITCOMPINFO_BUILDDEPTGROUPLIST(bool groups) {
    // Only appends rows: a list that already has some must be emptied first, as
    // EDITCOMPINFO_SHOWDEPTGROUPKIND does.
    ListHandle list = DeptGroupList();
    gGroupsShown = groups;
    CompanyRec company{};
    std::vector<DivisionRecord> entries;
    ReadCompanyData(company, entries);
    SmallInt highest = 0;
    for (const DivisionRecord& entry : entries) {
        // Taken before the kind is tested, so hidden entries count too: departments 1 and 2 with a
        // group 5 give 5, and the next new entry of either kind gets 6.
        highest = std::max(highest, entry.number);
        // Kind 1 is a group; any other value is listed as a department.
        if (!list || (entry.kind == 1) != groups) continue;
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        SetListCell(list, row, 0, Str255(entry.title));
        Str255 number;
        NumToString(entry.number, number);
        // Column 1 carries the entry's number as text. Saving reads it back from there, so a row
        // has to keep it whenever it is moved or renamed.
        SetListCell(list, row, 1, number);
    }
    EDITCOMPINFO_DG_HIGHESTPOSITION = highest;
    if (DialogPtr dialog = EZDialog()) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(dialog, 52, &type, &h, &r);
        InvalWindowRect(GetDialogWindow(dialog), &r);
    }
}

bool EDITCOMPINFO_SAVEDEPTGROUPLIST() {
    ListHandle list = DeptGroupList();
    if (!list) return false;
    const bool groups = GroupsShown();
    CompanyRec company{};
    std::vector<DivisionRecord> entries;
    // The file is read again because the list holds one kind only: the CompanyRec and the other
    // kind's entries have to come from the file to survive the rewrite.
    if (!ReadCompanyData(company, entries)) return false;
    std::vector<DivisionRecord> kept;
    for (const DivisionRecord& entry : entries)
        if ((entry.kind == 1) != groups) kept.push_back(entry);
    // Rows are written in list order, which is also the order in which the next fill shows them.
    for (SmallInt row = 0; row < LRowCount(list); ++row) {
        DivisionRecord entry{};
        entry.title = PStr<50>(ListCell(list, row, 0));
        entry.kind = groups ? 1 : 0;
        long number = 0;
        StringToNum(ListCell(list, row, 1), &number);
        entry.number = SmallInt(number);
        kept.push_back(entry);
    }
    if (const OSErr err = WriteCompanyData(company, kept); err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        utilities::StopMessage(Str255("The departments and groups could not be saved; the company file was left as "
                                      "it was."));
        return false;
    }
    GLOBALVARIABLES_G_CHANGEDDEPTGROUP = false;
    return true;
}

bool EDITCOMPINFO_ADDDEPTGROUP() {
    ListHandle list = DeptGroupList();
    if (!list) return false;
    const bool groups = GroupsShown();
    Str255 title;
    // On cancel nothing has been touched yet: neither the list, the highest number nor the changed
    // flag.
    if (!COMPANYWIZARD_EDITCIGROUP(title, Str255("Enter the new " + std::string(KindWord(groups).bytes()) + " title:"),
                                   Str255(groups ? "You must provide a group title!"
                                                 : "You must provide a department title!"),
                                   30))
        return false;
    // Just the list changes here; the flag is what makes a later switch of kind write the rows to
    // the file.
    GLOBALVARIABLES_G_CHANGEDDEPTGROUP = true;
    // -1 matches no row, so the new title is compared with all of them.
    const SmallInt row = LAddRow(1, AlphabeticalRow(list, title, -1), list);
    SetListCell(list, row, 0, title);
    ++EDITCOMPINFO_DG_HIGHESTPOSITION;
    Str255 number;
    NumToString(EDITCOMPINFO_DG_HIGHESTPOSITION, number);
    SetListCell(list, row, 1, number);
    return true;
}

bool EDITCOMPINFO_RENAMEDEPTGROUP() {
    ListHandle list = DeptGroupList();
    if (!list) return false;
    Cell selected{0, 0};
    // The search starts at the first cell; without a selected row there is nothing to rename.
    if (!LGetSelect(true, &selected, list)) return false;
    const bool groups = GroupsShown();
    const SmallInt row = selected.v;
    const Str255 old = ListCell(list, row, 0);
    Str255 title = old;
    if (!COMPANYWIZARD_EDITCIGROUP(title, Str255("Enter the " + std::string(KindWord(groups).bytes()) + " title:"),
                                   Str255(groups ? "You cannot delete groups.  Please enter a title."
                                                 : "You cannot delete departments.  Please enter a title."),
                                   30))
        return false;
    GLOBALVARIABLES_G_CHANGEDDEPTGROUP = true;
    // The comparison ignores case, as the row order does, so changing sales to Sales rewrites the
    // title in place and leaves the row and its number alone.
    if (EqualString(title, old, false, true)) {
        SetListCell(list, row, 0, title);
        return true;
    }
    // Read before the row is deleted, so that the entry keeps its number under the new title.
    const Str255 number = ListCell(list, row, 1);
    SmallInt to = AlphabeticalRow(list, title, row);
    LDelRow(1, row, list);
    // Deleting the old row moves the later ones up by one. Renaming Admin to Office in Admin,
    // Billing, Sales finds row 2; after the deletion Sales is row 1, so Office goes in at 1,
    // between Billing and Sales.
    if (to > row) --to;
    const SmallInt added = LAddRow(1, to, list);
    SetListCell(list, added, 0, title);
    SetListCell(list, added, 1, number);
    // The selected row was deleted, so the selection is set again on the row that replaces it.
    LSetSelect(true, Cell{added, 0}, list);
    return true;
}

void EDITCOMPINFO_SHOWDEPTGROUPKIND(bool groups) {
    ListHandle list = DeptGroupList();
    DialogPtr dialog = EZDialog();
    if (!list || !dialog) return;
    if (GroupsShown() == groups) return;
    // If the save fails, the switch is given up before the rows or radio buttons change, so the
    // unsaved edits stay in the list.
    if (GLOBALVARIABLES_G_CHANGEDDEPTGROUP && !EDITCOMPINFO_SAVEDEPTGROUPLIST()) return;
    // A count of 0 deletes all rows, which is needed because the fill below only appends.
    LDelRow(0, 0, list);
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, 46)) SetControlValue(c, groups ? 0 : 1);
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, 48)) SetControlValue(c, groups ? 1 : 0);
    EDITCOMPINFO_BUILDDEPTGROUPLIST(groups);
    // The refilled list has no selected row, so the rename button is dimmed.
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, 51)) HiliteControl(c, 255);
}

// Works on the file alone and does not refresh the rows shown in the tab. The remaining entries
// keep their numbers and order, and the file is rewritten even when no title was empty.
bool EDITCOMPINFO_REMOVEBLANKS() {
    CompanyRec company{};
    std::vector<DivisionRecord> entries;
    if (!ReadCompanyData(company, entries)) return false;
    std::erase_if(entries, [](const DivisionRecord& e) { return e.title.empty(); });
    return WriteCompanyData(company, entries) == noErr;
}
