// The layer's own page setup and print dialogs (ShowPrintDialog in
// Printing.h): their dialog numbers and items, for scripts and tests.
#pragma once

#include "MacTypes.h"

namespace platform {

constexpr SmallInt kPageSetupDialogID = -16010;
constexpr SmallInt kPrintDialogID = -16011;

// Page setup: the paper and the orientation.
enum : SmallInt {
    kPageSetupOK = 1,
    kPageSetupCancel = 2,
    kPageSetupLetter = 4,
    kPageSetupLegal = 5,
    kPageSetupA4 = 6,
    kPageSetupPortrait = 8,
    kPageSetupLandscape = 9,
};

// Print: where to, which pages, how many copies.
enum : SmallInt {
    kPrintOK = 1,
    kPrintCancel = 2,
    kPrintToPrinter = 4,
    kPrintToPDF = 5,
    kPrintAllPages = 7,
    kPrintPageRange = 8,
    kPrintFromPage = 9,
    kPrintToPage = 11,
    kPrintCopies = 13,
};

}  // namespace platform
