// The layout editor's field dialogs: variable fields (with the total and
// prompt dialogs that complete them) and the special fields of government
// and shared report layouts, and the pop-up menus they choose from.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "layout/SDiskUtils.h"
#include "layout/SUtilities.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kVariableDialog = 12000;
constexpr SmallInt kTotalDialog = 12002;
constexpr SmallInt kPromptDialog = 5002;
constexpr SmallInt kSpecialDialog = 5014;
// The same number as the variable dialog, but a menu ID: SUTILITIES_LOADPOPUPS counts the pop-up
// menus up from here.
constexpr SmallInt kFirstPopupMenu = 12000;
constexpr int kItemFolderSlot = 18;
// Bounds each loop over the term arrays of an AccumulatorRec, so those arrays must have room for
// at least this many entries.
constexpr int kMaxTerms = 50;
const char* const kNoDisplayText = "Sorry, but you must provide some text for display!";

// What a category of menu 12000 makes of a field: its kind (-1 unchanged),
// the mark put before its display text (0 none) and its options bit (-1 none).
// The characters a field's label keeps (with a category's mark, if any).
constexpr SmallInt kLabelLength = 20;

struct Category {
    // A value of 0 is stored like any other kind; only a negative one leaves the field's kind as
    // it was.
    SmallInt kind;
    uint8_t mark;
    // A shift count, not a mask: 5 stands for the option 1 << 5.
    int bit;
};
// Indexed by the item number of the category menu, which counts from 1, so entry 0 only fills the
// place. Entries 5, 8, 12 and 15 change nothing in a field. CategoryOf is the way back from a
// stored field to an index here, so a change to a kind or bit has to be made in both.
constexpr Category kCategories[20] = {
    {-1, 0, -1},    {1, 0, -1},     {2, 0xA5, -1}, {7, 0x22, -1}, {3, 0xC6, -1}, {-1, 0, -1}, {5, 0xB7, -1},
    {6, 0xA6, -1},  {-1, 0, -1},    {9, 0xD3, -1}, {10, 0xD2, -1}, {11, 0xD3, -1}, {-1, 0, -1}, {13, 0x2F, -1},
    {14, 0x5C, -1}, {-1, 0, -1},    {0, 0, 0},     {0, 0, 1},      {0, 0, 5},      {0, 0, 6},
};
// Every bit the table can set. SDISKUTILS_ADDNORMAL clears them all before it sets the new one, so
// a field moved from category 16 to 17 does not keep both; a new bit in the table belongs here
// too.
constexpr LongInt kCategoryBits = (1 << 0) | (1 << 1) | (1 << 5) | (1 << 6);

// The special groups: radio button, group (its menu is slot group), and the kind stored.
struct Special {
    DialogItemIndex button;
    // A slot for Popup, used only to find the menu; the group stored in the field is the kind
    // below, not this number.
    SmallInt group;
    SmallInt kind;
};
constexpr Special kSpecials[] = {{4, 12, 210}, {5, 13, 211}, {6, 14, 220}, {7, 15, 225}, {8, 16, 230}, {11, 17, 231}};

MenuRef Popup(int slot) {
    // Slot 1 stands for the whole set: while it is empty the menus count as not loaded, and the
    // first request loads them all. A slot outside 1 to 20, or one whose menu could not be loaded,
    // gives null, which ItemText turns into an empty text.
    if (!SGLOBALVARIABLES_POPUPS[1]) SUTILITIES_LOADPOPUPS(true);
    return slot >= 1 && slot <= 20 ? SGLOBALVARIABLES_POPUPS[slot] : nullptr;
}

// The menus of the pop-ups keep a mark of their own (the choice last made):
// in a dialog the menu marks only the value its pop-up shows, so no second
// check mark shows beside it.
void MarkShownValues(DialogPtr dialog, std::initializer_list<DialogItemIndex> popups) {
    for (DialogItemIndex item : popups) {
        ControlHandle popup = nullptr;
        if (GetDialogItemAsControl(dialog, item, &popup) != noErr || !popup) continue;
        MenuRef menu = GetControlPopupMenuHandle(popup);
        if (!menu) continue;
        const SmallInt value = GetControlValue(popup);
        // Runs over all items, so a mark left by an earlier choice goes away. The mark also serves
        // as memory: a menu that is swapped out of the pop-up keeps it, and
        // SDISKUTILS_PURETURNITEMSELECTED finds it when the menu comes back.
        for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == value);
    }
}

