// Get Value: the dialog (1229) that fills a form field with the year's total
// of a payroll item, a general pay line or a check total of the employee
// shown, and may keep the field linked to it for the following employees.
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "yearend/FormData.h"
#include "yearend/BoxMapping.h"
#include "yearend/W2ReportUtils.h"

DialogPtr W2REPORTUTILS_W2VARLISTDIALOG = nullptr;
ListHandle W2REPORTUTILS_W2VARLISTLIST = nullptr;
SmallInt W2REPORTUTILS_W2FINCLINE = 1;
SmallInt W2REPORTUTILS_W2FGENLINE = 0;
SmallInt W2REPORTUTILS_W2FWITHLINE = 0;
SmallInt W2REPORTUTILS_W2FEMPLINE = 0;

namespace {

void ResetGetValueState() {
    // The dialog itself belongs to the window layer, which a reset clears.
    W2REPORTUTILS_W2VARLISTDIALOG = nullptr;
    W2REPORTUTILS_W2VARLISTLIST = nullptr;
    W2REPORTUTILS_W2FINCLINE = 1;
    W2REPORTUTILS_W2FGENLINE = 0;
    W2REPORTUTILS_W2FWITHLINE = 0;
    W2REPORTUTILS_W2FEMPLINE = 0;
}
const GlobalReset kResetGetValue(&ResetGetValueState);

constexpr SmallInt kHelpIcon = 19620;
constexpr const char* kGeneralLines[] = {"Regular Pay",        "Regular Overtime", "Regular D. Overtime",
                                         "Regular Commission", "Regular Bonus",    "EIC Payment",
                                         "Gross Pay",          "Adj. Gross Pay",   "Net Pay"};

void SetRow(ListHandle list, SmallInt row, const std::string& text) {
    LSetCell(text.data(), SmallInt(text.size()), Cell{row, 0}, list);
}

SmallInt SelectedRow(ListHandle list) {
    Cell cell{0, 0};
    return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

void Deselect(ListHandle list) {
    Cell cell{0, 0};
    while (list && LGetSelect(true, &cell, list)) {
        LSetSelect(false, cell, list);
        ++cell.v;
    }
}

// A button or radio button that takes clicks, or is dimmed and does not.
void SetItemActive(DialogPtr d, SmallInt item, bool on) {
    utilities::EnableDialogItem(d, item, on);
    if (ControlHandle c = UTILITIES_GETCHANDLE(d, item)) HiliteControl(c, on ? 0 : 255);
}

void SetRadio(DialogPtr d, SmallInt on) {
    for (SmallInt item : {gvAdd, gvReplace, gvNewLine}) utilities::SetCheckBox(d, item, item == on);
}

// The link of a list row.
LinkVar LinkOfRow(SmallInt row) {
    LinkVar link;
    if (row >= W2REPORTUTILS_W2FEMPLINE) {
        link.kind = lkEmployer;
        link.item = SmallInt(row - W2REPORTUTILS_W2FEMPLINE);
    } else if (row >= W2REPORTUTILS_W2FWITHLINE) {
        link.kind = lkDeduction;
        link.item = SmallInt(row - W2REPORTUTILS_W2FWITHLINE);
    } else if (row > W2REPORTUTILS_W2FGENLINE) {
        link.kind = lkGeneral;
        link.item = SmallInt(row - W2REPORTUTILS_W2FGENLINE);
    } else {
        link.kind = lkIncome;
        link.item = SmallInt(row - W2REPORTUTILS_W2FINCLINE);
    }
    return link;
}

// The row of a link (-1 for none).
SmallInt RowOfLink(const LinkVar& link) {
    switch (link.kind) {
        case lkIncome: return SmallInt(W2REPORTUTILS_W2FINCLINE + link.item);
        case lkDeduction: return SmallInt(W2REPORTUTILS_W2FWITHLINE + link.item);
        case lkEmployer: return SmallInt(W2REPORTUTILS_W2FEMPLINE + link.item);
        case lkGeneral: return SmallInt(W2REPORTUTILS_W2FGENLINE + link.item);
        default: return -1;
    }
}

void ShowPeriod(DialogPtr d) {
    Str255 text;
    UTILITIES_GETLIMITSTRING(text);
    utilities::SetDialogItemString(d, gvPeriodText, text);
}

}  // namespace

void W2REPORTUTILS_LOADINLISTOFVARS() {
    DialogPtr d = W2REPORTUTILS_W2VARLISTDIALOG;
    if (!d) return;
    const SmallInt counts[3] = {CountItemRecords(kItemIncome), CountItemRecords(kItemDeduction),
                                CountItemRecords(kItemEmployer)};
    const SmallInt rows = SmallInt(counts[0] + counts[1] + counts[2] + 3 + 9);
    if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, gvList, kDisabledListKind, rows)) return;
    ListHandle list = CUSTOMLISTS_LISTOFITEM(d, gvList);
    W2REPORTUTILS_W2VARLISTLIST = list;
    if (!list) return;
    LSetDrawingMode(false, list);

    // The titles of one item file, in file order, from row `row` on.
    auto titles = [list](SmallInt kind, SmallInt count, SmallInt& row) {
        for (SmallInt i = 0; i < count; ++i) {
            IncWithRec rec{};
            if (ReadItemRecord(kind, i, rec) != noErr) break;
            SetRow(list, row++, std::string(rec.title.bytes()));
        }
    };
    SmallInt row = 0;
    SetRow(list, row++, "\rIncome Sources:");
    W2REPORTUTILS_W2FINCLINE = row;
    titles(kItemIncome, counts[0], row);
    // The general lines follow the last income title, so they carry the codes 1 to 9.
    W2REPORTUTILS_W2FGENLINE = SmallInt(row - 1);
    for (const char* line : kGeneralLines) SetRow(list, row++, line);
    SetRow(list, row++, "\rDeduction Types:");
    W2REPORTUTILS_W2FWITHLINE = row;
    titles(kItemDeduction, counts[1], row);
    SetRow(list, row++, "\rEmployer Types:");
    W2REPORTUTILS_W2FEMPLINE = row;
    titles(kItemEmployer, counts[2], row);
    LSetDrawingMode(true, list);

    ShowPeriod(d);
    InitCursor();
}

