// The evaluations section of the HR tab: the employee's next review, two
// pairs of HR dates each switched on by a check box, and the list of his
// past evaluations from his ".EVAL" file.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/NewPrefsStorage.h"
#include "app/TEditor.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "platform/Windows.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// The code counts on these numbers being consecutive: each pair's date items are reached as
// offsets from its check box (89 gives 91 and 93, 94 gives 96 and 98), and loops from 89 to 99
// switch both pairs and the notes button together.
enum : SmallInt {
    kNextReview = 79,
    kHistoryList = 82,
    kPairABox = 89,
    kPairBBox = 94,
    kNotesButton = 99,
};
constexpr SmallInt kEvaluationsSave = 2136;
constexpr SmallInt kPrintCommand = 2131;
// Bits of the HR record's word, one for each pair. Saving sets or clears just these two bits, so
// the other bits of the word go back to the file as they were read.
constexpr LongInt kDatesAOn = 1 << 0;
constexpr LongInt kDatesBOn = 1 << 5;
constexpr const char* kHRDataTypeName = "V14HRDataHndl";
constexpr const char* kVersion10TypeName = "version10DataHndl";

DialogPtr Main() { return EZDialog(); }

// The reference points into the block of the held handle, so the handle must not be null, and a
// reference taken before LoadRecords is dead afterwards because Replace disposes of the old block.
V14HRDataRec& HRData() { return **reinterpret_cast<V14HRDataRec**>(DISKUTILS_G_V14HRDATA); }
version10DataRec& Version10() { return **reinterpret_cast<version10DataRec**>(GLOBALVARIABLES_G_VERSION10DATA); }

// Takes over ownership of the fresh handle: the caller must not dispose of it, and the block held
// before is gone after the call.
void Replace(Handle& held, Handle fresh) {
    if (held) DisposeHandle(held);
    held = fresh;
}

// Zero, the value for no date, gives an empty text. DateToStore turns an empty field back into
// zero, so a date that was never set survives loading and saving unchanged.
Str255 DateText(LongWord date) {
    Str255 text;
    if (date != 0) UTILITIES_DATESTRINGWRAPPER(date, 0, text, nullptr);
    return text;
}

// The date typed in a date item as it is to be stored: 0 for an empty field
// (the date cleared); false, with a message naming the date and the item
// selected, for text that is no date on the calendar.
bool DateToStore(SmallInt item, const char* name, LongWord& date) {
    const Str255 text = utilities::DialogItemString(Main(), item);
    date = 0;
    // A field holding nothing but spaces counts as empty too; the date is already 0 at this point.
    if (text.bytes().find_first_not_of(' ') == std::string_view::npos) return true;
    if (utilities::ReadDate(text, date)) return true;
    utilities::StopMessage(Str255(std::string("The ") + name + " \"" + text.utf8() +
                                  "\" is not a date on the calendar.  Please type a date such as 12/31/2026, or "
                                  "leave it empty."));
    SelectDialogItemText(Main(), item, 0, 32767);
    return false;
}

// A date pair: its check box, the two date items (box + 2, box + 4), the
// items it makes active (box + 1 to box + 4), its flag and its dates.
struct Pair {
    // The field first is the index of the pair's first date in the record's dates: the pair at box
    // 89 uses dates 0 and 1, the pair at box 94 uses dates 2 and 3.
    SmallInt box;
    LongInt flag;
    int first;
    const char* names[2];
};
constexpr Pair kPairs[2] = {{kPairABox, kDatesAOn, 0, {"probation's first date", "probation's last date"}},
                            {kPairBBox, kDatesBOn, 2, {"leave of absence's first date", "leave of absence's last date"}}};

void ActivatePair(const Pair& p, bool on) {
    for (SmallInt item = SmallInt(p.box + 1); item <= p.box + 4; ++item) utilities::EnableDialogItem(Main(), item, on);
}

// Fills the box and the two date fields from the held record. A pair that is switched off shows
// empty fields even when its dates are still in the record, since ReadPair clears the flag and
// leaves the dates.
void ShowPair(const Pair& p) {
    const V14HRDataRec& hr = HRData();
    const bool on = (hr.word & p.flag) != 0;
    utilities::SetCheckBox(Main(), p.box, on);
    for (int i = 0; i < 2; ++i)
        utilities::SetDialogItemString(Main(), SmallInt(p.box + 2 + 2 * i), on ? DateText(hr.dates[p.first + i]) : Str255());
}