// Turns an item of the group menu into the slot of that group's variable menu, which is also the
// group stored in a field. Slots 12 to 17 belong to the special fields and are jumped over: item 1
// gives 3, item 9 gives 11, item 10 gives 18 and item 12 gives 20.
SmallInt GroupOfItem(SmallInt item) { return item >= 10 ? SmallInt(item + 8) : SmallInt(item + 2); }
// The inverse of GroupOfItem for the groups it yields: 11 gives 9 and 18 gives 10. The special
// slots 12 to 17 have no item, so they must not be passed in.
SmallInt ItemOfGroup(SmallInt group) { return group >= 18 ? SmallInt(group - 8) : SmallInt(group - 2); }

Str255 ItemText(MenuRef menu, SmallInt item) {
    Str255 text;
    // The range test lets callers pass item numbers straight from a stored field; an item the menu
    // does not have gives an empty text.
    if (menu && item >= 1 && item <= CountMenuItems(menu)) GetMenuItemText(menu, item, text);
    return text;
}

ControlHandle ControlOf(DialogPtr dialog, DialogItemIndex item) { return UTILITIES_GETCHANDLE(dialog, item); }
SmallInt ValueOf(DialogPtr dialog, DialogItemIndex item) { return GetControlValue(ControlOf(dialog, item)); }

// Appends the names of the records of an item file to menu.
void AppendItemNames(MenuRef menu, int fileIndex) {
    if (!GLOBALVARIABLES_THEDEFAULTS || !*GLOBALVARIABLES_THEDEFAULTS) return;
    const Str255 file(TheDefaults().fileNames[fileIndex]);
    SmallInt ref = 0;
    // Without a file name or a readable file the menu simply keeps the items it was loaded with.
    if (file.empty() || HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], file, fsRdPerm, &ref) != noErr) return;
    for (;;) {
        IncWithRec rec{};
        // The read takes the wanted size in count and hands back the size it got, so count is set
        // anew for each record; a short or failed read ends the list.
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) != noErr || count != LongInt(sizeof rec))
            break;
        // The item is added under a placeholder and then given its title; CountMenuItems is the
        // number of the item just added.
        AppendMenuItemText(menu, Str255("Deruvud"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255(rec.title));
    }
    FSClose(ref);
}

void AppendNumbered(MenuRef menu, const char* prefix, int last) {
    if (!menu) return;
    for (int n = 1; n <= last; ++n) AppendMenuItemText(menu, Str255(prefix + std::to_string(n)));
}

// The label with a category's mark before the display text, cut to its field.
PStr<20> Marked(uint8_t mark, const Str255& display) {
    std::string bytes;
    // The mark goes in front, so an overlong text loses its end and never its mark.
    // SDISKUTILS_ADDNORMAL takes this first byte off again when the field is edited.
    if (mark) bytes.push_back(char(mark));
    bytes += display.bytes();
    return PStr<20>::fromBytes(bytes);
}

// Measures, draws and marks the changed field; a new one is appended at
// the insertion point of the band being edited.
void Finish(LayoutField& field, bool editing, Handle formula) {
    // The caller gives up formula in both branches: an edited field's node takes over the handle
    // itself, while for a new field the contents are copied and the handle is disposed of.
    if (editing) {
        TemplateHndl node = SGLOBALVARIABLES_STHETEMPLATE;
        // The old formula goes only when another handle replaces it. SDISKUTILS_ADDSPECIAL passes
        // the node's own handle back, and disposing of that would leave the node with a dead one.
        if ((**node).formula != formula && (**node).formula) DisposeHandle((**node).formula);
        (**node).formula = formula;
        (**node).rec = field.rec;
        // Measured after the record is stored, since the size comes from the node's new contents.
        if (SGLOBALVARIABLES_RECTFIELD) SGLOBALVARIABLES_RECTFIELD->rectangle = layouteditor::MeasureField(**node);
        SUTILITIES_SMAKEDIRTY();
        SUTILITIES_UPDATESETUPWINDOW();
        return;
    }
    // Only a new field takes the current font name and size; an edited one keeps those in its
    // record. The font style is set by both callers beforehand.
    field.rec.fontName = PStr<20>::fromBytes(SGLOBALVARIABLES_SFONTNAME.bytes());
    field.rec.fontSize = SGLOBALVARIABLES_SFONTSIZE;
    // The size test keeps the copy from reading past the end of a block shorter than a whole
    // formula.
    if (formula && GetHandleSize(formula) >= Size(sizeof(AccumulatorRec)))
        field.formula = *reinterpret_cast<const AccumulatorRec*>(*formula);
    if (formula) DisposeHandle(formula);
    layouteditor::AddNewField(field);
}