void W2REPORTUTILS_READTHEVAR() {
    const int field = W2REPORTUTILS_CURRENTTEXT;
    const LinkVar link = field >= 1 && field <= 50 ? W2REPORTUTILS_THELINKS[field] : LinkVar{};
    const int64_t value = yearend::LinkValue(link, W2REPORTUTILS_CURRFILE, W2REPORTUTILS_THEW2DATA.year);

    DialogPtr d = W2REPORTUTILS_W2VARLISTDIALOG;
    const std::string present = yearend::FieldText(field);
    std::string text;
    if (d && utilities::CheckBoxOn(d, gvNewLine))
        text = present.empty() ? yearend::CentsText(value) : present + "\r" + yearend::CentsText(value);
    else if (d && utilities::CheckBoxOn(d, gvAdd)) {
        // Only an amount can be added to; any other text is named and kept.
        int64_t cents = 0;
        if (!yearend::ReadBoxCents(present, cents)) {
            utilities::StopMessage(Str255("The field holds \"" + Str255::fromBytes(present).utf8() +
                                          "\", which is not an amount, so nothing was added to it.  Please correct "
                                          "it, or replace it with the value."));
            InitCursor();
            return;
        }
        text = yearend::CentsText(cents + value);
    } else
        text = yearend::CentsText(value);
    yearend::SetFieldText(field, text);
    InitCursor();
}

