// A small fixture for the year-end summaries, the queue report and the 1099
// import: the sample company open, and queued forms made from a few texts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "layout/LayoutWriter.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"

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

// A 1099 template of two forms a sheet: the recipient's name in each copy.
inline LayoutDocument TwoUpRecipientTemplate() {
    LayoutDocument doc;
    for (SmallInt copy = 1; copy <= 2; ++copy) {
        LayoutField f;
        f.rec.kind = f.rec.group = yearend::kFormDataField;
        f.rec.itemNumber = yearend::k1099RecipientName;
        f.rec.top = SmallInt(100 + 300 * (copy - 1));
        f.rec.left = 40;
        f.rec.fontName = PStr<20>("Helvetica");
        f.rec.fontSize = 10;
        f.rec.label = PStr<20>("Name " + std::to_string(copy));
        doc.fields.push_back(f);
    }
    return doc;
}

class SampleCompanyReports : public payruntest::SampleCompany {
protected:
    static void queueW2s(const std::vector<yearend::W2QData>& records) {
        for (const auto& r : records) ASSERT_TRUE(yearend::WriteW2QueueRecord(r, -1));
    }
    static std::string dataFolder() { return platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]); }
};

}  // namespace yearendtest