// A total's formula written out as text: numbers each followed by a comma,
// three to a term (kind, group, item).
AccumulatorRec FormulaFromText(std::string_view text) {
    // A number counts only once its comma is reached, and an incomplete group of three at the end
    // is dropped: "1,5,3,2,6,4," gives the terms (1, 5, 3) and (2, 6, 4), while "1,5,3,2,6" gives
    // only the first. Terms not filled stay zero, which SDISKUTILS_GETACCINFO skips.
    AccumulatorRec formula{};
    std::vector<long> numbers;
    long value = 0;
    bool digits = false, negative = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing value.
            value = std::min(value * 10 + (c - '0'), 1000000L);
            digits = true;
        } else if (c == '-' && !digits) {
            // A minus sign counts only before the first digit of a number; anywhere else it is
            // skipped, as are all other characters.
            negative = true;
        } else if (c == ',') {
            numbers.push_back(negative ? -value : value);
            value = 0;
            digits = negative = false;
        }
    }
    // The last of a term's three numbers must exist, hence 3 * t + 2: with five numbers, term 0
    // needs index 2 and is read, term 1 needs index 5 and is not.
    for (std::size_t t = 0; t < kMaxTerms && 3 * t + 2 < numbers.size(); ++t) {
        formula.termKind[t] = SmallInt(numbers[3 * t]);
        formula.termGroup[t] = SmallInt(numbers[3 * t + 1]);
        formula.termItem[t] = SmallInt(numbers[3 * t + 2]);
    }
    return formula;
}

// The item of the category menu that a field was made with.
SmallInt CategoryOf(const TemplateRec& rec) {
    SmallInt category = rec.kind;
    // An option bit outweighs the kind, and when several are set the last one in this list
    // decides: bits 0 and 6 together give 19.
    for (const auto& [bit, cat] : {std::pair{0, 16}, {1, 17}, {5, 18}, {6, 19}})
        if (rec.options & (1L << bit)) category = SmallInt(cat);
    // Undoes the places where kind and menu item differ in kCategories. Kind 7 is item 3 and must
    // be settled first, in one chain with the rest, or its 3 would be raised to 4. Kinds 3, 5 and
    // 6 are items 4, 6 and 7; kinds such as 1, 2 or 13 are their own item.
    if (category == 7) category = 3;
    else if (category == 3 || category == 4 || category == 5 || category == 6 || category == 8) ++category;
    return category;
}

// What the total dialog calls a numeric field: the variable it prints and,
// unless it is the current amount, its category ("Net Pay (Year to Date)").
// Labels do not serve: on a check form they are sample figures, alike for
// every amount. A field of no known variable goes by its label.
std::string TotalTermName(const TemplateRec& rec) {
    // A field's group doubles as the slot of its variable menu, so group and item number lead
    // straight to the title.
    std::string name(ItemText(Popup(rec.group), SmallInt(rec.itemNumber)).bytes());
    if (name.empty()) return std::string(rec.label.bytes());
    const SmallInt category = CategoryOf(rec);
    if (category != 1) {
        const Str255 categoryName = ItemText(Popup(1), category);
        if (!categoryName.empty()) name += " (" + std::string(categoryName.bytes()) + ")";
    }
    return name;
}

// A term of a total: the kind, group and item number of the field it adds.
struct Term {
    SmallInt kind = 0, group = 0, item = 0;
};
Term TermOf(const TemplateRec& rec) { return Term{rec.kind, rec.group, SmallInt(rec.itemNumber)}; }

void AddRow(ListHandle list, std::string_view text) {
    // Rows are added at the end only, which keeps a row's number equal to the index of its entry
    // in the vector filled beside the list.
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
}

bool SelectedRow(ListHandle list, Cell& cell) {
    // The search for a selected cell starts at the cell passed in, so it has to be the first one.
    cell = Cell{0, 0};
    return list && LGetSelect(true, &cell, list);
}

void DrawLists(DialogPtr dialog, ListHandle a, ListHandle b) {
    // The lists are drawn in the dialog's port; the port that was current is put back afterwards.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    for (ListHandle list : {a, b})
        if (list) UTILITIES_UPDATESMALLLIST(list);
    SetPort(saved);
}

}  // namespace