// The pair's dates as typed, when it is on; false (a message said why) when one is no date.
bool PairDates(const Pair& p, LongWord (&dates)[2]) {
    // A pair that is off is not checked, so leftover text in its inactive fields cannot block a
    // save. Its dates stay as the caller set them, and ReadPair does not use them.
    if (!utilities::CheckBoxOn(Main(), p.box)) return true;
    for (int i = 0; i < 2; ++i)
        if (!DateToStore(SmallInt(p.box + 2 + 2 * i), p.names[i], dates[i])) return false;
    return true;
}

// Takes the checked dates into the held record. For a pair that is off it clears the flag alone,
// so the dates stored earlier are kept and not overwritten with zeros.
void ReadPair(const Pair& p, const LongWord (&dates)[2]) {
    V14HRDataRec& hr = HRData();
    if (!utilities::CheckBoxOn(Main(), p.box)) {
        hr.word &= ~p.flag;
        return;
    }
    hr.word |= p.flag;
    for (int i = 0; i < 2; ++i) hr.dates[p.first + i] = dates[i];
}

// The employee's HR dates and further data, read into the held records; a
// 'v10d' of the wrong size is named and held zeroed, and stays in the file.
void LoadRecords(const Str255& employee) {
    // Both records start zeroed before the file is opened, so that an employee whose file cannot
    // be opened shows empty fields and not the dates of the employee shown before.
    Replace(DISKUTILS_G_V14HRDATA, NewHandleClear(sizeof(V14HRDataRec)));
    Replace(GLOBALVARIABLES_G_VERSION10DATA, NewHandleClear(sizeof(version10DataRec)));
    diskutils::EmployeeResFork fork(employee, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok()) return;
    fork.use();
    if (Handle h = Get1Resource(kHRDataResType, kEmployeeResID)) {
        // The size is measured before a copy is taken, because HRData reads the block as a whole
        // V14HRDataRec; a shorter block would be read past its end.
        const bool whole = GetHandleSize(h) == Size(sizeof(V14HRDataRec));
        ReleaseResource(h);
        if (whole)
            if (Handle copy = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kHRDataResType, kEmployeeResID, Str255(kHRDataTypeName)))
                Replace(DISKUTILS_G_V14HRDATA, copy);
    }
    if (Handle h = Get1Resource(kVersion10ResType, kEmployeeResID)) {
        const Size size = GetHandleSize(h);
        ReleaseResource(h);
        if (size == Size(sizeof(version10DataRec))) {
            if (Handle copy =
                    PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kVersion10ResType, kEmployeeResID, Str255(kVersion10TypeName)))
                Replace(GLOBALVARIABLES_G_VERSION10DATA, copy);
        } else {
            utilities::StopMessage(Str255("The review record of " + std::string(employee.bytes()) + " is damaged (" +
                                          std::to_string(size) + " bytes); it is left as it is."));
        }
    }
    fork.close();
}

// The form of the item of the menu of forms becomes the current one, marked.
void MakeCurrentForm(SmallInt item) {
    CheckMenuItem(APPRAISALUTILS_MENUOFFORMS, item, true);
    Str255 form;
    GetMenuItemText(APPRAISALUTILS_MENUOFFORMS, item, form);
    APPRAISALUTILS_APPRAISALFILE = PStr<32>(form);
}

// The menu of survey forms, its third item (the first form) the current form.
void BuildFormsMenu() {
    APPRAISER_BUILDMENUOFFORMS();
    // With fewer than three items the menu holds no form, and the current form is left as it is.
    // Command 2135 tests the same count and has a form made first.
    if (!APPRAISALUTILS_MENUOFFORMS || CountMenuItems(APPRAISALUTILS_MENUOFFORMS) < 3) return;
    MakeCurrentForm(3);
}

// Covers the four commands that need an employee. The forms command 2135 is left alone, and the
// Save button 2136 follows MarkChanged and MarkSaved.
void EnableButtons(bool on) {
    for (SmallInt command = 2131; command <= 2134; ++command)
        on ? MYICONUTILS_ENABLEICON(command) : MYICONUTILS_DISABLEICON(command);
}

}  // namespace

