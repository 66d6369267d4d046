// The send/post set-up (dialog 350): choosing the link kind, the account file
// to post to, a link-format file and the employee list; linking payroll
// variables to accounts; the kind's options; saving and printing the links;
// and exporting one day's posted paychecks as often as wanted. The dialog
// stays open after each export and closes on Done.
#pragma once

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

constexpr SmallInt kExportSetupDialogID = 350;
// Alert 540 (stop): nothing typed to link. ^0 the link kind, ^1 what to type.
constexpr SmallInt kNothingToLinkAlertID = 540;
// Alert 1000 (caution): save before closing; alert 1001 (stop): a question
// in ^0 with OK (1) and Cancel (2).
constexpr SmallInt kSaveChangesAlertID = 1000;
constexpr SmallInt kQuestionAlertID = 1001;
// The help entry of the set-up dialog.
constexpr SmallInt kExportSetupHelpEntry = 154;

// Link kinds (items of the kind menu 690) that the set-up treats apart.
constexpr SmallInt kTextLinkKind = 1;
constexpr SmallInt kCheckWriterLinkKindA = 3;
constexpr SmallInt kCheckWriterLinkKindB = 4;
constexpr SmallInt kZarbLinkKind = 9;
constexpr SmallInt kBigBusinessLinkKind = 10;
constexpr SmallInt kK7LinkKind = 99;

// Items of dialog 350.
enum : SmallInt {
    esExport = 1,
    esDone = 2,
    esOptions = 3,
    esLink = 4,
    esRemove = 5,
    esSave = 6,
    esPrint = 7,
    esAccountFile = 8,
    esVariables = 9,
    esLinks = 10,
    esKindPopup = 11,
    esFormatPopup = 12,
    esListPopup = 13,
    esAccountName = 17,
    esLinksTitle = 18,
    esFirstLabel = 19,
    esSecondLabel = 20,
    esLinkHeading = 21,
    esLinkHint = 22,
    esAltDateCaption = 25,
    esAltDateBox = 26,
    esFirstAccount = 27,
    esSecondAccount = 28,
    esHelp = 29,
    esFrameTop = 30,
    esFrameBottom = 31,
    esSeparator = 32,
    esExportDate = 35,
    esAltDate = 36,
};

// Runs the set-up dialog to its end.
void EXPORTUPDATE_SETUPEXPORT();

// Link (item 4): links the selected payroll variable to the two typed
// accounts (editSelected false), or applies them to the selected link
// (editSelected true; both fields empty delete it). A first account typed in
// square brackets names a transfer account; the name between them must be a
// plain file name (not empty, no ":" or control character, not "." or "..").
void EXPORTUPDATE_MAKEALINK(DialogPtr dialog, bool editSelected);
// Remove (item 5): removes the selected link.
void EXPORTUPDATE_WHACKALINK(DialogPtr dialog);

namespace links::setup {
// The text of a link kind's item in the kind menu (a name of its own for
// kind 99, which the menu does not list).
Str255 LinkKindName(SmallInt kind);
// The first account field's text less the empty "[]" the dialog offers for a
// transfer account, when the person typed beside it rather than between the
// brackets (a click into the field puts the caret after or before them):
// "[]Checking" and "Checking[]" are "Checking", "[][Savings]" is "[Savings]".
// The offer alone and every other text stay as they are.
Str255 WithoutUnusedBrackets(const Str255& typed);
// A typed first account, less brackets left unused (WithoutUnusedBrackets):
// "<NA>" for empty and "[]", else as typed. False
// when it names a transfer account ("[name]") whose name cannot be a file of
// the account file's folder.
bool NormalizeFirstAccount(const Str255& typed, Str255& stored);
// The text that pop-up item 11, 12 or 13 of the running dialog shows.
Str255 ShownPopupText(SmallInt item);
}  // namespace links::setup
