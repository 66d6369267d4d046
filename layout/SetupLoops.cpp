/*
 * Runs the layout editor as a session with its own menus and event loop. SETUPLOOPS_SETUPLOOP
 * takes the program's menus out, then repeats the same round: refresh menu items and cursor,
 * handle at most one event, and ask SETUP_SETUPDIES whether to stop once the done flag is set.
 * Menu choices and Command keys meet in SETUPLOOPS_DOSUCOMMAND, which calls a handler for each
 * menu. The handlers work on two parallel lists, fields and rectangles, that must keep the same
 * order and length. FIELDSELECTED is a position in them counted from 1, with 0 for none, while the
 * selected flags in the rectangles can mark several fields at once.
 */
#include "layout/SetupLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "layout/SDiskUtils.h"
#include "layout/SGlobalVariables.h"
#include "layout/SUContent.h"
#include "layout/SUtilities.h"
#include "layout/Setup.h"
#include "layout/TemplateFiles.h"
#include "platform/Controls.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "platform/Scrap.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "ui/Updateer.h"

namespace {

// Both ends of this range are removed from the bar. A further menu is numbered from its last ID,
// in RemoveProgramMenus.
constexpr SmallInt kFirstProgramMenu = 15001;
constexpr SmallInt kLastProgramMenu = 15009;
constexpr SmallInt kHelpMenu = 167;
constexpr SmallInt kInternetMenu = 16000;
constexpr SmallInt kPurchasesMenu = 16001;
// The Control Manager's part code for a scroll bar's thumb. It needs its own treatment, since an
// action procedure for the thumb has a different form from one for the arrows.
constexpr SmallInt kPartThumb = 129;
// The program's print record: 'PREC' 4, whose SmallInt at byte 22 is the
// custom paper height in 1/120 inch.
constexpr ResType kPrintRecordType = FourCC("PREC");
constexpr SmallInt kPrintRecordID = 4;
constexpr Size kPrintRecordSize = 28;
constexpr std::size_t kPrintRecordPaperHeight = 22;
constexpr const char* kPrintRecordTypeName = "PRECHndl";
// The smallest page window that growing leaves.
constexpr SmallInt kSmallestWindow = 80;

// Indexed by the undo code without its sign. A new kind of undo needs its word at its own index,
// and a higher bound where SETUPLOOPS_CHECKSETUPMENUS reads the table.
const char* const kUndoWords[] = {"", "delete", "", "move", "font change", "size/style change", "align", "resize graphic"};

int SelectedCount() {
    int n = 0;
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) n += r->selected ? 1 : 0;
    return n;
}

// Counts from 1, like FIELDSELECTED, and gives 0 when no rectangle is selected.
int FirstSelected() {
    int index = 1;
    for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next, ++index)
        if (r->selected) return index;
    return 0;
}

// For changes that move or remove something: erasing first takes away what the new drawing would
// not cover.
void Redraw() {
    SUTILITIES_ERASEWINDOW(SUTILITIES_GETCURWINDOW());
    SUTILITIES_UPDATESETUPWINDOW();
}

// Copies one field even when several are selected: the one FIELDSELECTED names, otherwise the
// first selected. The old clipboard is emptied only after a field was found, so a copy with
// nothing selected keeps what was there.
void CopySelected() {
    const int index = SGLOBALVARIABLES_FIELDSELECTED > 0 ? SGLOBALVARIABLES_FIELDSELECTED : FirstSelected();
    TemplateHndl field = layouteditor::FieldAt(index);
    SURectManagePtr rect = layouteditor::RectAt(index);
    if (!field || !rect) return;
    layouteditor::EmptyClipboard();
    // The clipboard owns its own copy of the field's formula and picture.
    SGLOBALVARIABLES_CLIP1 = layouteditor::CopyFieldNode(field);
    // The link is null because this node stands alone; it must not lead into the layout's own
    // list.
    SGLOBALVARIABLES_CLIP2 = new SURectManageRec{rect->rectangle, rect->selected, nullptr};
}

void Paste() {
    if (!SGLOBALVARIABLES_CLIP1 || !SGLOBALVARIABLES_CLIP2) return;
    // Room for the field and its picture is checked before the selection or the lists are touched,
    // so a refused paste leaves the layout as it was.
    if (!layouteditor::RoomForFields(1)) return;
    if (PicHandle p = (**SGLOBALVARIABLES_CLIP1).picture;
        p && !layouteditor::PicturesFit(std::size_t(GetHandleSize(reinterpret_cast<Handle>(p)))))
        return;
    layouteditor::DeselectAll();
    // A second copy is made, since the layout will own this one. The clipboard keeps its own and
    // can be pasted again.
    TemplateHndl node = layouteditor::CopyFieldNode(SGLOBALVARIABLES_CLIP1);
    if (!node) return;
    const Point position = layouteditor::InsertionPoint();
    TemplateRec& rec = (**node).rec;
    // The pasted field goes to the band being edited.
    rec.band = layouteditor::CurrentBand();
    rec.top = position.v;
    rec.left = position.h;
    Rect r = SGLOBALVARIABLES_CLIP2->rectangle;
    // Moves the top left corner to the insertion point and keeps the size. A rectangle from (40,
    // 60) to (52, 160), top first, pasted at (100, 20) ends at (112, 120).
    OffsetRect(&r, SmallInt(position.h - r.left), SmallInt(position.v - r.top));
    if (rec.kind >= kTemplateBox && rec.kind <= kTemplateLine) {
        // A shape's bottom and right edges are stored as text in its record, so they must be
        // rewritten for the new place.
        rec.label = PStr<20>(std::to_string(r.bottom));
        rec.valueText = PStr<50>(std::to_string(r.right));
    }
    layouteditor::AppendField(node, true);
    // AppendField adds a rectangle to the second list along with the field. For a shape it is
    // replaced by the moved one, so that it agrees with the edges just stored.
    if (rec.kind >= kTemplateBox && rec.kind <= kTemplateLine) layouteditor::RectAt(layouteditor::FieldCount())->rectangle = r;
    SGLOBALVARIABLES_FIELDSELECTED = SmallInt(layouteditor::FieldCount());
    SUTILITIES_SMAKEDIRTY();
    Redraw();
}

