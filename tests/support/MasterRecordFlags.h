// Changes an employee file's master record on disk as saving the employee
// would: one bit of its flag word set.
#pragma once

#include <gtest/gtest.h>

#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"

namespace testsupport {

inline void SetMasterFlag(LongInt folder, const char* employeeFile, int bit) {
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, folder, Str255(employeeFile), fsRdWrPerm, &ref), noErr);
    NewRecord rec{};
    LongInt count = sizeof rec;
    ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")), noErr);
    rec.flags |= LongInt(1) << bit;
    count = sizeof rec;
    ASSERT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
}

}  // namespace testsupport
