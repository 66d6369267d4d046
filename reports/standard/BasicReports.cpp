/*
 * Resets the shared 941 record, sets the requested period in it and has the pay history read; the
 * page is delivered only if that read succeeds.
 */
#include "reports/standard/BasicReports.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "reports/standard/Nine41Utils.h"

void BASICREPORTS_PRINT941TO(WhereMode where, SmallInt quarter, SmallInt year, SmallInt month) {
    NFOData& data = NINE41UTILS_THE941DATA;
    // A fresh record keeps the figures of an earlier run out of this one.
    data = NFOData{};
    data.year = year;
    data.quarter = Byte(quarter);
    data.month = Byte(month);
    data.singleMonth = month != 0;
    const DefaultBlock* d =
        GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
    const Str255 list = d ? Str255(d->fileNames[kFileEmployeeList]) : Str255("NONE");
    if (NINE41UTILS_READIN941DATA(list, GLOBALVARIABLES_ALTVREFS[1])) nine41::Deliver941(where);
}

void BASICREPORTS_PRINT941(SmallInt quarter, SmallInt year, SmallInt month) {
    BASICREPORTS_PRINT941TO(Screen, quarter, year, month);
}