// True moves the selected field to the head of the list, false to its tail. The lists are drawn
// from the head, so a field at the tail is drawn over the others. FIELDSELECTED follows the field
// to its new position.
void MoveToFront(bool front) {
    const int index = SGLOBALVARIABLES_FIELDSELECTED;
    TemplateHndl field = layouteditor::FieldAt(index);
    SURectManagePtr rect = layouteditor::RectAt(index);
    if (!field || !rect) return;
    // Already at the head, so there is nothing to move or redraw.
    if (front && index == 1) return;
    // Unlink from both lists.
    if (index == 1) {
        // The first node has no predecessor, so the list heads themselves move on. Otherwise the
        // node before it is linked past it, in both lists alike.
        SGLOBALVARIABLES_SFIRSTLOCATION = (**field).next;
        SGLOBALVARIABLES_SFIRSTRECT = rect->next;
    } else {
        (**layouteditor::FieldAt(index - 1)).next = (**field).next;
        layouteditor::RectAt(index - 1)->next = rect->next;
    }
    if (front) {
        (**field).next = SGLOBALVARIABLES_SFIRSTLOCATION;
        // The rectangle takes the same place as its field. If only one list changed, each field
        // after that would be drawn in another's rectangle.
        rect->next = SGLOBALVARIABLES_SFIRSTRECT;
        SGLOBALVARIABLES_SFIRSTLOCATION = field;
        SGLOBALVARIABLES_SFIRSTRECT = rect;
        SGLOBALVARIABLES_FIELDSELECTED = 1;
    } else {
        // AppendField makes a new rectangle node, so the old one is deleted and its coordinates
        // carried over. Keeping the old node as well would leave it unowned.
        const Rect kept = rect->rectangle;
        delete rect;
        layouteditor::AppendField(field, true);
        layouteditor::RectAt(layouteditor::FieldCount())->rectangle = kept;
        SGLOBALVARIABLES_FIELDSELECTED = SmallInt(layouteditor::FieldCount());
    }
    Redraw();
}

// Reaches only the band being edited and leaves flags in other bands as they are. FIELDSELECTED
// ends at the last field found, or stays unchanged if the band is empty.
void SelectAll() {
    const SmallInt band = layouteditor::CurrentBand();
    int index = 1;
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next, ++index) {
        if ((**f).rec.band != band) continue;
        rect->selected = true;
        SGLOBALVARIABLES_FIELDSELECTED = SmallInt(index);
    }
    Redraw();
}

// The menus removed from the bar while the editor runs.
void RemoveProgramMenus() {
    // Takes the menus out of the bar without disposing of them; SETUPLOOPS_SETUPLOOP puts them
    // back from the bar it saved.
    for (SmallInt id = kFirstProgramMenu; id <= kLastProgramMenu; ++id) DeleteMenu(id);
    DeleteMenu(kHelpMenu);
    // The linked menu is numbered on from the last program menu: a link of 3 removes menu 15012.
    // Zero means there is none.
    if (GLOBALVARIABLES_MENULINKTO > 0) DeleteMenu(SmallInt(kLastProgramMenu + GLOBALVARIABLES_MENULINKTO));
    DeleteMenu(kInternetMenu);
    DeleteMenu(kPurchasesMenu);
}

// Add Picture only with a picture on the clipboard; Background Picture
// also while there is a background to remove.
void EnablePictureItems() {
    MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields;
    if (!fields) return;
    ScrapRef scrap = nullptr;
    Size size = 0;
    // The tests stop at the first failure, so the size is read only from a scrap that has a
    // picture. One under 10 bytes counts as none, the same limit as in SETUPLOOPS_HANDLEBG.
    const bool picture =
        GetCurrentScrap(&scrap) == noErr && GetScrapFlavorSize(scrap, FourCC("PICT"), &size) == noErr && size >= 10;
    picture ? EnableMenuItem(fields, 4) : DisableMenuItem(fields, 4);
    picture || SGLOBALVARIABLES_SUBACKGROUNDPICT ? EnableMenuItem(fields, 9) : DisableMenuItem(fields, 9);
}

}  // namespace

void SETUPLOOPS_MAKEMETHEFRONTPROCESS() {
    CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
}

// Lists the form layouts of one folder in the check form menu. The names go through the file
// sorter, which then fills the menu; the name in the defaults is passed along for the match.
// SETUPLOOPS_SETUPLOOP empties the menu before it calls this.
void SETUPLOOPS_BUILDFILELIST(LongInt dirID) {
    MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
    if (!menu) return;
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1;; ++index) {
        CatInfo info{};
        // Entries are asked for by index from 1, and the first error ends the scan. That is how
        // the end of the folder shows itself.
        if (GetCatInfo(0, dirID, index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == kFormLayoutType) FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    const Str255 current = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCheckForm]) : Str255();
    FILESORTUTILS_POPULATEFILEMENUWITHMATCH(menu, current);
    FILESORTUTILS_CLEANUPFILESORT();
}

