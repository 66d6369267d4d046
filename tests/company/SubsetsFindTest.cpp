// Finding an employee by a part of a text.
#include <gtest/gtest.h>

#include "company/LotsOfEmps.h"

namespace {

TEST(StringMatches, PartOfTextIgnoringCaseAndDiacritics) {
    struct Case {
        const char* text;
        const char* pattern;
        bool found;
    } cases[] = {
        {"Smith, John", "smi", true},
        {"Smith, John", "JOHN", true},
        {"Smith, John", "Jones", false},
        {"Smith, John", "", false},          // an empty search finds nothing
        {"Müller, Ann", "MULLER", true},
        {"Ann", "Anne", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LOTSOFEMPS_STRINGMATCHES(Str255(c.text), Str255(c.pattern)), c.found) << c.text << " / " << c.pattern;
}

}  // namespace
