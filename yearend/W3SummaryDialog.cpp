// The W-3 dialog (174) and the 1096 dialog (175): the employer's fields, the
// summary template of the Forms menu, page setup and printing.
#include <algorithm>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "layout/SetupLoops.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/DialogParams.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "ui/MyIconUtils.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

using namespace yearend;

// Dialog items of both summary dialogs.
enum : DialogItemIndex {
    // These item numbers serve both dialogs, and some mean different things in each. Items 7 and 8
    // choose the kind of ID on the 1096, but on the W-3 they are "None apply" and "501c
    // non-govt.". Check which dialog is open before using one.
    kPrint = 1,
    kCancel = 2,
    kFormsPopup = 4,
    kPageAlign = 5,
    kRadioFederalID = 7,
    kRadioOtherID = 8,
    kAlignText = 10,
    kEstablishment = 12,
    k1096OtherID = 14,
    k1096Count = 18,
    k1096FederalTax = 19,
    k1096Reported = 20,
    kPageSetup = 24,
    kEditTemplate = 25,
    kSample = 26,
    kOtherEIN = 33,
    kSickPay = 34,
    kSickPayTax = 35,
    kContact = 36,
    kEmail = 37,
    // The highest item number SummaryInputs can hold: its text array has 52 entries and is indexed
    // by item number, with entry 0 unused. A larger value here needs a larger array there.
    kLastItem = 51,
};
// The order is part of the saved format: position k is flags[k] of W3DataRec and flag[k + 1] of
// SummaryInputs. Reordering the list would make existing company records tick other boxes.
constexpr DialogItemIndex kW3Checks[7] = {27, 38, 40, 42, 44, 46, 48};
// Position k is texts[k] of W3DataRec. Open and SaveFields also use positions 1 (other EIN), 2
// (contact) and 3 (e-mail) directly, so the order must not change.
constexpr DialogItemIndex kW3Texts[4] = {kEstablishment, kOtherEIN, kContact, kEmail};
// An icon button's command is this base plus its item number, so Page Setup (item 24) sends 17424,
// and Run subtracts the base to get 24 back.
constexpr SmallInt kIconCommandBase = 17400;

struct IconSpec {
    DialogItemIndex item;
    const char* label;
    SmallInt icon;
};
constexpr IconSpec kIcons[] = {
    {kEditTemplate, "Edit Template", 1201}, {kPageSetup, "Page Setup", 1045}, {kPageAlign, "Page Align", 1046},
    {kSample, "Sample", 1406},              {kPrint, "Print", 1406},
};

// The state of one run of either dialog. Open fills it and Close releases it. InputsOfDialog
// builds one with only is1096 and dialog set, so InputsOf must not rely on the other fields.
struct SummaryDialog {
    bool is1096 = false;
    DialogPtr parent = nullptr;  // the dialog it was opened from; nil when none
    DialogPtr dialog = nullptr;
    // Owned here: made by SetUpFormsMenu and disposed of by Close. The popup control only refers
    // to it.
    MenuRef forms = nullptr;
    std::vector<ControlHandle> separators;
};

Str255 ItemText(DialogPtr d, DialogItemIndex item) { return utilities::DialogItemString(d, item); }

// Gives nil when the dialog has no such item or the item is not a control, so callers test the
// result before using it.
ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(d, item, &c) == noErr ? c : nullptr;
}

// The names of the summary templates ('PyRP', 'DivA') of the government forms
// folder whose names hold the pattern, sorted.
void FillFormsMenu(MenuRef menu, const char* pattern) {
    W2REPORTS_BUILDFILELIST(GLOBALVARIABLES_ALTVREFS[7], menu, Str255(pattern));
}

// Menu items count from 1, so a control value of 0 means that nothing is chosen. That case, like a
// missing control or menu, gives an empty name.
Str255 PopupTemplate(const SummaryDialog& s) {
    ControlHandle c = ItemControl(s.dialog, kFormsPopup);
    const SmallInt v = c ? GetControlValue(c) : 0;
    Str255 name;
    if (s.forms && v >= 1) GetMenuItemText(s.forms, v, name);
    return name;
}