// Runs before every event, so the menus follow the state without each command having to update
// them. The Edit menu has three cases: no window, a window that is not the editor's current one,
// and the current page window, where undo, selection and clipboard decide.
void SETUPLOOPS_CHECKSETUPMENUS() {
    EnablePictureItems();

    const EditorMenus& m = SGLOBALVARIABLES_STHEMENU;
    if (!m.edit) return;
    WindowPtr front = FrontNonFloatingWindow();
    if (!front) {
        for (SmallInt item : {1, 3, 4, 5, 6, 16}) DisableMenuItem(m.edit, item);
        return;
    }
    // Another window in front gets the plain editing commands, whatever the layout's selection is.
    if (front != SUTILITIES_GETCURWINDOW()) {
        for (SmallInt item : {1, 3, 4, 5, 6}) EnableMenuItem(m.edit, item);
        return;
    }
    const SmallInt undo = SGLOBALVARIABLES_UNDOWHAT;
    if (undo == kUndoNothing) {
        DisableMenuItem(m.edit, 1);
        SetMenuItemText(m.edit, 1, Str255("Undo"));
    } else {
        EnableMenuItem(m.edit, 1);
        // A negative code means that the change was undone and can be redone. With -3 the item
        // reads "Redo move", with 3 "Undo move". A code above 7 has no word and leaves the verb
        // alone.
        const int kind = undo < 0 ? -undo : undo;
        SetMenuItemText(m.edit, 1, Str255(std::string(undo < 0 ? "Redo " : "Undo ") + (kind <= 7 ? kUndoWords[kind] : "")));
    }
    if (SGLOBALVARIABLES_FIELDSELECTED > 0) {
        const int count = SelectedCount();
        // With several fields selected, cut, copy and the two order commands are off, because they
        // handle one field. Clear, duplicate and align stay on.
        if (count > 1) {
            DisableMenuItem(m.edit, 3);
            DisableMenuItem(m.edit, 4);
            EnableMenuItem(m.edit, 6);
            EnableMenuItem(m.edit, 9);
            DisableMenuItem(m.edit, 11);
            DisableMenuItem(m.edit, 12);
            EnableMenuItem(m.edit, 16);
        } else {
            // Brings the position back in step with the flags. If it said 5 but only field 2 is
            // selected it becomes 2; with nothing selected it becomes 0, and the next pass turns
            // these items off.
            SGLOBALVARIABLES_FIELDSELECTED = SmallInt(FirstSelected());
            for (SmallInt item : {3, 4, 6, 9}) EnableMenuItem(m.edit, item);
            DisableMenuItem(m.edit, 16);
            // Changing the order needs exactly one selected field and another one to pass.
            const bool order = count == 1 && layouteditor::FieldCount() >= 2;
            for (SmallInt item : {11, 12}) order ? EnableMenuItem(m.edit, item) : DisableMenuItem(m.edit, item);
        }
    } else {
        for (SmallInt item : {3, 4, 6, 9, 11, 12, 16}) DisableMenuItem(m.edit, item);
    }
    SGLOBALVARIABLES_CLIP1 ? EnableMenuItem(m.edit, 5) : DisableMenuItem(m.edit, 5);
}

void SETUPLOOPS_CHECKCURSOR() {
    // In selecting mode the cursor is left alone, so that other code can shape it.
    if (SGLOBALVARIABLES_CURMODE == ToolMode::Selecting) return;
    const CurWindowPointer at;
    WindowPtr window = at.window;
    if (!window) return;
    const Point mouse = at.mouse;
    Rect area{};
    GetWindowPortBounds(window, &area);
    if (window != SGLOBALVARIABLES_SETUPWINDOW) area.bottom = SmallInt(area.bottom - 16);  // the band's scroll bar
    // The line width picks the cursor slot, and cursors are loaded only for 1 to 3. A width of 0
    // uses slot 1 and a width of 8 uses slot 3.
    const int width = std::clamp<int>(SGLOBALVARIABLES_CURLINEWIDTH, 1, 3);
    CursHandle cross = SGLOBALVARIABLES_THECROSS[width];
    Cursor arrow{};
    // Both the handle and the pointer in it are tested, since a cursor that failed to load or was
    // purged cannot be read. The arrow then serves instead.
    if (PtInRect(mouse, &area) && cross && *cross)
        SetCursor(*cross);
    else
        SetCursor(GetQDGlobalsArrow(&arrow));
}

void SETUPLOOPS_HANDLESUAPPLE(SmallInt item) {
    switch (item) {
        case 1: UTILITIES_DOABOUT(false); break;
        case 2: UTILITIES_DOABOUT(true); break;
        case 3: UTILITIES_DOHELPFAX(); break;
        default: break;
    }
}

void SETUPLOOPS_HANDLESUFILE(SmallInt item, WindowPtr) {
    switch (item) {
        case 1:
            // The new layout comes only after the old one has agreed to close; a refusal keeps the
            // current one open. Item 2 works the same way.
            if (SDISKUTILS_CLOSEIT(Str255("closing"))) SDISKUTILS_NEWFILE();
            break;
        case 2:
            if (SDISKUTILS_CLOSEIT(Str255("closing"))) SDISKUTILS_OPENFILE(Str255(), 0);
            break;
        case 4: SDISKUTILS_CLOSEIT(Str255("closing")); break;
        case 5: SDISKUTILS_SAVEIT(false); break;
        case 6: SDISKUTILS_SAVEIT(true); break;
        case 8: SDISKUTILS_REVERTFILE(); break;
        case 10: SUTILITIES_SETPAGESIZE(); break;
        case 12:
            // The layout's page height goes into the print record before page setup runs. If page
            // setup returns false, the paper height and the layout stay unchanged, though the
            // record has already been written.
            SETUPLOOPS_SETPRECRESOURCE();
            if (!CARBONSUPPORT_HANDLEPAGESETUP()) break;
            // Worked out as in SETUP_SINITIALIZE, because views and the printed sample place the
            // footer from this height.
            SGLOBALVARIABLES_CPAPERHEIGHT =
                SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - CARBONSUPPORT_RETURNPRINTERPAGERECTTOP());
            if (SGLOBALVARIABLES_SETUPWINDOW) SUTILITIES_SMAKEDIRTY();
            break;
        case 13: SUTILITIES_PRINTSAMPLE(); break;
        // Only raises the flag. The main loop then runs SETUP_SETUPDIES, which may still refuse
        // and lower it again.
        case 15: GLOBALVARIABLES_DONEFLAG = true; break;
        default: break;
    }
}

