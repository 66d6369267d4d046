// Handing a government form to the separate forms program: the exchange
// file of the form (ExchangeExport.h), the forms program's start-up file
// "ZeruvuConfig.ini" that names the form, the data file and the company, and
// the start of the forms program with the start-up file.
//
// The forms program is not part of this system. It is started through the
// launch layer (platform/Launch.h): the program that the setting
// PAYROLL_APP_RFrt names, or else the location saved in 'RFRT' 128 of
// "Pay Defaults". When neither starts it, the user is told plainly that it is
// not installed and the hand-off reports failure.
//
// Both files hold Social Security numbers or point at them: they are made in
// the private exchange folder (yearend::ExchangeFolder, owner-only) under
// names made only by yearend::ExchangeFileName, and are removed when the
// forms program cannot be started; the files of a started hand-off are
// removed at the next hand-off, once the forms program has read them.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"

// The W-2 control number the W-2 linking dialog asks for ("" when none);
// cleared at the start of every hand-off.
extern Str255 RFINDER_G_OUFW2CONTROLNUM;

inline constexpr const char* kFormsStartupFileName = "ZeruvuConfig.ini";
inline constexpr OSType kFormsProgramCreator = FourCC("RFrt");
inline constexpr ResType kFormsRuntimeResType = FourCC("RFRT");
inline constexpr SmallInt kFormsRuntimeResID = 128;
// The forms program's vendor code in the start-up file's "[Info]" section.
inline constexpr const char* kFormsVendorCode = "PR2716";

// Opens a form in the forms program for the employees of the list dataName
// (in the employee folder). False when the forms program could not be started.
bool RFINDER_STARTSIM(const Str255& dataName, const Str255& formName);

// Writes the exchange file of formName for the list dataName and, with year
// 0 (the current report period), starts the forms program on it; another
// year is a tax year, and nothing is started. With useGivenFile the file
// named by spec is written, else formName's ".OUF" in the private exchange
// folder, returned in spec. mode goes to the start-up file; flag is passed
// to the export. True when the user cancelled the W-2 linking dialog (nothing
// written or started) or all went ahead; false when the export failed to
// write its file or the forms program could not be started (the exchange
// file it would have read is removed then).
bool RFINDER_TESTRFRUNTIME(const Str255& formName, const Str255& dataName, FSSpec& spec, bool useGivenFile,
                           SmallInt year, bool flag, SmallInt mode);

// Writes the start-up file for formName and starts the forms program with
// it; false, with the user told and the start-up file removed, when the
// program could not be started.
bool LaunchZavurozarWithForm(const Str255& formName, SmallInt mode);

// Writes the start-up file (replacing the one there) into the private
// exchange folder and returns it in configSpec. Lines end with CR alone;
// characters outside 32-126 are dropped from each line, except that the
// paths of the batch form are kept whole (UTF-8, only control characters
// dropped), so that a folder whose name ends in "ƒ" is still found. mode 2 is
// "Mode=HRHistory", 1 "Mode=History", any other "Mode=Normal"; an empty
// formName writes the batch form for all forms.
OSErr RFINDER_MAKECONFIGREF(FSSpec& configSpec, const Str255& formName, SmallInt mode);

// The saved location of the forms program ('RFRT' 128 of "Pay Defaults", a
// 70-byte FSSpec under "FSSpecHndl"): true with it in spec when it is saved
// and the file is still there.
bool RFINDER_RFFINDRUNTIME(FSSpec& spec);
void RFINDER_RFSAVERUNTIME(const FSSpec& spec);

// The path of a folder with a "/" after it, cut to 255 characters.
Str255 RFINDER_GETPOSIXPATH(LongInt dirID, SmallInt vRefNum);

// The forms program is never taken from inside this program's own folder:
// always fnfErr.
SmallInt RFINDER_RUNZAVUROZARFROMAPPLICATIONPACKAGE();

namespace yearend {
// Removes the start-up file and every exchange file (".OUF") left in the
// private exchange folder by earlier hand-offs.
void RemoveHandOffFiles();
}  // namespace yearend
