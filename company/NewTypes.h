// The loaded employee's pay-history totals: gross, adjusted gross and net for
// the year to date and the fiscal year to date, and the totals of the five
// built-in pay lines and of advance earned-income-credit payments. Amounts are
// cents, hours thousandths of an hour. Filled when an employee is loaded
// (company/DiskUtils.h) and advanced by posting.
#pragma once

#include "platform/MacTypes.h"

extern int64_t NEWTYPES_YTDGROSS;
extern int64_t NEWTYPES_YTDADJGROSS;
extern int64_t NEWTYPES_YTDNET;
extern int64_t NEWTYPES_FYTDGROSS;
extern int64_t NEWTYPES_FYTDADJGROSS;
extern int64_t NEWTYPES_FYTDNET;

extern int64_t NEWTYPES_GENYTD;
extern int64_t NEWTYPES_GENHOURSYTD;
extern int64_t NEWTYPES_GENOTYTD;
extern int64_t NEWTYPES_GENOTHOURSYTD;
extern int64_t NEWTYPES_GENDOTYTD;
extern int64_t NEWTYPES_GENDOTHOURSYTD;
extern int64_t NEWTYPES_GENCOMMYTD;
extern int64_t NEWTYPES_GENBONYTD;
extern int64_t NEWTYPES_EICPAYMENTYTD;

extern int64_t NEWTYPES_GENFYTD;
extern int64_t NEWTYPES_GENHOURSFYTD;
extern int64_t NEWTYPES_GENOTFYTD;
extern int64_t NEWTYPES_GENOTHOURSFYTD;
extern int64_t NEWTYPES_GENDOTFYTD;
extern int64_t NEWTYPES_GENDOTHOURSFYTD;
extern int64_t NEWTYPES_GENCOMMFYTD;
extern int64_t NEWTYPES_GENBONFYTD;
extern int64_t NEWTYPES_EICPAYMENTFYTD;

// Sets the six gross and net totals to 0.
void NEWTYPES_CLEARGROSSANDNET();
// Sets the eighteen totals of the built-in pay lines to 0.
void NEWTYPES_CLEARGENERALTOTALS();