void HUMANRESOURCES_V14SETUPEVALUATESCREEN() {
    DialogPtr dialog = Main();
    if (!dialog) return;
    // Cleared first so that a list that could not be made leaves null here, which the users of the
    // list test for before touching it.
    HUMANRESOURCES_G_HRTABDATA.EvaluationList = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kHistoryList, kBasicListKind, 0)) {
        ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, kHistoryList);
        HUMANRESOURCES_G_HRTABDATA.EvaluationList = list;
        // The list stays hidden and does not draw until HUMANRESOURCES_V14LOADEVALUATESCREEN shows
        // the item and turns drawing on.
        if (list) LSetDrawingMode(false, list);
    }
    HideDialogItem(dialog, kHistoryList);
    BuildFormsMenu();
}

// Appends a row for each evaluation read from the employee's evaluation file and does not empty
// the list itself. Callers delete the old rows first, otherwise the history would appear twice.
void HUMANRESOURCES_V14LOADEVALUATELIST() {
    ListHandle list = HUMANRESOURCES_G_HRTABDATA.EvaluationList;
    if (!list) return;
    const Str255 file = Str255(HUMANRESOURCES_G_HRTABDATA.EmployeeName) + kEvaluationSuffix;
    diskutils::EmployeeResFork fork(file, GLOBALVARIABLES_ALTVREFS[1], fsRdPerm);
    if (fork.ok()) {
        fork.use();
        const SmallInt n = Count1Resources(kEvaluationResType);
        for (SmallInt i = 1; i <= n; ++i) {
            // Evaluations are fetched by number, not by position: with three in the file, the
            // numbers 128, 129 and 130 are asked for. One that is not found is passed over.
            Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kEvaluationResType, ResID(127 + i), Str255("EvalHistHndl"));
            if (!h) continue;
            // The last field read starts at byte 58 and takes 33 bytes, a length byte and 32
            // characters, so a block shorter than 91 bytes cannot hold it and gets no row.
            if (GetHandleSize(h) >= 91) {
                LongWord date = 0;
                LongInt score = 0;
                PStr<20> by;
                PStr<32> form;
                std::memcpy(&date, *h, sizeof date);
                std::memcpy(&score, *h + 8, sizeof score);
                std::memcpy(&by, *h + 36, sizeof by);
                std::memcpy(&form, *h + 58, sizeof form);
                const std::string row = std::string(DateText(date).bytes()) + " | Score: " + std::to_string(score) +
                                        " | By: " + std::string(Str255(by).bytes()) + " | Desc: " +
                                        std::string(Str255(form).bytes());
                const SmallInt r = LAddRow(1, LRowCount(list), list);
                LSetCell(row.data(), SmallInt(row.size()), Cell{r, 0}, list);
            }
            ReleaseResource(h);
        }
        fork.close();
    }
    // Printing needs a selected row, and the rows just added are not selected.
    // HandleEvaluationItem turns the button on once a row is chosen.
    MYICONUTILS_DISABLEICON(kPrintCommand);
}

void HUMANRESOURCES_V14LOADEVALUATESCREEN() {
    // This must come before ChooseEmployee: the save writes to the employee name still held in the
    // tab's data, whose edits these are. If the save is refused, the section keeps its employee
    // and fields; if the user answers no, the edits are overwritten by the load below.
    if (TheTabData().changed && utilities::AskQuestion(Str255("Save changes to setup?")) &&
        !HUMANRESOURCES_V14SAVEEVALUATESCREEN())
        return;
    DialogPtr dialog = Main();
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    ShowDialogItem(dialog, kHistoryList);
    if (!APPRAISALUTILS_MENUOFFORMS) BuildFormsMenu();
    if (hr.EvaluationList) LSetDrawingMode(true, hr.EvaluationList);
    hrtab::ChooseEmployee();
    // A count of 0 makes LDelRow delete all rows, so the history is also emptied when settings
    // mode shows no employee.
    if (hr.EvaluationList) LDelRow(0, 0, hr.EvaluationList);
    if (hr.SettingsMode) {
        EnableButtons(false);
        utilities::EnableDialogItem(dialog, kNextReview, false);
        for (SmallInt item = kPairABox; item <= kNotesButton; ++item) utilities::EnableDialogItem(dialog, item, false);
    } else {
        // The records must be read before the fields are filled, since Version10 and ShowPair take
        // their values from the held handles.
        LoadRecords(Str255(hr.EmployeeName));
        HUMANRESOURCES_V14LOADEVALUATELIST();
        utilities::SetDialogItemString(dialog, kNextReview, DateText(Version10().reviewDate));
        for (const Pair& p : kPairs) ShowPair(p);
        EnableButtons(true);
        // EnableButtons has just turned on printing with the others; it goes off again because no
        // row is selected yet.
        MYICONUTILS_DISABLEICON(kPrintCommand);
        utilities::EnableDialogItem(dialog, kNextReview, true);
        for (SmallInt item = kPairABox; item <= kNotesButton; ++item) utilities::EnableDialogItem(dialog, item, true);
        // The loop above made all items from 89 to 99 active. This takes back the date items of a
        // pair whose box is off: with box 94 off, items 95 to 98 become inactive again.
        for (const Pair& p : kPairs) ActivatePair(p, utilities::CheckBoxOn(dialog, p.box));
        SelectDialogItemText(dialog, kNextReview, 0, 32767);
    }
    hrtab::MarkSaved(kEvaluationsSave);
}