// With nothing chosen in the popup, the template remembered earlier stays as it was. The name and
// its folder are replaced together, so the pair always matches.
void RememberPopupTemplate(const SummaryDialog& s) {
    const Str255 name = PopupTemplate(s);
    if (name.empty()) return;
    W2REPORTUTILS_THEPOPTIONS.templateFile.name = Str63(name);
    W2REPORTUTILS_THEPOPTIONS.templateFile.parID = GLOBALVARIABLES_ALTVREFS[7];
}

// The summary template of the government forms folder becomes the loaded template.
void ReadSummaryTemplate(const Str255& name) { W2REPORTS_READW2TEMP(name, GLOBALVARIABLES_ALTVREFS[7]); }

SummaryInputs InputsOf(const SummaryDialog& s) {
    SummaryInputs in;
    // Bounded both by the items the dialog really has and by the size of the array. Texts of items
    // that do not exist stay empty.
    for (DialogItemIndex item = 1; item <= std::min<DialogItemIndex>(CountDITL(s.dialog), kLastItem); ++item)
        in.item[std::size_t(item)] = std::string(ItemText(s.dialog, item).bytes());
    for (int k = 0; k < 7; ++k) in.flag[std::size_t(k + 1)] = utilities::CheckBoxOn(s.dialog, kW3Checks[k]);
    ControlHandle radio = ItemControl(s.dialog, kRadioFederalID);
    // A dialog without this radio button counts as having the federal ID chosen, which is also the
    // default of SummaryInputs.
    in.federalIDChosen = !radio || GetControlValue(radio) != 0;
    if (!s.is1096) {
        // Box b's kind of employer: the radio button that is on.
        ControlHandle other = ItemControl(s.dialog, kRadioOtherID);
        // Mind the different sense from the saved record: here flag[8] is "None apply" and flag[9]
        // is 501c, while flags[7] of W3DataRec is true for 501c. With 501c chosen, flag[8] is
        // false, flag[9] is true and the saved flags[7] is true.
        in.flag[8] = radio && GetControlValue(radio) != 0;
        in.flag[9] = other && GetControlValue(other) != 0;
    }
    return in;
}

// One summary sheet: the print dialog, one page, the sheet, the end of the job.
void PrintSheet(const SummaryDialog& s) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    PMPrintSettings settings = nullptr;
    // The sheet is filled only after the printing port is ready, because filling the W-3 template
    // already draws its fixed texts into the current port. When the print dialog returns false
    // nothing is filled or drawn, and the saved port is still put back.
    if (CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        CARBONSUPPORT_READYPRINTINGSETPORT(settings);
        if (s.is1096)
            V11W2REPORTS_HANDLESUMMARYPRINT(true, s.dialog);
        else
            W2REPORTS_HANDLESUMMARYPRINT(false, s.dialog);
        CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    }
    SetPort(saved);
}

