// The HR forms section of the HR tab: the forms of "HRForms.txt" and their
// hand-off, with one employee's data, to the forms program.
#include <string>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "hr/HRForms.h"
#include "hr/HumanResources.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "yearend/FormsLauncher.h"

namespace {

enum : SmallInt { kFormsList = 125, kFillButton = 126, kMasterButton = 127 };
// Matches the PStr<50> fields of the block; a longer field is cut to this length when it closes.
constexpr std::size_t kFieldLength = 50;
constexpr std::size_t kGatheredLength = 255;
constexpr int kFields = 10;
constexpr SmallInt kNormalMode = 0;
constexpr SmallInt kHRHistoryMode = 2;

// A return followed by a line feed is two line ends, so the second one yields a line of its own
// with empty fields.
bool EndsLine(uint8_t byte) { return byte == 3 || byte == 10 || byte == 13; }

void SetCell(ListHandle list, SmallInt row, SmallInt column, const Str255& text) {
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, column}, list);
}

bool FormSelected(Cell& cell) {
    ListHandle list = HUMANRESOURCES_G_HRTABDATA.HRFormsList;
    // The search of LGetSelect starts at the cell passed in, so it is reset to the top; otherwise
    // a selection above an old position would be missed.
    cell = Cell{0, 0};
    return list && LGetSelect(true, &cell, list);
}

void ActivateFillButton() {
    Cell cell{};
    utilities::EnableDialogItem(EZDialog(), kFillButton, FormSelected(cell));
    if (ControlHandle c = EZControl(kFillButton)) FormSelected(cell) ? ActivateControl(c) : DeactivateControl(c);
}

}  // namespace

namespace hrforms {

// Has to run between lines when a reader is used again; otherwise short lines would keep fields of
// the line before.
void LineReader::clear() {
    for (auto& f : block_.fields) f = PStr<50>();
    gathered_.clear();
    field_ = 0;
    any_ = false;
}

void LineReader::closeField() {
    block_.fields[field_] = PStr<50>::fromBytes(std::string_view(gathered_).substr(0, kFieldLength));
    gathered_.clear();
    // The index stops at the last field. On a line with twelve fields the eleventh and twelfth
    // overwrite the tenth, so a long line cannot write past the block.
    if (field_ < kFields - 1) ++field_;
}

// Takes one byte and returns true when it ends the line; the block is then complete. A tab (9)
// closes a field without ending the line. Bytes past kGatheredLength are dropped, but the field's
// end is still found.
bool LineReader::take(uint8_t byte) {
    any_ = true;
    if (byte == 9 || EndsLine(byte)) {
        closeField();
        return EndsLine(byte);
    }
    if (gathered_.size() < kGatheredLength) gathered_.push_back(char(byte));
    return false;
}

bool LineReader::finish() {
    // Nothing taken since the start or the last clear means the text ended on a line end, so no
    // extra empty line is reported.
    if (!any_) return false;
    closeField();
    return true;
}

std::vector<Form> ReadForms(std::string_view text) {
    std::vector<Form> forms;
    LineReader reader;
    auto takeLine = [&] {
        const BuildingBlock& b = reader.block();
        // The fourth field tells whether the line is an HR form. BuildHRFormsList applies the same
        // test and takes the same three fields, so a change here belongs there too.
        if (P7REPORTS_ISHRFORM(Str255(b.fields[3])))
            forms.push_back({Str255(b.fields[1]), Str255(b.fields[6]), Str255(b.fields[0])});
        // Also needed after a line that was not kept, so that its fields do not run into the next.
        reader.clear();
    };
    for (char c : text)
        if (reader.take(uint8_t(c))) takeLine();
    if (reader.finish()) takeLine();
    return forms;
}

}  // namespace hrforms

// Reads one line, a byte at a time, so the file position ends right behind it and the next call
// goes on from there. The block is written on success only; an error or the end of the file leaves
// it as it was.
SmallInt HUMANRESOURCES_READBUILDINGBLOCK(SmallInt refNum, BuildingBlock& block) {
    hrforms::LineReader reader;
    for (;;) {
        uint8_t byte = 0;
        LongInt count = 1;
        const OSErr err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &byte, Str255("raw data"));
        if (err != noErr || count != 1) {
            // A last line without a line end is a line all the same.
            if ((err == noErr || err == eofErr) && reader.finish()) break;
            // A read that gives no byte and no error is reported as the end of the file, so that a
            // caller looping until an error does stop.
            return err != noErr ? err : SmallInt(eofErr);
        }
        if (reader.take(byte)) break;
    }
    block = reader.block();
    return noErr;
}