// Works in three steps: check all dates typed, take them into the held records, then write both
// records to the employee's file. A failed write returns before MarkSaved, so the section still
// counts as changed and the save can be repeated.
bool HUMANRESOURCES_V14SAVEEVALUATESCREEN() {
    const V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    // With no employee or no held records there is nothing to write. That counts as success, so a
    // caller waiting for the save can go on.
    if (hr.SettingsMode || !DISKUTILS_G_V14HRDATA || !GLOBALVARIABLES_G_VERSION10DATA) {
        hrtab::MarkSaved(kEvaluationsSave);
        return true;
    }
    // Every date typed is checked before anything is taken.
    LongWord review = 0;
    LongWord pairDates[2][2] = {};
    if (!DateToStore(kNextReview, "next review date", review)) return false;
    for (int k = 0; k < 2; ++k)
        if (!PairDates(kPairs[k], pairDates[k])) return false;
    Version10().reviewDate = review;
    for (int k = 0; k < 2; ++k) ReadPair(kPairs[k], pairDates[k]);
    const Str255 employee(hr.EmployeeName);
    diskutils::EmployeeResFork fork(employee, GLOBALVARIABLES_ALTVREFS[1], fsRdWrShPerm);
    if (!fork.ok() && !fork.reopenWithNewMap()) {
        utilities::StopMessage(Str255("The file of " + std::string(employee.bytes()) + " could not be opened."));
        return false;
    }
    fork.use();
    std::string damaged;
    OSErr err = newprefs::PutResource(kHRDataResType, kEmployeeResID, "", *DISKUTILS_G_V14HRDATA,
                                      Size(sizeof(V14HRDataRec)), kHRDataTypeName);
    if (err == noErr) {
        Handle stored = Get1Resource(kVersion10ResType, kEmployeeResID);
        // A missing record is given the right size, so that it passes the test below and a new one
        // is written. A stored record of another size is not overwritten.
        const Size size = stored ? GetHandleSize(stored) : Size(sizeof(version10DataRec));
        if (stored) ReleaseResource(stored);
        if (size != Size(sizeof(version10DataRec))) {
            damaged = "The review record of " + std::string(employee.bytes()) +
                      " is damaged; the next review date was not saved.";
        } else {
            // The review date is put into a copy read from the file now, not into the record held
            // since loading, so the other fields are written back as the file has them at this
            // moment. Without a stored record it goes into a zeroed one.
            std::optional<version10DataRec> rec;
            if (stored)
                if (Handle copy =
                        PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kVersion10ResType, kEmployeeResID, Str255(kVersion10TypeName))) {
                    rec = **reinterpret_cast<version10DataRec**>(copy);
                    DisposeHandle(copy);
                }
            if (!rec) rec = version10DataRec{};
            rec->reviewDate = review;
            err = newprefs::PutResource(kVersion10ResType, kEmployeeResID, "", &*rec, Size(sizeof *rec),
                                        kVersion10TypeName);
        }
    }
    // An error on closing counts as a failed save too, but an earlier write error is the one
    // reported.
    const OSErr closeErr = fork.close();
    if (err == noErr) err = closeErr;
    if (err != noErr) {
        utilities::StopMessage(Str255("The HR dates of " + std::string(employee.bytes()) + " could not be saved (error " +
                                      std::to_string(err) + ")."));
        return false;
    }
    // The HR dates are written by now, and only the review date was left out. The user is told,
    // and the save still counts as done.
    if (!damaged.empty()) utilities::StopMessage(Str255(damaged));
    hrtab::MarkSaved(kEvaluationsSave);
    return true;
}