// Works in two passes. The first adds up how many fields and picture bytes the copies need, and
// the second makes them, so a lack of room is found before anything changes.
void SETUPLOOPS_HANDLEDUPLICATE() {
    // Taken before copies are appended. With a live count the loop would also walk over the new
    // fields.
    const int count = layouteditor::FieldCount();
    std::size_t pictures = 0;
    int copies = 0;
    SURectManagePtr each = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && each; f = (**f).next, each = each->next) {
        if (!each->selected) continue;
        ++copies;
        // Each picture counts as its own size plus 4 bytes.
        if (PicHandle p = (**f).picture) pictures += 4 + std::size_t(GetHandleSize(reinterpret_cast<Handle>(p)));
    }
    if (!layouteditor::RoomForFields(copies)) return;
    if (pictures && !layouteditor::PicturesFit(pictures)) return;
    int firstCopy = 0;
    // Goes by position and not by link, because the lists grow at the end while it runs.
    for (int index = 1; index <= count; ++index) {
        TemplateHndl field = layouteditor::FieldAt(index);
        SURectManagePtr rect = layouteditor::RectAt(index);
        if (!field || !rect || !rect->selected) continue;
        // The copy owns its own formula and picture.
        TemplateHndl copy = layouteditor::CopyFieldNode(field);
        // Copies made before the failure stay in the layout and are still selected and marked
        // below.
        if (!copy) break;
        TemplateRec& rec = (**copy).rec;
        // The record and the rectangle shift by the same 30 pixels, so the copy does not hide the
        // original: a top of 100 becomes 130.
        rec.top = SmallInt(rec.top + 30);
        rec.left = SmallInt(rec.left + 30);
        Rect r = rect->rectangle;
        OffsetRect(&r, 30, 30);
        if (rec.kind >= kTemplateBox && rec.kind <= kTemplateLine) {
            rec.label = PStr<20>(std::to_string(r.bottom));
            rec.valueText = PStr<50>(std::to_string(r.right));
        }
        // The original gives up its selection, so the next command does not act on it together
        // with the copy.
        rect->selected = false;
        layouteditor::AppendField(copy, true);
        layouteditor::RectAt(layouteditor::FieldCount())->rectangle = r;
        // Remembers the first copy's position. With 5 fields, two of them selected, the copies
        // become 6 and 7 and FIELDSELECTED becomes 6.
        if (!firstCopy) firstCopy = layouteditor::FieldCount();
    }
    if (firstCopy) SGLOBALVARIABLES_FIELDSELECTED = SmallInt(firstCopy);
    SUTILITIES_SMAKEDIRTY();
}

// Most of these commands drop the undo record first, since it describes the fields as they were
// before. Item 1 instead swaps the record with the present state, which is what makes redo
// possible.
void SETUPLOOPS_HANDLESUEDIT(SmallInt item, WindowPtr window) {
    switch (item) {
        case 1:
            layouteditor::SwapUndo();
            Redraw();
            break;
        case 3:
            layouteditor::DiscardUndo();
            CopySelected();
            // The clipboard took one field, so the selection is narrowed to that field before the
            // clear. Otherwise the clear would also remove fields of which no copy was kept.
            for (SURectManagePtr r = SGLOBALVARIABLES_SFIRSTRECT; r; r = r->next) r->selected = false;
            if (SURectManagePtr r = layouteditor::RectAt(SGLOBALVARIABLES_FIELDSELECTED > 0 ? SGLOBALVARIABLES_FIELDSELECTED : 0))
                r->selected = true;
            SUTILITIES_SDOHFCLEAR();
            Redraw();
            break;
        case 4:
            layouteditor::DiscardUndo();
            CopySelected();
            break;
        case 5:
            layouteditor::DiscardUndo();
            Paste();
            break;
        case 6: SUCONTENT_SDOCLEAR(window); break;
        case 7:
            layouteditor::DiscardUndo();
            SelectAll();
            break;
        case 9:
            layouteditor::DiscardUndo();
            SETUPLOOPS_HANDLEDUPLICATE();
            Redraw();
            break;
        case 11: MoveToFront(true); break;
        case 12: MoveToFront(false); break;
        case 16: SUCONTENT_ALIGN(); break;
        default: break;
    }
}

// Items 1, 3 and 4 flip a flag, and the marks are then set from the flags. The tools palette does
// not change the page, so item 6 returns before the marks and the redraw.
void SETUPLOOPS_HANDLESUDOPTIONS(SmallInt item, WindowPtr window) {
    MenuRef options = SGLOBALVARIABLES_STHEMENU.options;
    switch (item) {
        case 1: SGLOBALVARIABLES_SNAPTOGRID = !SGLOBALVARIABLES_SNAPTOGRID; break;
        case 2: SUTILITIES_GETGRIDSIZE(); break;
        case 3: SGLOBALVARIABLES_SHOWGRID = !SGLOBALVARIABLES_SHOWGRID; break;
        case 4:
            SGLOBALVARIABLES_SHOWRULES = !SGLOBALVARIABLES_SHOWRULES;
            // Rulers take part of the window, so the scroll bars' values are set again before the
            // redraw.
            SUTILITIES_SETCONTROLVALUES();
            break;
        case 6: SETUP_SHOWTOOLS(!SGLOBALVARIABLES_TOOLSVISIBLE); return;
        default: return;
    }
    if (options) {
        CheckMenuItem(options, 1, SGLOBALVARIABLES_SNAPTOGRID);
        CheckMenuItem(options, 3, SGLOBALVARIABLES_SHOWGRID);
        CheckMenuItem(options, 4, SGLOBALVARIABLES_SHOWRULES);
    }
    if (window) Redraw();
}

