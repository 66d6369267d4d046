#include <vector>

#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUtils.h"
#include "platform/MacText.h"
#include "ui/Utilities.h"

OSErr SETPRINTUTILS_VOIDCHECKINLEDGER(LongInt number, LongWord date, const Str255& payee, double amount) {
    const LongInt cents = UTILITIES_ROUND(amount * 100.0);
    return newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            V9Register& e = entries[i];
            if (e.number != number || e.date != date || !EqualString(Str255(e.payee), payee, false, false)) continue;
            if (cents == 0)
                e.flags |= LongInt(1) << kRegFlagVoid;
            else
                e.amount = cents;
            return LongInt(i);
        }
        return LongInt(entries.size());
    });
}