void W2REPORTUTILS_GETVAR() {
    DialogPtr d = W2REPORTUTILS_W2VARLISTDIALOG;
    ListHandle list = W2REPORTUTILS_W2VARLISTLIST;
    const int field = W2REPORTUTILS_CURRENTTEXT;
    if (!d || !list || field < 1 || field > 50) return;
    WindowPtr window = GetDialogWindow(d);
    GrafPtr saved = nullptr;
    GetPort(&saved);

    // The way of writing: add to an amount already there, else replace; a new
    // line only in the multi-line box fields 16 and 17.
    const std::string present = yearend::FieldText(field);
    SetItemActive(d, gvNewLine, field == yearend::kW2Box14 || field == yearend::kW2Box12aAmount);
    int64_t presentCents = 0;
    const bool anAmount = yearend::ReadBoxCents(present, presentCents);
    SetRadio(d, anAmount && presentCents != 0 ? gvAdd : gvReplace);

    Deselect(list);
    const LinkVar link = W2REPORTUTILS_THELINKS[field];
    if (link.kind != lkNone) {
        const SmallInt row = RowOfLink(link);
        if (row >= 0) {
            LSetSelect(true, Cell{row, 0}, list);
            LAutoScroll(list);
        }
    }
    utilities::SetCheckBox(d, gvKeepLink, link.kind != lkNone);
    SetItemActive(d, gvOK, SelectedRow(list) >= 0);
    // HMHELPMANAGER_HMINITIALIZE (the quick help) starts here with "Dodazer Ozeruroda"
    // in the defaults folder once the help system exists.
    SetDialogDefaultItem(d, gvOK);
    ShowWindow(window);
    SelectWindow(window);
    SetPortWindowPort(window);
    UTILITIES_SETUPMM(d);

    bool ok = false;
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 1, nullptr);  // waits for the person, as a dialog does
        SmallInt hit = 0;
        if (event.what == keyDown || event.what == autoKey) {
            const uint8_t c = uint8_t(event.message & charCodeMask);
            const bool command = (event.modifiers & cmdKey) != 0;
            if (c == kReturnCharCode || c == kEnterCharCode) {
                if (SelectedRow(list) >= 0) hit = gvOK;
            } else if (c == kEscapeCharCode || (command && (c == '.' || c == 'w' || c == 'W'))) {
                hit = gvCancel;
            }
        } else {
            SmallInt iconCommand = 0;
            hit = utilities::HandleModalDialogEvent(d, event, {utilities::EscapeKey::Cancel}, &iconCommand);
            if (hit == utilities::kIconButtonHit) hit = iconCommand;
        }
        if (hit == gvOK && SelectedRow(list) >= 0) {
            ok = true;
            break;
        }
        if (hit == gvCancel) break;
        switch (hit) {
            case gvList: {
                const bool selected = SelectedRow(list) >= 0;
                SetItemActive(d, gvOK, selected);
                if (selected && platform::ListBoxDoubleClicked(GetListBoxControl(list))) ok = true;
                break;
            }
            case gvKeepLink: utilities::ToggleCheckBox(d, gvKeepLink); break;
            case gvAdd:
            case gvReplace:
            case gvNewLine: SetRadio(d, hit); break;
            case gvPeriod: {
                const DateFormat before = GLOBALVARIABLES_THEDATEMODE;
                if (UTILITIES_SETUPDATES())
                    ShowPeriod(d);
                else
                    GLOBALVARIABLES_THEDATEMODE = before;
                SelectWindow(window);
                SetPortWindowPort(window);
                break;
            }
            case gvHelp:
                // HMHELPMANAGER_HMSETHELPPAGE shows help page 164 here once the help system exists.
                break;
            default: break;
        }
        if (ok) break;
    }
    // HMHELPMANAGER_HMSHUTDOWN closes the quick help here once the help system exists.

    if (ok) {
        W2REPORTUTILS_THELINKS[field] = LinkOfRow(SelectedRow(list));
        W2REPORTUTILS_READTHEVAR();
        // Without "keep", the value stays but the following employees are not filled from it.
        if (!utilities::CheckBoxOn(d, gvKeepLink)) W2REPORTUTILS_THELINKS[field] = LinkVar{};
        // The 1099 links are kept with the company for the next year end.
        if (W2REPORTUTILS_WHICH1099 > 0 && W2REPORTUTILS_MAXIMUMFIELDS != yearend::kW2FieldCount) {
            yearend::Form1099Links kept;
            for (int f = 1; f <= 50; ++f) {
                kept.kinds[f] = W2REPORTUTILS_THELINKS[f].kind;
                kept.items[f] = W2REPORTUTILS_THELINKS[f].item;
            }
            yearend::Save1099Links(W2REPORTUTILS_WHICH1099, kept);
        }
    }
    HideWindow(window);
    if (saved) SetPort(saved);
}

namespace yearend {

bool CreateGetValueDialog() {
    if (W2REPORTUTILS_W2VARLISTDIALOG) return true;
    DialogPtr d = GetNewDialog(kGetValueDialogID, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    W2REPORTUTILS_W2VARLISTDIALOG = d;
    SetDialogDefaultItem(d, gvOK);
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(d, kHelpIcon, gvHelp, Str255(), gvHelp);
    W2REPORTUTILS_LOADINLISTOFVARS();
    if (!W2REPORTUTILS_W2VARLISTLIST) {
        DisposeGetValueDialog();
        return false;
    }
    return true;
}

void DisposeGetValueDialog() {
    if (DialogPtr d = W2REPORTUTILS_W2VARLISTDIALOG) {
        MYICONUTILS_KILLICONS(GetDialogWindow(d));
        DisposeDialog(d);
    }
    W2REPORTUTILS_W2VARLISTDIALOG = nullptr;
    W2REPORTUTILS_W2VARLISTLIST = nullptr;
}

}  // namespace yearend
