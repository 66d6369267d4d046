// The layout editor's page-size, grid and point-size dialogs. Every number
// typed in them is checked against its bounds before anything is stored.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "layout/LayoutWriter.h"
#include "layout/SDiskUtils.h"
#include "layout/SUtilities.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Navigation.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "ui/Utilities.h"

namespace {

// Both page dialogs use items 8 (height), 9 (width) and 10 (page option bit 0). The items from 13
// up are touched only for a report, so every use of them is guarded by the report flag.
constexpr SmallInt kReportPageDialog = 5001;
constexpr SmallInt kFormPageDialog = 5015;
constexpr SmallInt kGridDialog = 5009;
// The same dialog that asks for a literal text. Its prompt is set through ParamText before it
// opens.
constexpr SmallInt kSizeDialog = 5007;
// The limit is held in hundredths of an inch, and dividing by 100.0 rather than 100 keeps any
// fraction of it.
constexpr double kMaxPageInches = kMaxLayoutPageSide / 100.0;

Str255 EditorString(SmallInt index) {
    Str255 text;
    GetIndString(text, kEditorStrings, index);
    return text;
}

// A whole number from low to high typed in an item (the shared whole-number
// reading); false for anything else.
bool WholeIn(DialogPtr dialog, DialogItemIndex item, long low, long high, long& value) {
    // The caller's value is written only after a successful reading, so whatever it held before
    // survives a refused entry.
    LongInt read = 0;
    if (!utilities::ReadWholeNumber(utilities::DialogItemString(dialog, item), read, low, high)) return false;
    value = read;
    return true;
}

// Inches typed in an item: more than 0 and at most the largest page; false otherwise.
bool InchesIn(DialogPtr dialog, DialogItemIndex item, double& inches) {
    // Read as every typed number is (blanks around it dropped, no exponent,
    // no hexadecimal), with the two decimals the field shows.
    double read = 0.0;
    // Writing !(read > 0) instead of read <= 0 also refuses a value that is not a number. With the
    // 45 inch limit, 45.00 passes, while 45.01 and 0.00 do not.
    if (!utilities::ReadNumber(utilities::DialogItemString(dialog, item), 2, read) || !(read > 0) ||
        read > kMaxPageInches)
        return false;
    inches = read;
    return true;
}

// Matches the two decimals InchesIn accepts, so a shown size can be read back as it stands. A
// stored 8.267 shows as 8.27, and that is what OK then stores.
std::string TwoDecimals(double inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", inches);
    return text;
}

void Enable(DialogPtr dialog, std::initializer_list<DialogItemIndex> items, bool on) {
    for (DialogItemIndex item : items) utilities::EnableDialogItem(dialog, item, on);
}

// Button 16: the report's data file, an employee list ('PrEz', button 13),
// one employee's file ('Pr01', button 14) or either (button 15), chosen from
// the program's own files; true when one was taken into DEFAULTFILES.
bool ChooseDataFile(DialogPtr dialog) {
    // Each type is left out only when the other type's button is on. Button 13 gives employee
    // lists alone, 14 gives 'Pr01' alone, and 15, with both others off, gives both types.
    std::vector<OSType> types;
    if (!utilities::CheckBoxOn(dialog, 14)) types.push_back(kEmployeeListFileType);
    if (!utilities::CheckBoxOn(dialog, 13)) types.push_back(FourCC("Pr01"));
    NavDialogOptions options{};
    NavGetDefaultDialogOptions(&options);
    options.message = Str255("Please select a data file:");
    FSSpec start{};
    // An empty name with a directory ID makes a spec for the folder itself, where the file dialog
    // then starts. Without a folder, or if the spec fails, no starting place is passed.
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    const bool haveStart = employees != 0 && FSMakeFSSpec(0, employees, Str255(), &start) == noErr;
    NavReplyRecord reply;
    if (NavGetFile(haveStart ? &start : nullptr, &reply, &options, &types) != noErr || !reply.validRecord ||
        reply.selection.empty())
        return false;
    // Copied out first, because the reply's selection must not be used once the reply is disposed
    // of.
    const FSSpec chosen = reply.selection.front();
    NavDisposeReply(&reply);
    // The choice is checked again by creator and type, not left to the dialog's filter alone. The
    // name must also fit the 32 characters that DEFAULTFILES holds.
    FInfo info{};
    const Str255 name(chosen.name);
    if (FSpGetFInfo(&chosen, &info) != noErr || info.fdCreator != kLayoutCreator ||
        std::find(types.begin(), types.end(), info.fdType) == types.end() || name.size() > 32) {
        utilities::StopMessage(Str255("\"" + name.utf8() + "\" is not a data file of the kind chosen."));
        return false;
    }
    SGLOBALVARIABLES_DEFAULTFILES.name = PStr<32>(name);
    SGLOBALVARIABLES_DEFAULTFILES.dirID = chosen.parID;
    utilities::SetDialogItemString(dialog, 18, name);
    return true;
}

}  // namespace

