// Paper time cards: the dialog, the custom set-up and the printing.
#include "timecards/V8MiscUtilsCards.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/TimeCard.h"
#include "ui/Utilities.h"

namespace {

constexpr ResType kOptionsType = FourCC("Tcps");
constexpr ResID kOptionsID = 128;
constexpr SmallInt kCardsDialog = 9570, kCustomDialog = 9571, kFormMenu = 9570, kPresets = 9570;
constexpr const char* kFormsFile = "Zeruvu Payroll Resources";
// The radio buttons of each group must keep consecutive item numbers, 8 to 10 for the form and 12
// to 14 for the ID. The click handling turns an item number straight into a flag bit.
enum : DialogItemIndex {
    kPrintItem = 1, kDoneItem = 2, kListItem = 4, kFormPopup = 6, kFirstFormRadio = 8, kFirstIdRadio = 12,
    kPeriodItem = 16, kCustomItem = 17, kBlankItem = 22,
};
enum : DialogItemIndex { kCustomV = 8, kCustom20 = 9, kCustomH = 10, kCustom16 = 11, kCustomSwitch = 12 };
// The custom set-up's numbers stay within this of zero.
constexpr LongInt kLargestOffset = 9999;

// The conversion to unsigned keeps the shift well defined when the top bit of the flags is set.
bool Bit(LongInt w, int b) { return (LongWord(w) >> b) & 1u; }

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

// The five numbers of a preset, and its name.
bool Preset(SmallInt n, TCPrintSetupRec& o, Str255& name) {
    Str255 entry;
    GetIndString(entry, kPresets, n);
    const std::string s(entry.bytes());
    // A preset must open with ten digits. Anything else, including the empty string GetIndString
    // gives past the end of the list, returns false with o and name untouched, which is how
    // callers find the end.
    if (s.size() < 10 || s.substr(0, 10).find_first_not_of("0123456789") != std::string::npos) return false;
    // Reads the k-th pair of digits. "0310107201 Large" gives vOffset 3, hOffset 10, number20 10,
    // number16 72 and a last pair of 1, so preset numbers run from 0 to 99 and cannot be negative.
    auto two = [&s](int k) { return LongInt((s[std::size_t(2 * k)] - '0') * 10 + (s[std::size_t(2 * k + 1)] - '0')); };
    o.vOffset = two(0);
    o.hOffset = two(1);
    o.number20 = two(2);
    o.number16 = two(3);
    // The last pair touches bit 0 alone; the form and ID choices in the higher bits survive a
    // change of preset.
    o.flags = two(4) != 0 ? (o.flags | 1) : (o.flags & ~LongInt(1));
    // Leading digits and spaces are stripped to reach the name, so a name cannot itself begin with
    // a digit.
    std::string rest = s.substr(1);
    while (!rest.empty() && (rest[0] == ' ' || std::isdigit(static_cast<unsigned char>(rest[0])))) rest.erase(0, 1);
    name = Str255::fromBytes(rest);
    return true;
}

// Sets all three buttons of a group, since turning one on does not by itself turn the others off
// here.
void ChooseRadio(DialogPtr d, DialogItemIndex first, DialogItemIndex chosen) {
    for (DialogItemIndex i = first; i < first + 3; ++i) utilities::SetCheckBox(d, i, i == chosen);
}

// Finds the button for a group of three flag bits. With firstBit 21 and firstItem 12, bit 22 gives
// item 13. If several bits are set the lowest wins, and if none is set the first button is
// returned.
DialogItemIndex RadioOf(LongInt flags, int firstBit, DialogItemIndex firstItem) {
    for (int k = 0; k < 3; ++k)
        if (Bit(flags, firstBit + k)) return DialogItemIndex(firstItem + k);
    return firstItem;
}

// Stores the record as raw bytes, the same image ReadTimeCardOptions copies back. A change to the
// order or size of its fields therefore changes the meaning of options already saved. If the fork
// cannot be opened nothing is written.
void WriteOptions(const TCPrintSetupRec& o) {
    newprefs::PayDefaultsFork fork;
    if (fork.ok()) newprefs::PutResource(kOptionsType, kOptionsID, "", &o, sizeof o, "TCPrintSetupHndl");
}

// An employee whose master record cannot be read counts as not hourly.
bool Hourly(const Str255& employee) {
    NewRecord rec{};
    return timecard::ReadMasterRecord(employee, rec) && Bit(rec.flags, efHourly);
}

// Field places: six 3-digit numbers x1 y1 x2 y2 x3 y3.
void Places(const Str255& text, Point places[3]) {
    const std::string s(text.bytes());
    const int defaults[6] = {100, 40, 100, 60, 100, 80};
    // Each number falls back to its own default when its three characters are missing or not all
    // digits. The text "120045" puts the first place at h 120, v 45 and leaves the other two at
    // 100, 60 and 100, 80.
    for (int k = 0; k < 6; ++k) {
        int v = defaults[k];
        if (s.size() >= std::size_t(3 * k + 3) && s.substr(std::size_t(3 * k), 3).find_first_not_of("0123456789") == std::string::npos)
            v = std::stoi(s.substr(std::size_t(3 * k), 3));
        if (k % 2 == 0) places[k / 2].h = SmallInt(v);
        else places[k / 2].v = SmallInt(v);
    }
}

}  // namespace