void SetUpFormsMenu(SummaryDialog& s) {
    s.forms = NewMenu(kFormsMenuID, Str255("Forms"));
    // hierMenu puts the menu in the menu list without showing it in the menu bar, which is what a
    // popup control needs. Close takes it out again.
    InsertMenu(s.forms, hierMenu);
    FillFormsMenu(s.forms, s.is1096 ? "1096" : "W3");
    const SmallInt count = CountMenuItems(s.forms);
    SmallInt marked = 0;
    const Str255 remembered(W2REPORTUTILS_THEPOPTIONS.templateFile.name);
    // Stops at the first name equal to the remembered one, ignoring case and diacritical marks.
    // marked stays 0 when nothing is remembered or the remembered template is no longer in the
    // folder.
    for (SmallInt i = 1; i <= count && marked == 0; ++i) {
        Str255 name;
        GetMenuItemText(s.forms, i, name);
        if (!remembered.empty() && EqualString(name, remembered, false, false)) marked = i;
    }
    // Falls back to the first template. With three templates and no match, item 1 is marked, and
    // the call at the end of this method then makes it the remembered template, even if the user
    // goes on to cancel.
    if (marked == 0 && count > 0) marked = 1;
    if (marked > 0) SetItemMark(s.forms, marked, checkMark);
    if (ControlHandle c = ItemControl(s.dialog, kFormsPopup)) {
        SetControlPopupMenuHandle(c, s.forms);
        // An empty menu gives the range 0 to 0 and the value 0, which PopupTemplate and
        // EditTemplate read as no choice.
        SetControlMinimum(c, count > 0 ? 1 : 0);
        SetControlMaximum(c, count);
        SetControlValue(c, marked);
        Str255 title;
        if (marked > 0) GetMenuItemText(s.forms, marked, title);
        SetControlTitle(c, title);
    }
    if (marked > 0) RememberPopupTemplate(s);
}