// Runs the page dialog until OK or Cancel. On OK both sides and the "Total After" count are read
// first, and the page size and flags are stored only when all of them pass. A refused entry keeps
// the dialog open with the typed text selected.
void SUTILITIES_SETPAGESIZE() {
    const bool report = SGLOBALVARIABLES_ISREPORT;
    DialogPtr dialog = GetNewDialog(report ? kReportPageDialog : kFormPageDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    // Taken once at the start: the buttons are set from this copy, and on OK the new flags are
    // built from it.
    const LongInt flags = SGLOBALVARIABLES_SPAGEFLAG;
    auto bit = [flags](int n) { return (flags & (1L << n)) != 0; };
    utilities::SetDialogItemString(dialog, 8, Str255(TwoDecimals(SGLOBALVARIABLES_SPAGEHT)));
    utilities::SetDialogItemString(dialog, 9, Str255(TwoDecimals(SGLOBALVARIABLES_SPAGEWD)));
    utilities::SetCheckBox(dialog, 10, bit(0));
    if (report) {
        utilities::SetDialogItemString(dialog, 18, Str255(SGLOBALVARIABLES_DEFAULTFILES.name));
        // The first bit set wins and the first button is the fallback, so each group opens with
        // exactly one button on. Flags 0x48 (bits 3 and 6) turn on 15 and 21; flags 0 turn on 13
        // and 19.
        const int kind = bit(1) ? 13 : bit(2) ? 14 : bit(3) ? 15 : 13;
        const int option = bit(4) ? 19 : bit(5) ? 20 : bit(6) ? 21 : 19;
        for (DialogItemIndex b : {13, 14, 15}) utilities::SetCheckBox(dialog, b, b == kind);
        for (DialogItemIndex b : {19, 20, 21}) utilities::SetCheckBox(dialog, b, b == option);
        if (bit(0)) Enable(dialog, {14, 15}, false);
        utilities::SetCheckBox(dialog, 22, bit(6) && bit(7) && GLOBALVARIABLES_TOTALON > 0);
        if (bit(6) && bit(7) && GLOBALVARIABLES_TOTALON > 0)
            utilities::SetDialogItemString(dialog, 23, Str255(std::to_string(GLOBALVARIABLES_TOTALON)));
        // Items 22 to 24, the "Total After" box and its count, apply only to option 21 (bit 6).
        if (!bit(6)) {
            Enable(dialog, {22}, false);
            HideDialogItem(dialog, 23);
            HideDialogItem(dialog, 24);
        }
        utilities::SetCheckBox(dialog, 26, bit(11));
    }
    SelectDialogItemText(dialog, 8, 0, 32767);
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 2) break;
        if (item == 10 || item == 22 || item == 26) {
            utilities::ToggleCheckBox(dialog, item);
            if (item == 10 && report) {
                // Button 13 is turned on before 14 and 15 are disabled, so neither is left chosen
                // where the user can no longer change it.
                const bool repeats = utilities::CheckBoxOn(dialog, 10);
                if (repeats)
                    for (DialogItemIndex b : {13, 14, 15}) utilities::SetCheckBox(dialog, b, b == 13);
                Enable(dialog, {14, 15}, !repeats);
            }
            continue;
        }
        if (report && item == 16) {
            ChooseDataFile(dialog);
            continue;
        }
        if (report && (item == 13 || item == 14 || item == 15)) {
            for (DialogItemIndex b : {13, 14, 15}) utilities::SetCheckBox(dialog, b, b == item);
            continue;
        }
        if (report && (item == 19 || item == 20 || item == 21)) {
            for (DialogItemIndex b : {19, 20, 21}) utilities::SetCheckBox(dialog, b, b == item);
            // Leaving option 21 also clears box 22, so OK does not check a count that is now
            // hidden.
            const bool totals = item == 21;
            if (!totals) utilities::SetCheckBox(dialog, 22, false);
            Enable(dialog, {22}, totals);
            totals ? ShowDialogItem(dialog, 23) : HideDialogItem(dialog, 23);
            totals ? ShowDialogItem(dialog, 24) : HideDialogItem(dialog, 24);
            continue;
        }
        if (item != 1) continue;
        double height = 0, width = 0;
        // The side that does not read is named and selected.
        for (const auto& [field, name, inches] :
             {std::tuple{DialogItemIndex(8), "height", &height}, {DialogItemIndex(9), "width", &width}}) {
            if (InchesIn(dialog, field, *inches)) continue;
            Str255 message = EditorString(1);
            message += Str255(std::string("  The page's ") + name + " \"" +
                              utilities::DialogItemString(dialog, field).utf8() + "\" is not such a number of inches.");
            utilities::MessageAlert(utilities::MessageIcon::Caution, message);
            SelectDialogItemText(dialog, field, 0, 32767);
            // The break leaves only the inner loop. A height of -1, which InchesIn can never give,
            // tells the outer loop to wait for another try, even when it was the width that
            // failed.
            height = -1;
            break;
        }
        if (height < 0) continue;
        long totalAfter = GLOBALVARIABLES_TOTALON;
        if (report && utilities::CheckBoxOn(dialog, 22) && !WholeIn(dialog, 23, 1, kMaxTotalAfter, totalAfter)) {
            utilities::StopMessage(Str255("Sorry, but the \"Total After\" number is limited to the range 1-255."));
            SelectDialogItemText(dialog, 23, 0, 32767);
            continue;
        }
        // Clears bits 0 to 11 and keeps the higher ones. The boxes then set their own bits again.
        LongInt newFlags = flags & ~LongInt(0xFFF);
        auto set = [&newFlags](int n, bool on) {
            if (on) newFlags |= LongInt(1) << n;
        };
        set(0, utilities::CheckBoxOn(dialog, 10));
        if (report) {
            set(1, utilities::CheckBoxOn(dialog, 13));
            set(2, utilities::CheckBoxOn(dialog, 14));
            set(3, utilities::CheckBoxOn(dialog, 15));
            set(4, utilities::CheckBoxOn(dialog, 19));
            set(5, utilities::CheckBoxOn(dialog, 20));
            set(6, utilities::CheckBoxOn(dialog, 21));
            set(7, utilities::CheckBoxOn(dialog, 22));
            set(11, utilities::CheckBoxOn(dialog, 26));
            if (utilities::CheckBoxOn(dialog, 22)) GLOBALVARIABLES_TOTALON = SmallInt(totalAfter);
        } else {
            // A form has no items for bits 1 to 11, so they are carried over. With flags 0x1803
            // and item 10 turned off, 0x1000 gains 0x802 and 0x1802 is stored.
            newFlags |= flags & 0xFFE;
        }
        SGLOBALVARIABLES_SPAGEHT = height;
        SGLOBALVARIABLES_SPAGEWD = width;
        SGLOBALVARIABLES_SPAGEFLAG = newFlags;
        SUTILITIES_SMAKEDIRTY();
        // Items 6 and 7 of the Fields menu are available only while page option bit 0 is on.
        if (MenuRef fields = SGLOBALVARIABLES_STHEMENU.fields)
            for (SmallInt i : {6, 7}) (newFlags & 1) ? EnableMenuItem(fields, i) : DisableMenuItem(fields, i);
        // Layout units are 72 to the inch, with fractions cut off: 11 by 8.5 inches gives 792 by
        // 612, and a width of 8.27 gives 595. The largest side, 45 inches, is 3240 and fits a
        // SmallInt.
        SGLOBALVARIABLES_THEPAGERECT = Rect{0, 0, SmallInt(72.0 * height), SmallInt(72.0 * width)};
        layouteditor::MakeBandPictures();  // the footer lies below the page body, as wide as the page
        break;
    }
    DisposeDialog(dialog);
    // Reached after Cancel as well as OK. The window is erased before it is redrawn, since the
    // page's edges may have moved.
    SUTILITIES_SETCONTROLVALUES();
    SUTILITIES_ERASEWINDOW(SGLOBALVARIABLES_SETUPWINDOW);
    SUTILITIES_UPDATESETUPWINDOW();
}