namespace {

// Sizes of menu items 1 to 5, in menu order; item 6 asks for another size.
constexpr SmallInt kSizes[] = {9, 10, 12, 14, 18};

// The fields whose text a font, size or style change reaches.
bool TakesTextChanges(SmallInt kind) { return kind < 235 && !(kind >= 200 && kind <= 204); }

// Applies one change to each selected text field. It takes a plain function pointer, so a lambda
// passed here cannot capture anything; the chosen values travel in the gChosen variables instead.
void RemeasureSelected(void (*change)(TemplateRec&)) {
    SURectManagePtr rect = SGLOBALVARIABLES_SFIRSTRECT;
    for (TemplateHndl f = SGLOBALVARIABLES_SFIRSTLOCATION; f && rect; f = (**f).next, rect = rect->next) {
        // A skipped field still advances both lists, which keeps the rectangles matched to their
        // fields.
        if (!rect->selected || !TakesTextChanges((**f).rec.kind)) continue;
        change((**f).rec);
        // The text's extent depends on its font, size and style, so the rectangle is measured
        // again after the change.
        rect->rectangle = layouteditor::MeasureField(**f);
    }
}

bool Checked(MenuRef menu, SmallInt item) {
    SmallInt mark = 0;
    GetItemMark(menu, item, &mark);
    return mark != 0;
}

// Carry the user's choice into the lambdas given to RemeasureSelected. They must be set before
// that call.
Str255 gChosenFont;
SmallInt gChosenSize = 0;
uint8_t gChosenStyle = 0;

}  // namespace

void SETUPLOOPS_HANDLESUFONTMENU(SmallInt item, WindowPtr) {
    MenuRef menu = SGLOBALVARIABLES_STHEMENU.font;
    if (!menu || item < 1 || item > CountMenuItems(menu)) return;
    GetMenuItemText(menu, item, gChosenFont);
    // Recorded before the change, so undo gets the old font back. An item outside the menu has
    // returned by now and leaves the earlier record alone.
    layouteditor::RecordUndo(kUndoFont);
    // With no field selected the choice becomes the editor's own font setting, and no existing
    // field changes.
    if (SGLOBALVARIABLES_FIELDSELECTED < 1) {
        SGLOBALVARIABLES_SFONTNAME = Str31(gChosenFont);
    } else {
        RemeasureSelected([](TemplateRec& rec) { rec.fontName = PStr<20>::fromBytes(gChosenFont.bytes()); });
    }
    // Exactly one font carries the mark, so each of the others is unmarked in the same pass.
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) CheckMenuItem(menu, i, i == item);
    SUTILITIES_SMAKEDIRTY();
    Redraw();
}

// One menu holds two groups: items 1 to 6 set the size, and items 8 to 13 the style. Other items
// are ignored. As with the font, the choice goes to the selected fields, or to the editor's own
// setting when none is selected.
void SETUPLOOPS_HANDLESUSIZEMENU(SmallInt item, WindowPtr) {
    MenuRef menu = SGLOBALVARIABLES_STHEMENU.size;
    if (item == 6) {
        TemplateHndl field = layouteditor::FieldAt(SGLOBALVARIABLES_FIELDSELECTED);
        // The size offered first in the dialog: the editor's own when nothing is selected,
        // otherwise that of the selected field, or 12 if that position holds no field.
        const SmallInt current = SGLOBALVARIABLES_FIELDSELECTED == 0 ? SGLOBALVARIABLES_SFONTSIZE
                                 : field                             ? (**field).rec.fontSize
                                                                     : SmallInt(12);
        const SmallInt chosen = SUTILITIES_GETOTHERFONTSIZE(current);
        // A negative answer means no size was chosen. It leaves before the undo record is replaced
        // or the layout marked as changed.
        if (chosen < 0) return;
        gChosenSize = chosen;
    }
    const bool size = item >= 1 && item <= 6;
    const bool style = item >= 8 && item <= 13;
    if (!menu || (!size && !style)) return;
    if (size && item <= 5) gChosenSize = kSizes[item - 1];
    if (style) {
        if (item == 8) {
            // Plain removes the other style marks; each of those items flips just its own mark.
            for (SmallInt i = 9; i <= 13; ++i) CheckMenuItem(menu, i, false);
        } else {
            CheckMenuItem(menu, item, !Checked(menu, item));
        }
        gChosenStyle = 0;
        // The style byte is rebuilt from the menu marks, item 9 giving bit 0 and item 13 bit 4.
        // With items 9 and 11 marked it is 1 + 4 = 5.
        for (SmallInt i = 9; i <= 13; ++i)
            if (Checked(menu, i)) gChosenStyle = uint8_t(gChosenStyle | (1 << (i - 9)));
        // Plain is marked exactly when no other style is, also after the last one was switched off
        // by hand.
        CheckMenuItem(menu, 8, gChosenStyle == 0);
    }
    layouteditor::RecordUndo(kUndoSizeStyle);
    if (SGLOBALVARIABLES_FIELDSELECTED != 0) {
        if (size) RemeasureSelected([](TemplateRec& rec) { rec.fontSize = gChosenSize; });
        // The whole style is replaced, not one bit of it: after this, each selected text field has
        // the combination that the menu shows.
        if (style) RemeasureSelected([](TemplateRec& rec) { rec.fontStyle = int8_t(gChosenStyle); });
    } else {
        if (size) SGLOBALVARIABLES_SFONTSIZE = gChosenSize;
        if (style) SGLOBALVARIABLES_SFONTSTYLE = gChosenStyle;
    }
    SUTILITIES_SMAKEDIRTY();
    Redraw();
}

