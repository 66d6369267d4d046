// A small fixture for the year-end summaries, the queue report and the 1099
// import: the sample company open, and queued forms made from a few texts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/payrun/SampleCompanyFixture.h"
#include "yearend/FormData.h"

namespace yearendtest {

using Fields = std::vector<std::pair<int, std::string>>;

// A queued W-2 with these field texts (field number, UTF-8 text).
inline yearend::W2QData W2(const Fields& fields) {
    yearend::FormTexts form;
    form.year = 2026;
    for (const auto& [n, text] : fields) form.text[std::size_t(n)] = text;
    return yearend::W2QDataFromForm(form);
}
// A queued 1099 with these field texts.
inline yearend::New1099QueueRec Ten99(const Fields& fields, int fieldCount = 25) {
    yearend::FormTexts form;
    form.year = 2026;
    form.fieldCount = fieldCount;
    for (const auto& [n, text] : fields) form.text[std::size_t(n)] = text;
    return yearend::Rec1099FromForm(form);
}

class SampleCompanyReports : public payruntest::SampleCompany {
protected:
    static void queueW2s(const std::vector<yearend::W2QData>& records) {
        for (const auto& r : records) ASSERT_TRUE(yearend::WriteW2QueueRecord(r, -1));
    }
    static std::string dataFolder() { return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]); }
};

}  // namespace yearendtest
