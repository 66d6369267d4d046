// A check in memory made of bare lines: kind, item and amount each.
#pragma once

#include <array>
#include <initializer_list>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Memory.h"

namespace testsupport {

// Replaces the check in memory (GLOBALVARIABLES_FIRSTYTD) by these lines.
inline void SetCheckLines(std::initializer_list<std::array<LongInt, 3>> lines) {
    DISKUTILS_DISPOSYTDS();
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    for (const auto& l : lines) {
        auto h = TypedHandle<YTDRecinMem>(NewHandleClear(sizeof(YTDRecinMem)));
        (**h).rec.kind = SmallInt(l[0]);
        (**h).rec.item = SmallInt(l[1]);
        (**h).rec.amount = l[2];
        *link = h;
        link = &(**h).next;
    }
}

}  // namespace testsupport