void HUMANRESOURCES_V14EVALUATIONSCOMMAND(SmallInt command) {
    const V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    switch (command) {
    case 2131: {
        // LGetSelect searches from this cell onward and puts the selected cell into it. With the
        // third row selected, cell.v is 2 and evaluation 130 is printed.
        Cell cell{0, 0};
        if (hr.EvaluationList && LGetSelect(true, &cell, hr.EvaluationList))
            APPRAISER_PRINTREVIEW(Str255(hr.EmployeeName), SmallInt(128 + cell.v));
        return;
    }
    case 2132:
        APPRAISER_ADDREVUEREMINDER(0, Str255(hr.EmployeeName), Str255(hr.EmployeeName));
        return;
    case 2133:
        appraisal::WithMainWindowHidden([&] {
            // The history is read again only when a survey was chosen and processed; otherwise the
            // rows and the selection stay as they are.
            if (APPRAISER_SELECTSURVEY() && APPRAISER_PROCESSSURVEY(Str255(hr.EmployeeName)) && hr.EvaluationList) {
                LDelRow(0, 0, hr.EvaluationList);
                HUMANRESOURCES_V14LOADEVALUATELIST();
            }
        });
        return;
    case 2134:
        if (APPRAISER_CLEAREVALFILE(Str255(hr.EmployeeName)) && hr.EvaluationList) {
            LDelRow(0, 0, hr.EvaluationList);
            HUMANRESOURCES_V14LOADEVALUATELIST();
        }
        return;
    case 2135:
        appraisal::WithMainWindowHidden([] {
            if (APPRAISALUTILS_MENUOFFORMS && CountMenuItems(APPRAISALUTILS_MENUOFFORMS) < 3) {
                if (!APPRAISALUTILS_SAVENEWREVIEW()) return;
                // The first form becomes the current one, so that its questions have a file.
                MakeCurrentForm(CountMenuItems(APPRAISALUTILS_MENUOFFORMS));
            }
            APPRAISALUTILS_SETUPAPPRAISER();
        });
        return;
    // The result can be dropped: a refused save has already shown its message and leaves the
    // section marked changed.
    case 2136: HUMANRESOURCES_V14SAVEEVALUATESCREEN(); return;
    default: return;
    }
}

namespace hrtab {

void HandleEvaluationItem(const EventRecord& event, SmallInt item) {
    DialogPtr dialog = Main();
    switch (item) {
    case kNextReview:
    case kPairABox + 2:
    case kPairABox + 4:
    case kPairBBox + 2:
    case kPairBBox + 4:
        // Only keystrokes that edit text count as a change; a click into the field or an arrow key
        // does not enable the Save button.
        if (HUMANRESOURCES_V14CHECKKEYEVENT(event)) MarkChanged(kEvaluationsSave);
        return;
    case kHistoryList: {
        Cell cell{0, 0};
        ListHandle list = HUMANRESOURCES_G_HRTABDATA.EvaluationList;
        // Runs on each hit in the list, so the print button follows the selection and goes off
        // again when no row is selected.
        list && LGetSelect(true, &cell, list) ? MYICONUTILS_ENABLEICON(kPrintCommand)
                                              : MYICONUTILS_DISABLEICON(kPrintCommand);
        return;
    }
    case kPairABox:
    case kPairBBox: {
        const Pair& p = item == kPairABox ? kPairs[0] : kPairs[1];
        utilities::ToggleCheckBox(dialog, p.box);
        const bool on = utilities::CheckBoxOn(dialog, p.box);
        ActivatePair(p, on);
        // Switching a pair on puts today's date into its empty fields only. Switching it off does
        // not clear them, so a date typed before is still there when the box is checked again.
        if (on) {
            unsigned long now = 0;
            GetDateTime(&now);
            for (SmallInt date : {SmallInt(p.box + 2), SmallInt(p.box + 4)})
                if (utilities::DialogItemString(dialog, date).empty())
                    utilities::SetDialogItemString(dialog, date, DateText(LongWord(now)));
        }
        MarkChanged(kEvaluationsSave);
        return;
    }
    case kNotesButton:
        // The employee's notes in the notes editor; the settings have none
        // (the button is inactive there).
        if (!HUMANRESOURCES_G_HRTABDATA.SettingsMode)
            teditor::EditEmployeeNotes(Str255(HUMANRESOURCES_G_HRTABDATA.EmployeeName), GLOBALVARIABLES_ALTVREFS[1]);
        return;
    default: return;
    }
}

}  // namespace hrtab