void BuildHRFormsList(ListHandle list) {
    if (!list) return;
    SmallInt volume = 0;
    LongInt folder = 0;
    if (!P7REPORTS_GETZERUVUFORMSFOLDER(volume, folder, false)) return;  // the start-up has told already
    SmallInt ref = 0;
    if (HOpenDF(volume, folder, Str255(kHRFormsFileName), fsRdPerm, &ref) != noErr) return;
    BuildingBlock block;
    // An error ends the list just as the end of the file does; the rows added so far stay.
    while (HUMANRESOURCES_READBUILDINGBLOCK(ref, block) == noErr) {
        if (!P7REPORTS_ISHRFORM(Str255(block.fields[3]))) continue;
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        SetCell(list, row, 0, Str255(block.fields[1]));
        SetCell(list, row, 1, Str255("4444"));
        SetCell(list, row, 2, Str255(block.fields[6]));
        // Column 3 is the form name that HandleHRFormsItem later reads back from the selected row
        // and passes to the forms program.
        SetCell(list, row, 3, Str255(block.fields[0]));
    }
    FSClose(ref);
}

void LaunchHRZavurozar(const Str255& formName, const Str255& dataName, bool masterList) {
    FSSpec spec{};
    // Failures are told by the hand-off itself.
    RFINDER_TESTRFRUNTIME(formName, dataName, spec, false, 0, false, masterList ? kHRHistoryMode : kNormalMode);
}

void LaunchHRFormForSelectedEmployee(const Str255& formName) {
    Cell employee{0, 0};
    ListHandle employees = GLOBALVARIABLES_EZEMPLIST;
    if (!employees || !LGetSelect(true, &employee, employees)) {
        utilities::NoteMessage(Str255("Please select an employee to process this form for!"));
        return;
    }
    Str255 name;
    UTILITIES_GETSTRINGINLIST(employees, employee, name);
    std::string text(name.bytes());
    // The mark would otherwise become part of the name under which the employee's data is looked
    // for.
    if (!text.empty() && (text[0] == 3 || text[0] == 13)) text.erase(0, 1);  // a row's mark
    LaunchHRZavurozar(formName, Str255::fromBytes(text), false);
}

void HUMANRESOURCES_V16SETUPHRFORMSSCREEN() {
    DialogPtr dialog = EZDialog();
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    // Cleared first, so that a failed set-up leaves a null list, which FormSelected takes as no
    // selection.
    hr.HRFormsList = nullptr;
    if (!dialog || !CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kFormsList, kBasicListKind, 0)) return;
    hr.HRFormsList = CUSTOMLISTS_LISTOFITEM(dialog, kFormsList);
    if (hr.HRFormsList) {
        // Drawing is off while the rows go in and stays off until V15LOADHRFORMSSCREEN shows the
        // item.
        LSetDrawingMode(false, hr.HRFormsList);
        // Adds the three further columns, since BuildHRFormsList writes to columns 0 to 3.
        LAddColumn(3, 1, hr.HRFormsList);
        BuildHRFormsList(hr.HRFormsList);
    }
    HideDialogItem(dialog, kFormsList);
    utilities::EnableDialogItem(dialog, kFillButton, false);
    if (ControlHandle c = EZControl(kFillButton)) DeactivateControl(c);
}

void HUMANRESOURCES_V15LOADHRFORMSSCREEN() {
    // Drawing is switched back on before the item is shown, or the list would appear without its
    // rows.
    if (ListHandle list = HUMANRESOURCES_G_HRTABDATA.HRFormsList) LSetDrawingMode(true, list);
    ShowDialogItem(EZDialog(), kFormsList);
    ActivateFillButton();
}

namespace hrtab {

void HandleHRFormsItem(SmallInt item) {
    switch (item) {
    case kFormsList: ActivateFillButton(); return;
    case kFillButton: {
        Cell form{};
        if (!FormSelected(form)) return;
        Str255 formName;
        UTILITIES_GETSTRINGINLIST(HUMANRESOURCES_G_HRTABDATA.HRFormsList, Cell{form.v, 3}, formName);
        LaunchHRFormForSelectedEmployee(formName);
        return;
    }
    case kMasterButton: LaunchHRZavurozar(Str255(), Str255("Master List"), true); return;
    default: return;
    }
}

}  // namespace hrtab