TCPrintSetupRec v8miscutils::ReadTimeCardOptions() {
    // Starting flags: bit 0 on, bit 10 for form 201 and bit 21 for the first ID choice. These
    // defaults stand whenever the fork, the resource or enough data is lacking.
    TCPrintSetupRec o{(1 << 0) | (1 << 10) | (1 << 21), 3, 10, 10, 72, 80};
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return o;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kOptionsType, kOptionsID, Str255("TCPrintSetupHndl"))) {
        // A resource shorter than the record is ignored as a whole, which avoids reading past its
        // end and mixing stored fields with defaults.
        if (GetHandleSize(h) >= Size(sizeof o)) BlockMoveData(*h, &o, sizeof o);
        ReleaseResource(h);
    }
    return o;
}

// Edits the options in place and returns true on OK. On Cancel, or if the dialog cannot be loaded,
// it returns false and the options are unchanged.
bool V8MISCUTILS_CUSTOMTCPRINT(TCPrintSetupRec& options) {
    DialogPtr d = GetNewDialog(kCustomDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    const struct {
        DialogItemIndex item;
        LongInt* value;
        const char* name;
    } fields[] = {{kCustomV, &options.vOffset, "vertical offset"},
                  {kCustom20, &options.number20, "first further number"},
                  {kCustomH, &options.hOffset, "horizontal offset"},
                  {kCustom16, &options.number16, "second further number"}};
    for (const auto& f : fields) utilities::SetDialogItemString(d, f.item, Str255(std::to_string(*f.value).c_str()));
    utilities::SetCheckBox(d, kCustomSwitch, Bit(options.flags, 0));
    ShowWindow(GetDialogWindow(d));
    SelectDialogItemText(d, kCustomV, 0, 32767);
    DialogItemIndex item = 0;
    // Typed numbers wait here until all four have passed, so a bad third field cannot leave the
    // first two already changed in the options.
    LongInt typed[std::size(fields)] = {};
    do {
        ModalDialog(nullptr, &item);
        if (item == kCustomSwitch) utilities::ToggleCheckBox(d, kCustomSwitch);
        // OK takes the numbers only when each is a whole number in range.
        for (std::size_t k = 0; item == 1 && k < std::size(fields); ++k)
            if (!utilities::TakeWholeNumberItem(d, fields[k].item, fields[k].name, -kLargestOffset, kLargestOffset,
                                                typed[k]))
                item = 0;
    } while (item != 1 && item != 2);
    if (item == 1) {
        // The check box is read here too, because its state is gone once the dialog is disposed
        // of.
        for (std::size_t k = 0; k < std::size(fields); ++k) *fields[k].value = typed[k];
        options.flags = utilities::CheckBoxOn(d, kCustomSwitch) ? (options.flags | 1) : (options.flags & ~LongInt(1));
    }
    DisposeDialog(d);
    return item == 1;
}

// Loads the form, asks for the print settings, then prints one page for each employee, or a single
// unfilled form. The options come by value, so nothing done here reaches the caller's copy.
void V8MISCUTILS_PRINTTHETIMECARDS(const std::vector<Str255>& employees, TCPrintSetupRec options,
                                   const Str255& period, bool blank) {
    SmallInt form = 201;
    // Bits 10, 11 and 12 stand for forms 201, 202 and 203; with none set the form stays 201.
    for (int b = 10; b <= 12; ++b)
        if (Bit(options.flags, b)) form = SmallInt(b + 191);
    // The form's picture and field places, from the forms file when it is there.
    PicHandle picture = nullptr;
    Str255 placesText;
    const SmallInt saved = CurResFile();
    const SmallInt forms = HOpenResFile(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], Str255(kFormsFile), fsRdPerm);
    if (forms != -1) {
        // Get1Resource searches the current resource file alone, so the forms file must be made
        // current first and the saved one restored afterwards.
        UseResFile(forms);
        if (Handle h = Get1Resource(FourCC("PICT"), form)) {
            // Closing the resource file would free the picture with it. Detaching makes it ours,
            // to be released with KillPicture on each way out.
            DetachResource(h);
            picture = reinterpret_cast<PicHandle>(h);
        }
        if (Handle s = Get1Resource(FourCC("STR "), form)) {
            // The resource is a Pascal string: the first byte is the length and the text follows.
            // It is copied before the handle is released.
            placesText = Str255::fromBytes(std::string_view(*s + 1, std::size_t(uint8_t(**s))));
            ReleaseResource(s);
        }
        CloseResFile(forms);
        UseResFile(saved);
    }
    Point places[3];
    Places(placesText, places);
    // The offsets go into the places once, here, so the text moves along with the form. The
    // largest place, 999, plus the largest custom offset, 9999, gives 10998, which still fits a
    // SmallInt.
    for (Point& p : places) {
        p.h = SmallInt(p.h + options.hOffset);
        p.v = SmallInt(p.v + options.vOffset);
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        if (picture) KillPicture(picture);
        return;
    }
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    auto drawForm = [&] {
        if (picture) {
            Rect frame{};
            QDGetPictureBounds(picture, &frame);
            // Moves the picture's top left corner to the offsets without changing its size. With a
            // frame.left of 20 and an hOffset of 10 it shifts by -10.
            OffsetRect(&frame, SmallInt(options.hOffset - frame.left), SmallInt(options.vOffset - frame.top));
            DrawPicture(picture, &frame);
        } else {
            // No form file: a plain card with the three places labelled.
            Rect card{SmallInt(options.vOffset), SmallInt(options.hOffset), SmallInt(options.vOffset + 306),
                      SmallInt(options.hOffset + 504)};
            FrameRect(&card);
            const char* labels[3] = {"Period:", "ID:", "Name:"};
            TextSize(9);
            for (int k = 0; k < 3; ++k) {
                // The labels start 60 to the left of the places, which already include the
                // offsets.
                MoveTo(SmallInt(places[k].h - 60), places[k].v);
                DrawString(Str255(labels[k]));
            }
        }
    };
    if (blank || employees.empty()) {
        drawForm();
    } else {
        for (std::size_t k = 0; k < employees.size(); ++k) {
            // The first card uses the page made ready above. Later ones close the page before and
            // open their own, and the last page is closed together with the document after the
            // loop.
            if (k > 0) {
                CARBONSUPPORT_PRINTINGCLOSEPAGE();
                CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            }
            drawForm();
            NewRecord rec{};
            // An unreadable employee still gets a card, with the period but an empty ID and name.
            // The reset drops anything a failed read may have left in the record.
            if (!timecard::ReadMasterRecord(employees[k], rec)) rec = NewRecord{};
            // Set after drawForm, which may have changed the text size for its labels.
            reportframe::SetReportFont(false);
            const Str255 texts[3] = {period, Bit(options.flags, 21) ? Str255(rec.ssn) : Str255(rec.idNumber),
                                     Str255(rec.name)};
            for (int f = 0; f < 3; ++f) {
                MoveTo(places[f].h, places[f].v);
                DrawString(texts[f]);
            }
        }
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    InitCursor();
    SetPort(port);
    if (picture) KillPicture(picture);
}

void V8MISCUTILS_PRINTTIMECARDS() {
    TCPrintSetupRec options = v8miscutils::ReadTimeCardOptions();
    MenuRef menu = GetMenu(kFormMenu);
    if (menu) {
        // A hierarchical insert puts the menu in the menu list without showing it in the menu bar.
        // Each way out after this must take it off again with DeleteMenu.
        InsertMenu(menu, hierMenu);
        while (CountMenuItems(menu) > 2) DeleteMenuItem(menu, CountMenuItems(menu));
        Str255 name;
        TCPrintSetupRec ignored{};
        for (SmallInt n = 1; Preset(n, ignored, name); ++n) {
            if (name.size() == 0) continue;
            // AppendMenu treats characters such as "/" and "(" as commands, so a dummy item is
            // added and then given the preset's name literally.
            AppendMenu(menu, Str255("x"));
            SetMenuItemText(menu, CountMenuItems(menu), name);
        }
    }
    DialogPtr d = GetNewDialog(kCardsDialog, nullptr, kFirstWindowOfClass);
    if (!d) {
        DeleteMenu(kFormMenu);
        return;
    }
    SetDialogDefaultItem(d, kPrintItem);
    // The employees of the main window's list, hourly ones chosen.
    std::vector<Str255> names;
    if (ListHandle main = GLOBALVARIABLES_EZEMPLIST) {
        for (SmallInt r = 0; r < LRowCount(main); ++r) {
            Str255 text;
            UTILITIES_GETSTRINGINLIST(main, Cell{r, 0}, text);
            const std::string_view s = text.bytes();
            if (!s.empty() && (s[0] == 13 || s[0] == 3 || s[0] == 9)) continue;
            if (EqualString(text, Str255("New Employee Settings"), false, false)) continue;
            names.push_back(text);
        }
    }
    ListHandle list = UTILITIES_CREATESMALLLIST(d, kListItem, SmallInt(names.size()), 0);
    if (list) {
        (*list).selFlags = 0;  // several rows may be chosen
        for (std::size_t r = 0; r < names.size(); ++r) {
            UTILITIES_SETSTRINGINLIST(list, Cell{SmallInt(r), 0}, names[r], false);
            if (Hourly(names[r])) LSetSelect(true, Cell{SmallInt(r), 0}, list);
        }
    }
    ChooseRadio(d, kFirstFormRadio, RadioOf(options.flags, 10, kFirstFormRadio));
    ChooseRadio(d, kFirstIdRadio, RadioOf(options.flags, 21, kFirstIdRadio));
    if (ControlHandle popup = ItemControl(d, kFormPopup)) {
        utilities::AttachPopupMenu(popup, menu, SmallInt(options.entry));
        Str255 title;
        if (menu) GetMenuItemText(menu, GetControlValue(popup), title);
        SetControlTitle(popup, title);
    }
    unsigned long now = 0;
    GetDateTime(&now);
    utilities::SetDialogItemString(d, kPeriodItem, utilities::ShortDateText(LongWord(now)));
    for (DialogItemIndex hidden : {19, 20, 21}) HideDialogItem(d, hidden);
    ShowWindow(GetDialogWindow(d));
    SelectDialogItemText(d, kPeriodItem, 0, 32767);
    UTILITIES_SETUPMM(d);
    const Rect listRect = platform::DialogItemRect(d, kListItem);
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        DialogItemIndex item = 0;
        if (event.what == mouseDown && list) {
            // GlobalToLocal works in the current port, so the dialog's port has to be set before
            // the click is converted and compared with the list's rectangle.
            SetPortWindowPort(GetDialogWindow(d));
            Point local = event.where;
            GlobalToLocal(&local);
            if (PtInRect(local, &listRect)) {
                LClick(local, event.modifiers, list);
                continue;
            }
        }
        if (event.what == updateEvt && EventWindow(event) == GetDialogWindow(d)) {
            // The list is drawn apart from the dialog's items, inside the same update. Without the
            // BeginUpdate and EndUpdate pair the window would go on receiving update events.
            BeginUpdate(GetDialogWindow(d));
            DrawDialog(d);
            if (list) UTILITIES_UPDATESMALLLIST(list);
            EndUpdate(GetDialogWindow(d));
            continue;
        }
        item = utilities::HandleModalDialogEvent(d, event);
        if (item == kDoneItem) break;
        if (item == kPrintItem || item == kBlankItem) {
            std::vector<Str255> chosen;
            Cell cell{0, 0};
            while (list && LGetSelect(true, &cell, list)) {
                chosen.push_back(names[std::size_t(cell.v)]);
                // LGetSelect looks from the given cell onward, so stepping one row down keeps it
                // from finding the same row for ever.
                cell.v = SmallInt(cell.v + 1);
            }
            if (item == kPrintItem && chosen.empty()) {
                utilities::StopMessage(Str255("Please select at least one employee to print a time card for before "
                                              "going on!"));
                continue;
            }
            // Options are saved when cards for employees are printed, before the print window
            // appears, so cancelling there still keeps them. Blank cards and Done save nothing.
            if (item == kPrintItem) WriteOptions(options);
            HideWindow(GetDialogWindow(d));
            V8MISCUTILS_PRINTTHETIMECARDS(chosen, options, utilities::DialogItemString(d, kPeriodItem),
                                          item == kBlankItem);
            if (ControlHandle done = ItemControl(d, kDoneItem)) SetControlTitle(done, Str255("Done"));
            ShowWindow(GetDialogWindow(d));
            SelectWindow(GetDialogWindow(d));
        } else if (item == kFormPopup) {
            const SmallInt n = GetControlValue(ItemControl(d, kFormPopup));
            Str255 name;
            // The first two menu items are not presets, so item 5 loads preset 3. Choosing either
            // of those two leaves the options as they are.
            if (n >= 3 && Preset(SmallInt(n - 2), options, name)) options.entry = n;
        } else if (item >= kFirstFormRadio && item < kFirstFormRadio + 3) {
            ChooseRadio(d, kFirstFormRadio, item);
            // Clears the group's three bits before setting one, so exactly one stays on. Item 9
            // sets bit 11, which prints form 202.
            options.flags = (options.flags & ~LongInt(7 << 10)) | (LongInt(1) << (item + 2));
        } else if (item >= kFirstIdRadio && item < kFirstIdRadio + 3) {
            ChooseRadio(d, kFirstIdRadio, item);
            // The same for the ID group: item 12 sets bit 21, which prints the ssn field, while
            // the other two buttons leave that bit clear and idNumber is printed.
            options.flags = (options.flags & ~LongInt(7 << 21)) | (LongInt(1) << (item + 9));
        } else if (item == kCustomItem && V8MISCUTILS_CUSTOMTCPRINT(options)) {
            // Numbers accepted in the custom dialog no longer belong to a preset, so the popup
            // goes back to its first item.
            options.entry = 1;
            if (ControlHandle popup = ItemControl(d, kFormPopup)) SetControlValue(popup, 1);
        }
    }
    // The list goes first, as it draws in the dialog's window and must not outlive it.
    if (list) LDispose(list);
    DisposeDialog(d);
    DeleteMenu(kFormMenu);
}