// Disposes of whatever is loaded and, with load true, builds all the menus afresh. They are fitted
// to SGLOBALVARIABLES_ISREPORT as it stands now, so they need loading again when the kind of
// layout changes. Any MenuRef taken from the slots before the call is dead after it.
void SUTILITIES_LOADPOPUPS(bool load) {
    for (int slot = 1; slot <= 20; ++slot) {
        if (MenuRef menu = SGLOBALVARIABLES_POPUPS[slot]) {
            // The menu leaves the menu list before it is disposed of, or the list would still
            // refer to it.
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
        SGLOBALVARIABLES_POPUPS[slot] = nullptr;
    }
    if (!load) return;
    for (int slot = 1; slot <= 20; ++slot) {
        // The IDs run on from 12000 to 12017 for slots 1 to 18 and then skip two: slot 19 is 12020
        // and slot 20 is 12021.
        const SmallInt id = slot <= 18 ? SmallInt(kFirstPopupMenu - 1 + slot) : SmallInt(kFirstPopupMenu + slot + 1);
        MenuRef menu = GetMenu(id);
        if (!menu) continue;
        // Slots 5, 6 and 7 get the records of the files at indexes 3, 4 and 5 of the default file
        // names.
        if (slot >= 5 && slot <= 7) AppendItemNames(menu, slot - 2);
        InsertMenu(menu, hierMenu);
        // The first item starts out as the choice last made, so a variable menu that was not used
        // yet opens on item 1.
        if (slot != 20) CheckMenuItem(menu, 1, true);
        SGLOBALVARIABLES_POPUPS[slot] = menu;
    }
    MenuRef* p = SGLOBALVARIABLES_POPUPS;
    // Item 12 of the group menu leads to slot 20 (see GroupOfItem); removing the item keeps that
    // group from being chosen. Being the last one, it shifts no other item.
    if (!GLOBALVARIABLES_G_MICRCHECKPRINTENABLED && p[2] && CountMenuItems(p[2]) >= 12) DeleteMenuItem(p[2], 12);
    AppendNumbered(p[17], "Control ", 75);
    if (SGLOBALVARIABLES_ISREPORT) {
        if (p[2]) DisableMenuItem(p[2], 9);
        if (p[4])
            for (SmallInt item : {5, 9, 10}) DisableMenuItem(p[4], item);
        AppendNumbered(p[16], "Field #", 250);
    } else {
        if (p[8])
            for (SmallInt item : {11, 12}) DisableMenuItem(p[8], item);
        if (MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields) DisableMenuItem(fields, 2);
    }
}

// Gives back the choice last made in a menu, which is kept only as its check mark.
// SDISKUTILS_ADDNORMAL uses it to return to the earlier variable when the user comes back to a
// group. A null menu gives 0.
SmallInt SDISKUTILS_PURETURNITEMSELECTED(MenuRef menu) {
    SmallInt last = 0;
    for (SmallInt item = 1; menu && item <= CountMenuItems(menu); ++item) {
        SmallInt mark = 0;
        GetItemMark(menu, item, &mark);
        if (mark != 0) last = item;
    }
    return last;
}

bool SDISKUTILS_GETACCINFO_ISNUMERIC(TemplateHndl field) {
    if (!field) return false;
    const TemplateRec& rec = (**field).rec;
    const SmallInt kind = rec.kind, group = rec.group;
    const LongInt item = rec.itemNumber;
    // These two items of group 4 count as numbers whatever the field's kind, so the test comes
    // before the one that turns kinds away.
    if (group == 4 && (item == 6 || item == 7)) return true;
    if (kind >= kTemplateFixedText || kind == kTemplateAccumulator) return false;
    return group == 5 || group == 6 || group == 7 || group == 9 || group == 10 || group == 18;
}

// Works on a copy of the formula in terms, turns it into rows, and builds the result from the rows
// when the dialog ends. There is no way to cancel: items 1 and 2 and the close box all keep the
// rows as they are. When the dialog cannot be opened the three arguments stay unchanged. A handle
// made here belongs to the caller.
void SDISKUTILS_GETACCINFO(Str255& text1, Str255& text2, Handle& formula) {
    // The formula edited: the field's own when text 1 refers to it, else
    // the one written out in the two texts.
    AccumulatorRec terms{};
    // Three cases: a text that is not all digits is parsed as a written formula, a number means
    // the terms in the handle, and an empty text starts with no terms even if a handle was passed.
    if (!DigitsOnly(text1.bytes()) || text1.empty()) {
        if (!text1.empty()) terms = FormulaFromText(std::string(text1.bytes()) + std::string(text2.bytes()));
    } else if (formula && GetHandleSize(formula) >= Size(sizeof terms)) {
        terms = *reinterpret_cast<const AccumulatorRec*>(*formula);
    }
    DialogPtr dialog = GetNewDialog(kTotalDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    ListHandle fields = UTILITIES_CREATESMALLLIST(dialog, 3, 0, 0);
    ListHandle chosen = UTILITIES_CREATESMALLLIST(dialog, 4, 0, 0);
    // Each row shows the field's name and keeps the field it stands for, so
    // fields of equal labels stay apart.
    std::vector<Term> fieldTerms, chosenTerms;
    // A row and its Term are added together, so row n of the list is always fieldTerms[n].
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next)
        if (fields && SDISKUTILS_GETACCINFO_ISNUMERIC(f)) {
            AddRow(fields, TotalTermName((**f).rec));
            fieldTerms.push_back(TermOf((**f).rec));
        }
    for (int t = 0; t < kMaxTerms && chosen; ++t) {
        // Unused terms are zero and fall out here.
        if (terms.termGroup[t] <= 0 || terms.termItem[t] <= 0) continue;
        for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f; f = (**f).next) {
            const TemplateRec& rec = (**f).rec;
            // A term is tied to a field by kind, group and item number. The first match gives its
            // row, and the break keeps two equal fields from doubling the term. A term that no
            // field of the layout matches gets no row and is therefore gone from the formula when
            // the dialog ends.
            if (rec.kind == terms.termKind[t] && rec.group == terms.termGroup[t] &&
                SmallInt(rec.itemNumber) == terms.termItem[t]) {
                AddRow(chosen, TotalTermName(rec));
                chosenTerms.push_back(TermOf(rec));
                break;
            }
        }
    }
    int count = int(chosenTerms.size());
    utilities::EnableDialogItem(dialog, 5, false);
    utilities::EnableDialogItem(dialog, 6, false);
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::OK;
    auto add = [&] {
        Cell cell{};
        // Tested here as well as through the button, because a double click calls this directly. A
        // field may be added more than once; it then takes several terms.
        if (count >= kMaxTerms || !SelectedRow(fields, cell) || std::size_t(cell.v) >= fieldTerms.size()) return;
        AddRow(chosen, platform::ListCellText(fields, cell));
        chosenTerms.push_back(fieldTerms[std::size_t(cell.v)]);
        ++count;
        if (count >= kMaxTerms) utilities::EnableDialogItem(dialog, 5, false);
    };
    for (;;) {
        DrawLists(dialog, fields, chosen);
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) continue;
        WindowPtr hitWindow = nullptr;
        // The close box is handled before the dialog sees the event. Letting go of the mouse
        // outside the box leaves the dialog open.
        if (event.what == mouseDown && FindWindow(event.where, &hitWindow) == inGoAway &&
            hitWindow == GetDialogWindow(dialog)) {
            if (TrackGoAway(hitWindow, event.where)) break;
            continue;
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, options);
        if (item == 1 || item == 2) break;  // Command-W, Return or Escape end it as the close box does
        if ((item == 3 || item == 4) && fields && chosen) {
            ListHandle list = item == 3 ? fields : chosen;
            Point mouse = event.where;
            // GlobalToLocal converts for the current port, so the dialog's port must be set first;
            // LClick expects the point in those coordinates.
            SetPortWindowPort(GetDialogWindow(dialog));
            GlobalToLocal(&mouse);
            const bool twice = LClick(mouse, event.modifiers, list);
            Cell cell{};
            const bool any = SelectedRow(list, cell);
            if (item == 3) {
                utilities::EnableDialogItem(dialog, 5, any && count < kMaxTerms);
                if (twice && any) add();
            } else {
                utilities::EnableDialogItem(dialog, 6, any);
            }
        } else if (item == 5) {
            add();
        } else if (item == 6) {
            Cell cell{};
            if (!SelectedRow(chosen, cell)) continue;
            // Row and Term are removed at the same index; dropping only one would make each later
            // row stand for the wrong field.
            LDelRow(1, cell.v, chosen);
            if (std::size_t(cell.v) < chosenTerms.size()) chosenTerms.erase(chosenTerms.begin() + cell.v);
            --count;
            // The selected row is gone, so nothing is left to remove. The list now has room again,
            // so adding is possible if a field is selected.
            utilities::EnableDialogItem(dialog, 6, false);
            Cell other{};
            utilities::EnableDialogItem(dialog, 5, SelectedRow(fields, other));
        }
    }
    // The rows become the terms, each the field it was made from.
    AccumulatorRec result{};
    for (std::size_t row = 0; row < chosenTerms.size() && row < std::size_t(kMaxTerms); ++row) {
        result.termKind[row] = chosenTerms[row].kind;
        result.termGroup[row] = chosenTerms[row].group;
        result.termItem[row] = chosenTerms[row].item;
    }
    if (fields) LDispose(fields);
    if (chosen) LDispose(chosen);
    DisposeDialog(dialog);
    if (!formula) formula = NewHandle(Size(sizeof result));
    // A handle shorter than a whole formula is grown, and the write below happens only if the size
    // really suffices.
    if (formula && GetHandleSize(formula) < Size(sizeof result)) SetHandleSize(formula, Size(sizeof result));
    if (formula && GetHandleSize(formula) >= Size(sizeof result))
        *reinterpret_cast<AccumulatorRec*>(*formula) = result;
    // The text must become a nonzero number, the sign that the formula is in the handle: "" and
    // "0" and a written formula become "1", while "7" stays.
    if (text1.empty() || !DigitsOnly(text1.bytes()) || text1.utf8() == "0") text1 = Str255("1");
    text2 = Str255();
}