void SETUPLOOPS_TOGGLEBAND(bool isHeader) {
    layouteditor::DiscardUndo();  // the record would restore fields under a band that changed
    // A reference, so flipping it changes the header's or footer's global flag directly.
    bool& shown = isHeader ? SGLOBALVARIABLES_SHOWHEAD : SGLOBALVARIABLES_SHOWFOOT;
    shown = !shown;
    if (MenuRef menu = isHeader ? SGLOBALVARIABLES_STHEMENU.header : SGLOBALVARIABLES_STHEMENU.footer)
        CheckMenuItem(menu, 3, shown);
    // The page grows or shrinks by one band of 72 pixels, so a range of 200 becomes 272 when the
    // band appears. A range of 0 is left alone.
    if (ControlHandle v = SGLOBALVARIABLES_VSCROLL; v && GetControlMaximum(v) > 0)
        SetControlMaximum(v, SmallInt(GetControlMaximum(v) + (shown ? 72 : -72)));
    // The page flags hold the same state as the two globals, so both must change together.
    const LongInt bit = isHeader ? 0x100000 : 0x200000;
    SGLOBALVARIABLES_SPAGEFLAG = shown ? (SGLOBALVARIABLES_SPAGEFLAG | bit) : (SGLOBALVARIABLES_SPAGEFLAG & ~bit);
    Redraw();
}

namespace {

void HandleBandMenu(bool header, SmallInt item) {
    switch (item) {
        case 1: SDISKUTILS_OPENHFWIND(header); break;
        // The header is known to SDISKUTILS_ELIMHF as 10 and the footer as 11.
        case 2: SDISKUTILS_ELIMHF(header ? 10 : 11); break;
        case 3: SETUPLOOPS_TOGGLEBAND(header); break;
        default: break;
    }
}

}  // namespace

void SETUPLOOPS_HANDLESUHEADERMENU(SmallInt item, WindowPtr) { HandleBandMenu(true, item); }
void SETUPLOOPS_HANDLESUFOOTERMENU(SmallInt item, WindowPtr) { HandleBandMenu(false, item); }

void SETUPLOOPS_SETPRECRESOURCE() {
    // The print record lives with the program's defaults; one that is not
    // there yet is made, and a defaults file that cannot be opened keeps none.
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Layout page setup: the print record of \"Pay Defaults\" cannot be opened"));
        return;
    }
    // Starts as zeros, so a missing or short record is filled up with them. Of a longer one the
    // first 28 bytes are taken.
    uint8_t record[kPrintRecordSize] = {};
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kPrintRecordType, kPrintRecordID, Str255(kPrintRecordTypeName))) {
        std::memcpy(record, *h, std::size_t(std::min<Size>(GetHandleSize(h), kPrintRecordSize)));
        // The contents have been copied out by now, so the resource is no longer needed.
        ReleaseResource(h);
    }
    // Inches become 1/120 inch: a height of 11 gives 1320. The clamp holds the result within a
    // SmallInt and turns a negative height into 0.
    const SmallInt height = SmallInt(std::clamp(std::trunc(120.0 * SGLOBALVARIABLES_SPAGEHT), 0.0, 32767.0));
    // Only the two bytes of the height change; the rest is written back as it was read. A byte
    // copy is used because the array need not be aligned for a SmallInt.
    std::memcpy(record + kPrintRecordPaperHeight, &height, sizeof height);
    // A failed write is reported to the console and nothing more; the caller goes on to page setup
    // regardless.
    if (const OSErr err = newprefs::PutResource(kPrintRecordType, kPrintRecordID, "", record, kPrintRecordSize,
                                                kPrintRecordTypeName);
        err != noErr)
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Layout page setup: the print record was not written (error " +
                                             std::to_string(err) + ")"));
}

// One command for both directions: with a background picture it offers to remove it, without one
// it takes the picture from the clipboard. The ways out before the end leave the layout unmarked
// and not redrawn.
void SETUPLOOPS_HANDLEBG() {
    if (SGLOBALVARIABLES_SUBACKGROUNDPICT) {
        if (!utilities::AskQuestion(Str255("Do you want to remove the background picture?"))) return;
        DisposeHandle(SGLOBALVARIABLES_SUBACKGROUNDPICT);
        SGLOBALVARIABLES_SUBACKGROUNDPICT = nullptr;
    } else {
        ScrapRef scrap = nullptr;
        Size size = 0;
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, FourCC("PICT"), &size) != noErr || size < 10)
            return;
        // Asked before memory is taken, so a picture that does not fit needs no clean-up.
        if (!layouteditor::PicturesFit(std::size_t(size))) return;
        Handle picture = NewHandle(size);
        if (!picture) return;
        if (GetScrapFlavorData(scrap, FourCC("PICT"), &size, *picture) != noErr) {
            // A failed read would leave the handle without an owner, so it is freed here. The
            // global is set only once the data has arrived.
            DisposeHandle(picture);
            return;
        }
        SGLOBALVARIABLES_SUBACKGROUNDPICT = picture;
        Rect frame{};
        QDGetPictureBounds(reinterpret_cast<PicHandle>(picture), &frame);
        // The picture keeps its size and is placed at top 8, left 6, wherever its own frame began.
        // A frame from (10, 20) to (110, 220) becomes (8, 6) to (108, 206).
        SGLOBALVARIABLES_SUBACKGROUNDRECT =
            Rect{8, 6, SmallInt(8 + frame.bottom - frame.top), SmallInt(6 + frame.right - frame.left)};
    }
    SUTILITIES_SMAKEDIRTY();
    Redraw();
}

