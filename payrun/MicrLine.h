// The bank's magnetic-ink line of a check form: the texts of the fields of
// variable class 20. The E-13B control symbols are written as the letters an
// E-13B font draws as them: "A" transit, "B" amount, "C" on-us, "D" dash.
#pragma once

#include "platform/MacTypes.h"

// Option bits of the MICR record's option word (MICRBankInfoRec::flags).
enum : SmallInt {
    micrFrameTransit = 0,          // frame the transit number ...
    micrTransitWithTransit = 1,    // ... with transit symbols
    micrTransitWithAmount = 2,     // ... with amount symbols (bit 1 clear); else on-us
    micrFrameAccount = 10,         // frame the account number ...
    micrAccountWithTransit = 11,
    micrAccountWithAmount = 12,
    micrFrameCheckNumber = 20,     // the check number between on-us symbols
};

// The text of MICR variable 1 to 16 (check number, empty for a number below 1
// such as a direct deposit's -111; framed transit and account
// numbers, the company's name and address, the bank's texts, the numbers as
// stored); the empty text for any other variable. Reads
// GLOBALVARIABLES_G_MICRBANKINFO, GLOBALVARIABLES_CHECKNUMBER,
// GLOBALVARIABLES_CURRENTCOMPANY and GLOBALVARIABLES_G_VERSION10COMPINFO;
// company values are empty while no company is loaded.
Str255 returnMICRValue(SmallInt variable);

struct NewCompRec;
struct version10CompInfoRec;
namespace checkform {
// Copies of the open company's identity (GLOBALVARIABLES_CURRENTCOMPANY) and
// further data (GLOBALVARIABLES_G_VERSION10COMPINFO); false (record cleared)
// when none is loaded. A handle shorter than its record gives the fields it
// holds and zeros past its end.
bool CurrentCompany(NewCompRec& company);
bool Version10CompInfo(version10CompInfoRec& info);
}  // namespace checkform