void SDISKUTILS_GETPROMPTINFO(Str255& question, Str255& answer) {
    DialogPtr dialog = GetNewDialog(kPromptDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    utilities::SetDialogItemString(dialog, 5, question);
    utilities::SetDialogItemString(dialog, 6, answer);
    SelectDialogItemText(dialog, 5, 0, 32767);
    DialogItemIndex item = 0;
    while (item != 1 && item != 2) item = utilities::NextModalDialogItem(dialog);
    // On Cancel a new prompt keeps its empty question, which SDISKUTILS_ADDNORMAL takes as no
    // prompt and returns to category 1.
    if (item == 1) {
        question = utilities::DialogItemString(dialog, 5);
        answer = utilities::DialogItemString(dialog, 6);
    }
    DisposeDialog(dialog);
}

// Collects everything in the dialog and in local copies, and touches the field only in Finish
// after OK. Item 4 is the category, 5 the group, 6 the variable and 8 the display text. For a
// total or a prompt the group and variable choosers are hidden and text1 and text2 take the place
// of the variable's name.
void SDISKUTILS_ADDNORMAL(bool editing) {
    TemplateHndl node = editing ? SGLOBALVARIABLES_STHETEMPLATE : nullptr;
    if (editing && !node) return;
    DialogPtr dialog = GetNewDialog(kVariableDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    MenuRef categories = Popup(1);
    SmallInt category = 1, groupItem = 1, variable = 1;
    Str255 display, text1, text2;
    // The field's own formula is edited on a copy, which a total field of
    // any other origin (a prompt switched over, a new field) starts empty.
    Handle formula = nullptr;
    // Tells what text1 and text2 hold: a total's formula when true, a prompt's question and answer
    // when false. Both share the same two strings, so one must not be read as the other.
    bool textsAreFormula = false;
    if (editing) {
        const TemplateRec& rec = (**node).rec;
        category = CategoryOf(rec);
        display = Str255(rec.label);
        // Takes off the mark that Marked put in front; left in place, it would be shown as text
        // and a second one added on OK.
        if (category >= 2 && category <= 15 && !display.empty()) display = Str255::fromBytes(display.bytes().substr(1));
        if (category == 6 || category == 7) {
            text1 = Str255(rec.nameText);
            text2 = Str255(rec.valueText);
        }
        if (rec.kind == kTemplateAccumulator) {
            textsAreFormula = true;
            if (Handle own = (**node).formula) {
                // A copy, so that Cancel can dispose of it while the node keeps its own formula.
                formula = NewHandle(GetHandleSize(own));
                if (formula) BlockMoveData(*own, *formula, GetHandleSize(own));
            }
        }
        groupItem = ItemOfGroup(rec.group);
        variable = SmallInt(rec.itemNumber);
    }
    ControlHandle categoryControl = ControlOf(dialog, 4), groupControl = ControlOf(dialog, 5),
                  variableControl = ControlOf(dialog, 6);
    utilities::AttachPopupMenu(categoryControl, categories, category);
    utilities::AttachPopupMenu(groupControl, Popup(2), groupItem);
    // The group pop-up must have its value by now, since that value decides which variable menu is
    // attached.
    utilities::AttachPopupMenu(variableControl, Popup(GroupOfItem(ValueOf(dialog, 5))), variable);
    if (!editing) display = ItemText(Popup(GroupOfItem(1)), 1);
    // The display text takes no more than the label keeps beside the category's mark.
    const auto displayRoom = [&] {
        // A category with a mark leaves 19 characters, one without leaves all 20. The clamp keeps
        // the table index valid.
        return SmallInt(kLabelLength - (kCategories[std::clamp<SmallInt>(ValueOf(dialog, 4), 1, 19)].mark ? 1 : 0));
    };
    platform::SetDialogItemLimit(dialog, 8, displayRoom());
    utilities::SetDialogItemString(dialog, 8, display);
    SelectDialogItemText(dialog, 8, 0, 32767);
    // A variable's title chosen from its menu fills the display text as far as it holds.
    const auto showTitle = [&](const Str255& title) {
        utilities::SetDialogItemString(dialog, 8, Str255::fromBytes(title.bytes().substr(0, std::size_t(displayRoom()))));
    };
    auto showChoosers = [&](bool show) {
        for (DialogItemIndex item : {5, 6}) show ? ShowDialogItem(dialog, item) : HideDialogItem(dialog, item);
    };
    auto enableByGroup = [&] {
        // This is an item of the group menu, not a slot: 3, 7 and 9 here are slots 5, 9 and 11.
        const SmallInt g = ValueOf(dialog, 5);
        const bool incomes = g == 3, lines = g == 7 || g == 9;
        for (SmallInt c : {9, 10, 11}) incomes || lines ? EnableMenuItem(categories, c) : DisableMenuItem(categories, c);
        for (SmallInt c : {16, 17, 18, 19}) incomes ? EnableMenuItem(categories, c) : DisableMenuItem(categories, c);
        const SmallInt now = ValueOf(dialog, 4);
        // Categories 9 to 11 have just been disabled for this group, so a field standing on one of
        // them goes back to category 1.
        if (!incomes && !lines && now >= 9 && now <= 11) SetControlValue(categoryControl, 1);
    };
    if (categories) enableByGroup();
    // Read back from the control, because enableByGroup may have changed it.
    category = ValueOf(dialog, 4);
    // The display text the dialog gives a field of a category: a total's or
    // a prompt's is the category's own name (it prints no variable), any
    // other's the title of the variable chosen.
    const auto givenText = [&](SmallInt of) {
        return of == 6 || of == 7 ? ItemText(categories, of)
                                  : ItemText(GetControlPopupMenuHandle(variableControl), ValueOf(dialog, 6));
    };
    if (category == 6 || category == 7) showChoosers(false);
    bool done = false;
    for (;;) {
        MarkShownValues(dialog, {4, 5, 6});
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 2) break;
        if (item == 4) {
            const SmallInt chosen = ValueOf(dialog, 4);
            if ((category == 6 || category == 7) && chosen != 6 && chosen != 7) showChoosers(true);
            if (chosen == 6) {
                // Coming from a prompt, or for a new field, the texts are no formula. They and any
                // leftover handle are cleared so the total begins empty.
                if (!textsAreFormula) {
                    text1 = text2 = Str255();
                    if (formula) DisposeHandle(formula);
                    formula = nullptr;
                }
                HideWindow(GetDialogWindow(dialog));
                SDISKUTILS_GETACCINFO(text1, text2, formula);
                ShowWindow(GetDialogWindow(dialog));
                textsAreFormula = true;
                showChoosers(false);
            } else if (chosen == 7) {
                // The other way round: a formula's texts must not appear as the question and
                // answer. The handle may stay for now; it is dropped after OK if the field is no
                // total.
                if (textsAreFormula) text1 = text2 = Str255();
                textsAreFormula = false;
                SDISKUTILS_GETPROMPTINFO(text1, text2);
                // A prompt without a question is not kept: the category returns to 1 and the
                // choosers reappear.
                if (text1.empty()) {
                    SetControlValue(categoryControl, 1);
                    showChoosers(true);
                } else {
                    showChoosers(false);
                }
            }
            // A display text the dialog gave follows the category; one typed stays.
            const SmallInt now = ValueOf(dialog, 4);
            platform::SetDialogItemLimit(dialog, 8, displayRoom());
            // The text is compared with what the former category would have given. A new field
            // showing its variable's title changes to the category's name when 6 is chosen and
            // back to the title with 1; a text the user typed matches neither and is left alone.
            if (now != category && utilities::DialogItemString(dialog, 8) == givenText(category))
                showTitle(givenText(now));
            category = now;
        } else if (item == 5) {
            enableByGroup();
            MenuRef menu = Popup(GroupOfItem(ValueOf(dialog, 5)));
            // The mark still on the menu brings back the variable last chosen in this group. The
            // display text then follows it, replacing even a typed one.
            utilities::AttachPopupMenu(variableControl, menu, SDISKUTILS_PURETURNITEMSELECTED(menu));
            showTitle(ItemText(menu, ValueOf(dialog, 6)));
            category = ValueOf(dialog, 4);
        } else if (item == 6) {
            showTitle(ItemText(GetControlPopupMenuHandle(variableControl), ValueOf(dialog, 6)));
        } else if (item == 1) {
            display = utilities::DialogItemString(dialog, 8);
            if (display.empty()) {
                utilities::StopMessage(Str255(kNoDisplayText));
                continue;
            }
            // The room depends on the category at this moment: 20 characters entered under
            // category 1 are one too many after a change to category 2, whose mark needs a byte.
            // Marked would cut the text without a word.
            if (display.size() > std::size_t(displayRoom())) {
                utilities::StopMessage(Str255("The display text \"" + display.utf8() + "\" is too long: it holds " +
                                              std::to_string(displayRoom()) + " characters at most."));
                SelectDialogItemText(dialog, 8, 0, 32767);
                continue;
            }
            done = true;
            break;
        }
    }
    if (!done) {
        if (formula) DisposeHandle(formula);
        DisposeDialog(dialog);
        return;
    }
    LayoutField field;
    TemplateRec& rec = field.rec;
    // An edited field starts from its stored record, so whatever is not set below, such as its
    // font name and size, survives.
    if (editing) rec = (**node).rec;
    category = std::clamp<SmallInt>(ValueOf(dialog, 4), 1, 19);
    const Category& c = kCategories[category];
    rec.options &= ~kCategoryBits;
    if (c.kind >= 0) rec.kind = c.kind;
    if (c.bit >= 0) rec.options |= LongInt(1) << c.bit;
    const SmallInt group = GroupOfItem(ValueOf(dialog, 5));
    // Stored for totals and prompts as well, from the hidden choosers, so editing the field later
    // finds a group and variable to show.
    rec.group = group;
    rec.itemNumber = ValueOf(dialog, 6);
    rec.fontStyle = int8_t(SGLOBALVARIABLES_SFONTSTYLE);
    Str255 name = ItemText(GetControlPopupMenuHandle(variableControl), ValueOf(dialog, 6));
    // These two kinds print no variable: their name is the question or the reference to the
    // formula, and the second text goes into valueText.
    if (rec.kind == kTemplateAccumulator || rec.kind == kTemplatePrompt) {
        name = text1;
        rec.valueText = PStr<50>::fromBytes(text2.bytes());
    }
    rec.label = Marked(c.mark, display);
    rec.nameText = PStr<50>::fromBytes(name.bytes());
    DisposeDialog(dialog);
    // Only a total field keeps a formula.
    if (rec.kind != kTemplateAccumulator && formula) {
        DisposeHandle(formula);
        formula = nullptr;
    }
    // Finish takes over formula, so it must not be used or disposed of after this.
    Finish(field, editing, formula);
}

// Works like SDISKUTILS_ADDNORMAL but with one row of radio buttons for the group and a single
// pop-up, item 9, for the value. The text, item 13, carries no mark and so has the label's full
// length.
void SDISKUTILS_ADDSPECIAL(bool editing) {
    TemplateHndl node = editing ? SGLOBALVARIABLES_STHETEMPLATE : nullptr;
    if (editing && !node) return;
    DialogPtr dialog = GetNewDialog(kSpecialDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    // Stays the first group for a new field, and for an edited one whose kind matches no entry.
    const Special* chosen = &kSpecials[0];
    SmallInt value = 1;
    if (editing) {
        for (const Special& s : kSpecials)
            if (s.kind == (**node).rec.kind) chosen = &s;
        value = SmallInt((**node).rec.itemNumber);
    }
    ControlHandle popup = ControlOf(dialog, 9);
    // Makes the buttons exclude one another by setting all of them, and gives the pop-up the menu
    // of the chosen group.
    auto choose = [&](const Special& s, SmallInt item) {
        chosen = &s;
        for (const Special& other : kSpecials) utilities::SetCheckBox(dialog, other.button, &other == &s);
        utilities::AttachPopupMenu(popup, Popup(s.group), item);
    };
    // Comes before the text is set, because a new field's text is read from the value this gives
    // the pop-up.
    choose(*chosen, value);
    utilities::SetDialogItemString(dialog, 13,
                                   editing ? Str255((**node).rec.label) : ItemText(Popup(chosen->group), ValueOf(dialog, 9)));
    platform::SetDialogItemLimit(dialog, 13, kLabelLength);
    ShowWindow(GetDialogWindow(dialog));
    SelectDialogItemText(dialog, 13, 0, 32767);
    bool done = false;
    for (;;) {
        MarkShownValues(dialog, {9});
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 2) break;
        if (item == 9) {
            utilities::SetDialogItemString(dialog, 13, ItemText(Popup(chosen->group), ValueOf(dialog, 9)));
            continue;
        }
        for (const Special& s : kSpecials)
            if (s.button == item) {
                // A click on a group starts at its first item and replaces the text, even when
                // that group was already chosen.
                choose(s, 1);
                utilities::SetDialogItemString(dialog, 13, ItemText(Popup(s.group), ValueOf(dialog, 9)));
            }
        if (item != 1) continue;
        if (utilities::DialogItemString(dialog, 13).empty()) {
            utilities::StopMessage(Str255(kNoDisplayText));
            continue;
        }
        done = true;
        break;
    }
    HideWindow(GetDialogWindow(dialog));
    if (!done) {
        DisposeDialog(dialog);
        return;
    }
    LayoutField field;
    TemplateRec& rec = field.rec;
    if (editing) rec = (**node).rec;
    rec.itemNumber = ValueOf(dialog, 9);
    // Kind and group get the same number, 210 or more, which lies outside the menu slots; the way
    // back to the menu is through kSpecials, by kind.
    rec.kind = rec.group = chosen->kind;
    rec.fontStyle = int8_t(SGLOBALVARIABLES_SFONTSTYLE);
    rec.label = PStr<20>::fromBytes(utilities::DialogItemString(dialog, 13).bytes());
    rec.nameText = PStr<50>::fromBytes(ItemText(Popup(chosen->group), ValueOf(dialog, 9)).bytes());
    DisposeDialog(dialog);
    // The node's own handle is passed on so that Finish sees no change and keeps it; null here
    // would make it dispose of the field's formula.
    Finish(field, editing, editing ? (**node).formula : nullptr);
}