void SETUPLOOPS_DOSUCOMMAND(long menuAndItem, const EventRecord&) {
    // The menu ID is in the high 16 bits and the item number in the low 16. When nothing was
    // chosen both are 0, and no case matches.
    const SmallInt menu = SmallInt(menuAndItem >> 16);
    const SmallInt item = SmallInt(menuAndItem & 0xFFFF);
    // Taken before the command runs, so the handlers receive the window that was current when the
    // choice was made.
    WindowPtr window = SUTILITIES_GETCURWINDOW();
    // The chosen menu's title is plain again before the command runs (the
    // dialogs some commands open).
    HiliteMenu(0);
    switch (menu) {
        case kAppleMenu: SETUPLOOPS_HANDLESUAPPLE(item); break;
        case kEditorOptionsMenu: SETUPLOOPS_HANDLESUDOPTIONS(item, window); break;
        case kEditorFileMenu: SETUPLOOPS_HANDLESUFILE(item, window); break;
        case kEditorEditMenu: SETUPLOOPS_HANDLESUEDIT(item, window); break;
        case kEditorFieldsMenu:
            if (item == 1) SDISKUTILS_ADDNORMAL(false);
            if (item == 2) SDISKUTILS_ADDSPECIAL(false);
            if (item == 3) SUTILITIES_ADDTEXT();
            if (item == 4) SUTILITIES_ADDPICTURE();
            if (item == 9) SETUPLOOPS_HANDLEBG();
            break;
        case kEditorFontMenu: SETUPLOOPS_HANDLESUFONTMENU(item, window); break;
        // The item number is the view number; SUTILITIES_VIEW ignores values outside 1 to 3.
        case kEditorViewMenu: SUTILITIES_VIEW(uint8_t(item)); break;
        case kEditorSizeMenu: SETUPLOOPS_HANDLESUSIZEMENU(item, window); break;
        case kEditorHeaderMenu: SETUPLOOPS_HANDLESUHEADERMENU(item, window); break;
        case kEditorFooterMenu: SETUPLOOPS_HANDLESUFOOTERMENU(item, window); break;
        default: break;
    }
    HiliteMenu(0);
}

namespace {

// After the page window changed its size: its scroll bars, ranges and drawing.
void RedrawResized(WindowPtr window) {
    // The scroll bars are placed first, then their values set for the new size.
    SUTILITIES_SETCONTROLS(window);
    SUTILITIES_SETCONTROLVALUES();
    SetPortWindowPort(window);
    Rect port{};
    GetWindowPortBounds(window, &port);
    // The clipping region still has the old size. Without this, a window that grew would show
    // nothing in its new part.
    ClipRect(&port);
    SUTILITIES_UPDATESETUPWINDOW();
    DrawGrowIcon(window);
    // A visible palette is brought back in front of the page window.
    if (WindowPtr palette = SETUP_TOOLSWINDOW(); palette && SGLOBALVARIABLES_TOOLSVISIBLE) BringToFront(palette);
}

}  // namespace

