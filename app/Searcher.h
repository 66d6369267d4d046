// Find and Replace (dialog 630): looks through the stored data of the open
// company for a number or a piece of text, and changes what it finds one
// occurrence at a time or all at once. It works on the files themselves:
// the three item files (the item definitions) and, for every employee of a
// chosen employee list, the employee file (the employee record and the item
// settings) and the ".RECS" pay history.
//
// Number mode looks at numbers only (amounts, limits, rates, claims and the
// regular pay), text mode at the employee record's texts only. Posted pay
// history is searched but never changed here: a check's lines have totals,
// registers and liabilities that only the pay-history screen keeps in step.
// Each change is written at once, flushed, and written to the "Payroll Log";
// a change that cannot be written is reported. The loaded employee is saved
// before the dialog opens and loaded again after it closes, so that a later
// save of it does not undo a replacement.
#pragma once

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

constexpr SmallInt kSearchDialog = 630;
constexpr SmallInt kSearchQuestionAlert = 1059;
// Dialog items.
enum : DialogItemIndex {
    kSearchDone = 1,
    kSearchReplaceFind = 2,
    kSearchReplace = 3,
    kSearchReplaceAll = 4,
    kSearchFind = 5,
    kSearchNumberMode = 6,
    kSearchTextMode = 7,
    kSearchFindText = 8,
    kSearchFirstScopeBox = 10,
    kSearchLastScopeBox = 16,
    kSearchListPopup = 18,
    kSearchStatus = 23,
    kSearchReplaceText = 25,
};
// The current scope while the next one is still to be chosen.
constexpr uint8_t kSearchChooseScope = 200;
// What a search in text mode compares the stored amounts with: no amount holds it.
constexpr double kNoSearchValue = -93473476.0;

struct SEARCHDATAREC {
    Str255 findText;
    double searchValue = kNoSearchValue;
    bool numberMode = true;
    LongInt scopeSet = 0;  // bits 0-9
    uint8_t currentScope = kSearchChooseScope;
    FSSpec listFile{};
    SmallInt listRef = -1;
    Str255 fileName;
    LongInt fileDir = 0;
    SmallInt fileRef = -1;
    uint8_t state = kSearchChooseScope;
    LongInt foundPos = 0;
    bool fileChanged = false;   // the open file holds a replacement not yet put in place
    OSErr closeError = noErr;   // a changed file that could not be put in place
};

// The dialog while it is open (nil otherwise).
extern DialogPtr SEARCHER_FINDDIALOG;

// Runs the dialog until it is closed.
void SEARCHER_SEARCHREPLACE();
// Goes on with the search: true at the next occurrence (its message in item
// 23 and SEARCHER_LASTMESSAGE, the file left open just past the record);
// false when every scope of the set has been searched to its end.
bool SEARCHER_DOSEARCH(SEARCHDATAREC& search);
// Item 23 := "Searching..." and the file name, or "Search complete." when empty.
void SEARCHER_UPDSEARCHSTR(const Str255& name);
// find occurs in field, letters compared without regard to case or diacritical marks.
bool SEARCHER_STRINGMATCHES(const Str255& field, const Str255& find);
// Replaces in the record found last. noErr when written; wrPermErr (nothing
// written) for a pay-history line; otherwise the file error.
OSErr SEARCHER_REPLACEIT(SEARCHDATAREC& search, const Str255& replaceText);
// Replaces every further occurrence (the one shown included), pay history
// excepted; count gets how many records were changed. Stops at the first
// change that cannot be written and returns its error.
OSErr SEARCHER_REPLACEALL(SEARCHDATAREC& search, const Str255& replaceText, SmallInt& count);
// Closes the files a search left open.
void SEARCHER_CLOSEFILES(SEARCHDATAREC& search);
// The last message of the search (what item 23 shows).
const Str255& SEARCHER_LASTMESSAGE();