// Both spacings and the heavy-line count are read before any is stored, so a refused entry changes
// nothing and the dialog stays open.
void SUTILITIES_GETGRIDSIZE() {
    DialogPtr dialog = GetNewDialog(kGridDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    HideDialogItem(dialog, 14);
    utilities::SetDialogItemString(dialog, 9, Str255(std::to_string(SGLOBALVARIABLES_VSNAP)));
    utilities::SetDialogItemString(dialog, 10, Str255(std::to_string(SGLOBALVARIABLES_HSNAP)));
    // A count of 1000 or more means no heavy lines; the box then stays off and item 12 is not
    // filled in.
    if (SGLOBALVARIABLES_NUMLINES < 1000) {
        utilities::SetCheckBox(dialog, 11, true);
        utilities::SetDialogItemString(dialog, 12, Str255(std::to_string(SGLOBALVARIABLES_NUMLINES)));
    }
    SelectDialogItemText(dialog, 9, 0, 32767);
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 2) break;
        if (item == 11) utilities::ToggleCheckBox(dialog, 11);
        if (item != 1) continue;
        long vertical = 0, horizontal = 0, heavy = 0;
        const bool heavyOn = utilities::CheckBoxOn(dialog, 11);
        SmallInt refused = 0;
        // The first entry that fails picks the message. Item 12 is read only with its box on, so
        // text left there cannot block OK.
        if (!WholeIn(dialog, 9, 2, 255, vertical)) refused = 27;
        else if (!WholeIn(dialog, 10, 2, 255, horizontal)) refused = 28;
        else if (heavyOn && !WholeIn(dialog, 12, 2, 255, heavy)) refused = 29;
        if (refused) {
            utilities::StopMessage(EditorString(refused));
            continue;
        }
        // 32001 stands for "off". It cannot be mistaken for a typed count, which is at most 255.
        SGLOBALVARIABLES_NUMLINES = heavyOn ? SmallInt(heavy) : 32001;
        // The 2 to 255 check above makes these narrowing casts lossless.
        SGLOBALVARIABLES_VSNAP = uint8_t(vertical);
        SGLOBALVARIABLES_HSNAP = uint8_t(horizontal);
        // The spacings are also kept in the program's defaults when those are loaded, vertical
        // first as in every Point.
        if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().gridPoints[9] = Point{SmallInt(vertical), SmallInt(horizontal)};
        break;
    }
    DisposeDialog(dialog);
    SUTILITIES_UPDATESETUPWINDOW();
}

// A dialog that cannot be opened gives -1, the same as Cancel, so callers need only one test for
// "no change".
SmallInt SUTILITIES_GETOTHERFONTSIZE(SmallInt current) {
    ParamText(EditorString(26), Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kSizeDialog, nullptr, WindowPtr(-1));
    if (!dialog) return -1;
    SetDialogDefaultItem(dialog, 1);
    HideDialogItem(dialog, 5);
    utilities::SetDialogItemString(dialog, 4, Str255(std::to_string(current)));
    SelectDialogItemText(dialog, 4, 0, 32767);
    DialogItemIndex item = 0;
    while (item != 1 && item != 2) item = utilities::NextModalDialogItem(dialog);
    long size = current;
    SmallInt result = -1;
    if (item == 1) {
        // The dialog is not shown again after a bad entry. With current 12, typing 200 beeps and
        // returns 12, typing 18 returns 18, and Cancel returns -1. The text must be read before
        // the dialog is disposed of.
        if (WholeIn(dialog, 4, 1, kMaxLayoutFontSize, size)) {
            result = SmallInt(size);
        } else {
            SysBeep(1);
            result = current;
        }
    }
    DisposeDialog(dialog);
    return result;
}