// Returns false only when the dialog cannot be made. Nothing else has been created by then, so Run
// can leave without calling Close.
bool Open(SummaryDialog& s) {
    ParamText(Str255(s.is1096 ? "1096" : "W3"), Str255(), Str255(), Str255());
    s.dialog = GetNewDialog(s.is1096 ? k1096DialogID : kW3DialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!s.dialog) return false;
    // Its heading names the summary whatever the messages shown over it say.
    platform::FreezeParamTexts(s.dialog);
    WindowPtr w = GetDialogWindow(s.dialog);
    SetPortWindowPort(w);
    SetDialogDefaultItem(s.dialog, kPrint);
    const DialogItemIndex last = CountDITL(s.dialog);
    if (!s.is1096) {
        for (DialogItemIndex item = 4; item <= last; ++item) {
            // These items, among them the establishment number, the other EIN, the sick pay
            // fields, the contact and the e-mail, keep their own font size; the other controls
            // from item 4 on are set to 10 points.
            if (item == kEstablishment || (item >= 33 && item <= 37) || item == 50) continue;
            if (ControlHandle c = ItemControl(s.dialog, item)) {
                ControlFontStyleRec style{};
                style.flags = kControlUseSizeMask;
                style.size = 10;
                SetControlFontStyle(c, &style);
            }
        }
        const W3DataRec data = LoadW3Data();
        // The kinds of payer are one choice ("check one"): the first kept.
        bool kindShown = false;
        // If a record has its second and fifth flags set, only item 38 is ticked. kindShown
        // changes after the box is set, otherwise the first flag would suppress itself. The next
        // SaveFields then stores just the one kind.
        for (int k = 0; k < 7; ++k) {
            utilities::SetCheckBox(s.dialog, kW3Checks[k], data.flags[k] && !kindShown);
            kindShown = kindShown || data.flags[k];
        }
        // The kind of employer kept with the company (flag 8: 501c; else none apply).
        if (ControlHandle none = ItemControl(s.dialog, kRadioFederalID)) SetControlValue(none, data.flags[7] ? 0 : 1);
        if (ControlHandle c501 = ItemControl(s.dialog, kRadioOtherID)) SetControlValue(c501, data.flags[7] ? 1 : 0);
        for (int k = 0; k < 4; ++k) {
            platform::SetDialogItemLimit(s.dialog, kW3Texts[k], 50);  // what the W-3 data keeps
            utilities::SetDialogItemString(s.dialog, kW3Texts[k], Str255(data.texts[k]));
        }
        // An empty contact and e-mail come from the company information.
        if (Handle h = GLOBALVARIABLES_G_VERSION10COMPINFO; h && *h) {
            // Once shown, these are ordinary field texts: SaveFields stores them with the W-3
            // data, and the next opening uses the stored text instead of the company information.
            const auto& info = **TypedHandle<version10CompInfoRec>(h);
            if (data.texts[2].empty()) utilities::SetDialogItemString(s.dialog, kContact, Str255(info.contact));
            if (data.texts[3].empty()) utilities::SetDialogItemString(s.dialog, kEmail, Str255(info.email));
        }
    } else {
        // The 1096 dialog keeps nothing between runs, since SaveFields returns at once for it, so
        // each opening starts with the federal ID.
        if (ControlHandle radio = ItemControl(s.dialog, kRadioFederalID)) SetControlValue(radio, 1);
        std::vector<New1099QueueRec> queue;
        Read1099Queue(Str255(V11W2REPORTS_TEN99QUEUENAME).utf8(), queue);
        // The count and the two totals are worked out once, on opening. InputsOf later passes on
        // whatever text these fields then hold.
        utilities::SetDialogItemString(s.dialog, k1096Count, Str255(std::to_string(queue.size())));
        utilities::SetDialogItemString(s.dialog, k1096FederalTax,
                                       Str255::fromBytes(TotalText(Total1096FederalTax(queue, W2REPORTUTILS_WHICH1099))));
        utilities::SetDialogItemString(s.dialog, k1096Reported,
                                       Str255::fromBytes(TotalText(Total1096Reported(queue, W2REPORTUTILS_WHICH1099))));
    }
    const std::vector<DialogItemIndex> lines =
        s.is1096 ? std::vector<DialogItemIndex>{23, 27} : std::vector<DialogItemIndex>{13, 15, 51};
    for (DialogItemIndex item : lines) {
        if (item > last) continue;
        // The rectangle must be read before the item is hidden, because HideDialogItem moves the
        // item's rectangle off the visible area and the separator would go there too.
        const Rect r = platform::DialogItemRect(s.dialog, item);
        HideDialogItem(s.dialog, item);
        s.separators.push_back(NewControl(w, &r, Str255(), true, 0, 0, 0, kControlSeparatorLineProc, 0));
    }
    // On the 1096, items 13 and 15 are simply hidden; on the W-3 the same numbers were replaced by
    // separator lines above.
    if (s.is1096)
        for (DialogItemIndex item : {DialogItemIndex(13), DialogItemIndex(15)})
            if (item <= last) HideDialogItem(s.dialog, item);
    for (const IconSpec& i : kIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(s.dialog, i.icon, i.item, Str255(i.label),
                                                 SmallInt(kIconCommandBase + i.item));
    SetUpFormsMenu(s);
    ShowWindow(w);
    SelectWindow(w);
    // The caret starts in the first field: the W-3's control number, the 1096's other ID.
    SelectDialogItemText(s.dialog, s.is1096 ? k1096OtherID : kAlignText, 0, 32767);
    return true;
}

// Whether the other EIN (item 33) is one the form takes.
bool OtherEINAcceptable(const SummaryDialog& s) {
    return utilities::IdentityFieldAcceptable(utilities::IdentityField::EmployerID, ItemText(s.dialog, kOtherEIN));
}

// Runs for Print and for Cancel alike. The record is built from zero, so the texts and flags the
// dialog does not use are stored empty. The old record is read only to supply the other EIN when
// the typed one is refused.
void SaveFields(const SummaryDialog& s) {
    if (s.is1096) return;
    const W3DataRec before = LoadW3Data();
    W3DataRec data{};
    for (int k = 0; k < 7; ++k) data.flags[k] = utilities::CheckBoxOn(s.dialog, kW3Checks[k]);
    ControlHandle c501 = ItemControl(s.dialog, kRadioOtherID);
    data.flags[7] = c501 && GetControlValue(c501) != 0;
    for (int k = 0; k < 4; ++k) data.texts[k] = PStr<50>(ItemText(s.dialog, kW3Texts[k]));
    // An other EIN the form would refuse is not kept (Cancel takes no check).
    if (!OtherEINAcceptable(s)) data.texts[1] = before.texts[1];
    SaveW3Data(data);
}

// The W-3's control number (item 10) and other EIN (item 33) as the W-2
// takes them: one refused is named and keeps the caret.
bool IdentityReadable(const SummaryDialog& s) {
    const struct {
        DialogItemIndex item;
        utilities::IdentityField kind;
    } fields[] = {{kAlignText, utilities::IdentityField::ControlNumber}, {kOtherEIN, utilities::IdentityField::EmployerID}};
    // Checked in the order listed and stopped at the first refusal, so with both fields wrong the
    // user hears about the control number first.
    for (const auto& f : fields) {
        const Str255 text = ItemText(s.dialog, f.item);
        if (utilities::IdentityFieldAcceptable(f.kind, text)) continue;
        utilities::StopMessage(utilities::IdentityRefusedText(f.kind, text));
        SelectDialogItemText(s.dialog, f.item, 0, 32767);
        return false;
    }
    return true;
}

// The order matters. The popup lets go of the menu before the menu is disposed of, and the
// separators go before the dialog, since DisposeDialog disposes of the controls left in its window
// and their handles would then be stale.
void Close(SummaryDialog& s) {
    if (ControlHandle c = ItemControl(s.dialog, kFormsPopup)) SetControlPopupMenuHandle(c, nullptr);
    if (s.forms) {
        // DeleteMenu only removes the menu from the menu list; DisposeMenu is what frees it.
        DeleteMenu(kFormsMenuID);
        DisposeMenu(s.forms);
        s.forms = nullptr;
    }
    MYICONUTILS_KILLICONS(GetDialogWindow(s.dialog));
    for (ControlHandle c : s.separators) DisposeControl(c);
    s.separators.clear();
    DisposeDialog(s.dialog);
    s.dialog = nullptr;
}

void EditTemplate(const SummaryDialog& s) {
    ControlHandle c = ItemControl(s.dialog, kFormsPopup);
    if (!c || GetControlValue(c) == 0) {
        utilities::StopMessage(
            Str255("I can't edit a template you haven't selected...please select one from the menu."));
        return;
    }
    // The layout editor on the chosen template of the government forms folder,
    // with the form window, the parent window, the toolbar and this dialog
    // hidden while it runs (the toolbar stays hidden).
    FSSpec spec{};
    spec.parID = GLOBALVARIABLES_ALTVREFS[7];
    spec.name = Str63(PopupTemplate(s));
    WindowPtr self = GetDialogWindow(s.dialog);
    WindowPtr parent = s.parent ? GetDialogWindow(s.parent) : nullptr;
    if (parent) {
        DeleteMenu(kFormReportMenu);
        if (W2REPORTUTILS_W2PREVWINDOW) HideWindow(W2REPORTUTILS_W2PREVWINDOW);
        HideWindow(parent);
    }
    if (GLOBALVARIABLES_G_TOOLBARWINDOW) HideWindow(GetDialogWindow(GLOBALVARIABLES_G_TOOLBARWINDOW));
    HideWindow(self);
    SETUPLOOPS_SETUPLOOP(false, false, 1, spec);
    // Windows come back from rear to front: the form window, the parent, then this dialog, which
    // so ends up frontmost. InsertMenu does not redraw the menu bar, hence DrawMenuBar.
    if (parent) {
        if (W2REPORTUTILS_TEMPMENU) InsertMenu(W2REPORTUTILS_TEMPMENU, 0);
        DrawMenuBar();
        if (W2REPORTUTILS_W2PREVWINDOW) {
            ShowWindow(W2REPORTUTILS_W2PREVWINDOW);
            SelectWindow(W2REPORTUTILS_W2PREVWINDOW);
        }
        ShowWindow(parent);
        SelectWindow(parent);
    }
    ShowWindow(self);
    SelectWindow(self);
    SetPortWindowPort(self);
}

// The W-3's third-party sick pay and the tax withheld by its payer: amounts
// of money, 0 or more (blank is none). One that is not is named and keeps the
// caret; the ones that are are shown (and so printed) as the form writes
// money.
bool SickPayReadable(SummaryDialog& s) {
    for (const auto& [item, name] : {std::pair{kSickPay, "third-party sick pay"}, {kSickPayTax, "tax withheld by its payer"}}) {
        const Str255 text = ItemText(s.dialog, item);
        LongInt cents = 0;
        // Amounts are read in cents: "1250" gives 125000. If the second field is refused, the
        // first may already have been rewritten as money text, which does no harm because it reads
        // back as the same amount.
        if (!utilities::ReadFieldNumber(text, 2, cents, 0)) {
            utilities::StopMessage(Str255("The " + std::string(name) + " \"" + text.utf8() +
                                          "\" is not an amount of money " +
                                          utilities::RangeText(0.0, utilities::LargestFixedPoint(2)) +
                                          ".  Please type an amount such as 1,250.00, or leave it empty."));
            SelectDialogItemText(s.dialog, item, 0, 32767);
            return false;
        }
        // A blank field passes as no amount but is left blank, so the sheet does not gain a zero
        // nobody typed.
        if (text.bytes().find_first_not_of(" \t") != std::string_view::npos)
            utilities::SetDialogItemString(s.dialog, item, utilities::MoneyText(cents));
    }
    return true;
}

// The event loop of both dialogs. Each pass takes one hit, turns an icon command into an item or
// carries it out, updates radio buttons and check boxes, and goes on to the closing steps only for
// Print or Cancel. After printing, the dialog returns; only Cancel ends the loop.
void Run(bool is1096, DialogPtr parent) {
    SummaryDialog s;
    s.is1096 = is1096;
    s.parent = parent;
    if (!Open(s)) return;
    for (;;) {
        SmallInt command = 0;
        DialogItemIndex item = utilities::NextModalDialogItem(s.dialog, {}, &command);
        if (item == utilities::kIconButtonHit) {
            // Item 0 matches none of the tests further down, so a command handled in the switch
            // goes straight to the next pass. The Print icon sets the item instead and takes the
            // same path as item 1.
            item = 0;
            switch (command - kIconCommandBase) {
                case kPrint: item = kPrint; break;
                // Prints from the fields as they stand: unlike Print, it neither checks nor saves
                // them, and the dialog stays visible.
                case kSample:
                    RememberPopupTemplate(s);
                    ReadSummaryTemplate(PopupTemplate(s));
                    PrintSheet(s);
                    break;
                case kPageAlign:
                    if (is1096)
                        V11W2REPORTS_GETADJUSTMENTS(V11W2REPORTS_VADJUSTMENT, V11W2REPORTS_HADJUSTMENT);
                    else
                        W2REPORTS_GETADJUSTMENTS(W2REPORTS_VADJUSTMENT, W2REPORTS_HADJUSTMENT);
                    SelectDialogItemText(s.dialog, is1096 ? k1096OtherID : kAlignText, 0, 32767);
                    break;
                case kPageSetup: CARBONSUPPORT_HANDLEPAGESETUP(); break;
                case kEditTemplate: EditTemplate(s); break;
                default: break;
            }
        }
        if (item == kRadioFederalID || item == kRadioOtherID) {
            if (ControlHandle a = ItemControl(s.dialog, kRadioFederalID)) SetControlValue(a, item == kRadioFederalID);
            if (ControlHandle b = ItemControl(s.dialog, kRadioOtherID)) SetControlValue(b, item == kRadioOtherID);
        }
        for (DialogItemIndex box : kW3Checks) {
            if (is1096) break;
            // The item after each box counts as a hit on the box too, so item 28 toggles box 27.
            // No two boxes have adjacent numbers, so a hit never belongs to two of them.
            if (item != box && item != box + 1) continue;
            // One kind of payer: ticking one clears the others.
            const bool on = !utilities::CheckBoxOn(s.dialog, box);
            // The new state was read before any box is changed. Clicking the ticked box makes it
            // false, which clears all seven, so having no kind of payer is possible.
            for (DialogItemIndex other : kW3Checks) utilities::SetCheckBox(s.dialog, other, on && other == box);
        }
        if (item != kPrint && item != kCancel) continue;
        // A refused field returns to the loop before the window is hidden or anything is saved,
        // with the caret in that field. The sick pay amounts are looked at only once the identity
        // fields pass.
        if (item == kPrint && !s.is1096 && (!IdentityReadable(s) || !SickPayReadable(s))) continue;
        if (item == kPrint) RememberPopupTemplate(s);
        HideWindow(GetDialogWindow(s.dialog));
        // Saving comes before the Cancel test, so Cancel also keeps the employer's fields.
        SaveFields(s);
        if (item == kCancel) break;
        // Reads the remembered name, not the popup: if nothing is chosen there, the template
        // remembered earlier is loaded. It is read afresh for each sheet, before
        // FillSummaryTemplate fills it.
        ReadSummaryTemplate(Str255(W2REPORTUTILS_THEPOPTIONS.templateFile.name));
        PrintSheet(s);
        ShowWindow(GetDialogWindow(s.dialog));
        SelectWindow(GetDialogWindow(s.dialog));
    }
    Close(s);
}

// Copy 1 of the per-copy texts (the employer block, the state IDs), then the
// filled sheet.
void DrawSheet(bool is1096) {
    // A summary is a single sheet, so only entry 1 of the per-copy arrays is set. They must be set
    // before the PRINTONEFROMQUEUE call, and the template must already be filled.
    const Str255 employer = Str255::fromBytes(EmployerBlock());
    if (is1096) {
        V11W2REPORTS_CNAME[1] = employer;
        V11W2REPORTS_PRINTONEFROMQUEUE(true, false, 1, 1);
    } else {
        W2REPORTS_CNAME[1] = employer;
        W2REPORTS_STATEID[1] = Str255(W2REPORTS_MFSTATEID1);
        W2REPORTS_STATEID2[1] = Str255(W2REPORTS_MFSTATEID2);
        W2REPORTS_PRINTONEFROMQUEUE(false, false, 1);
    }
}

SummaryInputs InputsOfDialog(DialogPtr dialog, bool is1096) {
    // Without a dialog the sheet gets the defaults: empty texts, no flags and the federal ID
    // chosen.
    if (!dialog) return SummaryInputs{};
    SummaryDialog s;
    s.is1096 = is1096;
    s.dialog = dialog;
    return InputsOf(s);
}

}  // namespace