void SETUPLOOPS_CHECKFDEVENTS() {
    EventRecord event{};
    // Handles at most one event. With none waiting it returns at once, so the menus and the cursor
    // are checked again.
    if (!WaitNextEvent(everyEvent, &event, 0, GLOBALVARIABLES_WNERGN)) return;
    switch (event.what) {
        case osEvt:
            if (event.message & 1) SETUPLOOPS_MAKEMETHEFRONTPROCESS();
            break;
        case mouseDown: {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            switch (part) {
                case inMenuBar: SETUPLOOPS_DOSUCOMMAND(MenuSelect(event.where), event); break;
                case inContent: {
                    // Tested before the page window. The palette is not the current window, so its
                    // clicks would otherwise only select it.
                    if (window && window == SETUP_TOOLSWINDOW()) {
                        SETUP_HANDLETOOLS(event);
                        break;
                    }
                    WindowPtr current = SUTILITIES_GETCURWINDOW();
                    // A click in another window brings it forward and does nothing else; only a
                    // later click acts on its contents.
                    if (!current || window != current) {
                        if (window) SelectWindow(window);
                        break;
                    }
                    // GlobalToLocal works with the current port, so the port must be that of the
                    // clicked window.
                    SetPortWindowPort(current);
                    Point local = event.where;
                    GlobalToLocal(&local);
                    ControlHandle control = nullptr;
                    const ControlPartCode controlPart = FindControl(local, current, &control);
                    if (control && controlPart) {
                        const bool vertical = control == SGLOBALVARIABLES_VSCROLL;
                        if (controlPart == kPartThumb) {
                            // The thumb is tracked without an action procedure, and the scrolling
                            // is done once, from where it was let go. The arrows and page areas
                            // scroll while the button is down.
                            TrackControl(control, local, nullptr);
                            vertical ? SETUP_FDSCROLLTEXT(control, kPartThumb) : SETUP_FDSCROLLTEXT2(control, kPartThumb);
                        } else {
                            TrackControl(control, local, vertical ? SETUP_FDSCROLLTEXT : SETUP_FDSCROLLTEXT2);
                        }
                    } else if (SGLOBALVARIABLES_CURMODE == ToolMode::Selecting) {
                        // A click outside the controls selects or moves fields in selecting mode;
                        // with a drawing tool it starts a shape.
                        SUCONTENT_CHECKCONTENT(event.where, event);
                    } else {
                        SUCONTENT_DODRAWING(event, nullptr, nullptr);
                    }
                    break;
                }
                case inDrag:
                    if (window) DragWindow(window, event.where, &GLOBALVARIABLES_DRAGRECT);
                    break;
                case inGoAway:
                    if (window && TrackGoAway(window, event.where)) {
                        Str255 reason;
                        GetIndString(reason, kEditorStrings, 30);
                        // Header and footer have windows of their own and close alone. Closing the
                        // page window closes the layout but leaves the editor running, since the
                        // done flag is not touched.
                        if (window == SGLOBALVARIABLES_HEADERWINDOW)
                            SDISKUTILS_CLOSEHFWIND(true);
                        else if (window == SGLOBALVARIABLES_FOOTERWINDOW)
                            SDISKUTILS_CLOSEHFWIND(false);
                        else if (window == SGLOBALVARIABLES_SETUPWINDOW)
                            SDISKUTILS_CLOSEIT(reason);
                    }
                    break;
                case inGrow:
                    if (window && window == SUTILITIES_GETCURWINDOW()) {
                        Rect screen{};
                        GetRegionBounds(GetGrayRgn(), &screen);
                        // GrowWindow reads this rectangle as limits, not as a place: top and left
                        // are the smallest height and width, bottom and right the largest.
                        const Rect limits{kSmallestWindow, kSmallestWindow, screen.bottom, screen.right};
                        const long size = GrowWindow(window, event.where, &limits);
                        // Zero means the size did not change. Otherwise the height is in the high
                        // half and the width in the low half, while SizeWindow wants the width
                        // first: 300 * 65536 + 400 makes a window 400 wide and 300 high.
                        if (size != 0) {
                            // Cleared at the old size, so the old scroll bars and grow icon do not
                            // stay behind inside a larger window.
                            SUTILITIES_ERASEWINDOW(window);
                            SizeWindow(window, SmallInt(size & 0xFFFF), SmallInt(size >> 16), true);
                            RedrawResized(window);
                        }
                    }
                    break;
                case inZoomIn:
                case inZoomOut:
                    if (window && window == SUTILITIES_GETCURWINDOW() && TrackBox(window, event.where, part)) {
                        // ZoomWindow expects the window's port to be current, and the old contents
                        // are erased before the size changes.
                        SetPortWindowPort(window);
                        Rect port{};
                        GetWindowPortBounds(window, &port);
                        EraseRect(&port);
                        ZoomWindow(window, part, false);
                        RedrawResized(window);
                    }
                    break;
                default: break;
            }
            break;
        }
        case keyDown:
        case autoKey: {
            const uint8_t ch = uint8_t(event.message & charCodeMask);
            const bool command = (event.modifiers & cmdKey) != 0;
            // The arrows come first: with Command held they nudge by a larger step.
            if (ch == 8 && SGLOBALVARIABLES_FIELDSELECTED != 0) {
                // Character 8 is the backspace key. Without a selection it falls through to the
                // Command tests below.
                SUCONTENT_SDOCLEAR(FrontNonFloatingWindow());
            } else if (ch >= 28 && ch <= 31 && SGLOBALVARIABLES_FIELDSELECTED > 0) {
                SETUP_NUDGE(ch, command);
            } else if (command && (ch == 'Q' || ch == 'q')) {
                // Command-Q is passed on directly as File item 15, so it works without a key
                // equivalent in the editor's menus.
                SETUPLOOPS_HANDLESUFILE(15, FrontNonFloatingWindow());
            } else if (command) {
                // MenuKey gives 0 for a character without a menu equivalent, and the command is
                // then ignored.
                SETUPLOOPS_DOSUCOMMAND(MenuKey(ch), event);
            }
            break;
        }
        case updateEvt: {
            WindowPtr window = reinterpret_cast<WindowPtr>(event.message);
            // Each update goes to the routine that draws that window. Windows that are neither the
            // palette nor the current page go to the program's own update routine.
            if (window && window == SETUP_TOOLSWINDOW())
                SETUP_UPDATETOOLSWINDOW();
            else if (window && window == SUTILITIES_GETCURWINDOW())
                SETUP_SDOUPDATE(event);
            else
                DotheUpdate(event);
            break;
        }
        default: break;
    }
}

void SETUPLOOPS_SETUPLOOP(bool, bool, SmallInt kind, const FSSpec& file) {
    // Saved before any menu is removed, because this copy is what brings the program's bar back at
    // the end.
    Handle keptBar = GetMenuBar();
    RemoveProgramMenus();
    WindowPtr mainWindow = static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW);
    if (mainWindow) HideWindow(mainWindow);
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    SETUP_SINITIALIZE(false, kind, file);
    do {
        SETUPLOOPS_CHECKSETUPMENUS();
        SETUPLOOPS_CHECKCURSOR();
        // The mouse position is shown on the rulers, so this needs both the rulers and an open
        // page window.
        if (SGLOBALVARIABLES_SHOWRULES && SGLOBALVARIABLES_SETUPWINDOW) SUCONTENT_DRAWMOUSE();
        SETUPLOOPS_CHECKFDEVENTS();
        // The answer replaces the flag: if the layout refuses to close, the flag is false again
        // and the loop goes on.
        if (GLOBALVARIABLES_DONEFLAG) GLOBALVARIABLES_DONEFLAG = SETUP_SETUPDIES();
    } while (!GLOBALVARIABLES_DONEFLAG);
    // Layout files may have been added or removed during the session, so the form menu is emptied
    // and read again from the folder.
    if (MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot]) {
        while (CountMenuItems(forms) > 0) DeleteMenuItem(forms, 1);
        SETUPLOOPS_BUILDFILELIST(GLOBALVARIABLES_ALTVREFS[4]);
    }
    SetCursor(GetQDGlobalsArrow(&arrow));
    if (mainWindow) ShowWindow(mainWindow);
    if (keptBar) {
        // SetMenuBar copies the list it is given, so the saved bar can be disposed of right after.
        SetMenuBar(keptBar);
        DisposeHandle(keptBar);
    }
    DrawMenuBar();
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& defaults = TheDefaults();
        // The check form in use may have been edited in this session, so it is read from its file
        // again.
        ReadTemplateFile(Str255(defaults.fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[4]);
    }
    // The flag ended only the editor. Left true, it would still be set for the code that runs
    // after this returns.
    GLOBALVARIABLES_DONEFLAG = false;
}