void W2REPORTS_PRINTW31096SUMMARY(bool is1096, DialogPtr parent, const Str255& title) {
    (void)title;
    Run(is1096, parent);
}

void V11W2REPORTS_V11PRINTW31096SUMMARY(bool is1096, DialogPtr parent, const Str255& title) {
    (void)title;
    Run(is1096, parent);
}

// The printing flag is up during both filling and drawing and is lowered at the end, so a return
// added in between would have to lower it as well. The state IDs are looked up only while the
// first one is empty.
void W2REPORTS_HANDLESUMMARYPRINT(bool is1096, DialogPtr dialog) {
    if (W2REPORTS_MFSTATEID1.empty()) W2REPORTS_GETMFSTATEIDS();
    W2REPORTS_G_PRINTINGW3 = true;
    FillSummaryTemplate(is1096, InputsOfDialog(dialog, is1096));
    DrawSheet(is1096);
    W2REPORTS_G_PRINTINGW3 = false;
}

// The 1096 counterpart, with its own printing flag. W2REPORTS_GETMFSTATEIDS serves here too,
// because it sets the state IDs of both units.
void V11W2REPORTS_HANDLESUMMARYPRINT(bool is1096, DialogPtr dialog) {
    V11W2REPORTS_G_PRINTING1096 = true;
    if (V11W2REPORTS_MFSTATEID1.empty()) W2REPORTS_GETMFSTATEIDS();
    FillSummaryTemplate(is1096, InputsOfDialog(dialog, is1096));
    DrawSheet(is1096);
    V11W2REPORTS_G_PRINTING1096 = false;
}
