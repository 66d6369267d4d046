// The W-2 report of the Reports list: with W-2s queued it offers the W-3
// summary or the queue, without any it offers to make the W-2s (the form
// window, which starts with the box mapping).
#include <gtest/gtest.h>

#include <string>

#include "reports/framework/P7Reports.h"
#include "tests/reports/ReportsTabFixture.h"
#include "yearend/FormData.h"
#include "yearend/W3Summary.h"

namespace {

class W2ReportDispatch : public reportstab::ReportsTab {
protected:
    void SetUp() override {
        ReportsTab::SetUp();
        openTab();
        CacheReports();
        if (LRowCount(reportsList()) > 0) LDelRow(0, 0, reportsList());
        P7REPORTS_BUILDREPORTSLISTFROMCACHE(-1);
        TheTabData().title = Str255("Baker, Ann");
        ListHandle list = reportsList();
        const SmallInt row = LAddRow(1, LRowCount(list), list);
        const std::string title = "W-2 Forms", number = "27";
        LSetCell(title.data(), SmallInt(title.size()), Cell{row, 0}, list);
        LSetCell(number.data(), SmallInt(number.size()), Cell{row, 1}, list);
        Cell c{0, 0};
        while (LGetSelect(true, &c, list)) LSetSelect(false, c, list);
        LSetSelect(true, Cell{row, 0}, list);
        // No date limit.
        GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = GetControlValue(control(25));
        SetControlValue(control(25), 1);
        P7REPORTS_HANDLEREPORTSDIALOG(25, EventRecord{});
        SetControlValue(control(34), 0);
        setText(36, "");
    }
};

TEST_F(W2ReportDispatch, AsksByWhetherW2sAreQueued) {
    struct Case {
        const char* what;
        bool queued;
        DialogItemIndex button;
        SmallInt alert;          // the alert asked
        bool summary;            // the W-3 dialog came
        bool formWindow;         // the W-2 form window opened: its box mapping comes first (none here: a message)
    } cases[] = {
        {"no queue, cancel", false, 2, 286, false, false},
        {"no queue, make W-2s", false, 1, 286, false, true},
        {"queue, cancel", true, 2, 287, false, false},
        {"queue, W-3 summary", true, 1, 287, true, false},
        {"queue, the queued forms", true, 3, 287, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], Str255(yearend::kW2QueueName));
        if (c.queued) {
            yearend::FormTexts form;
            form.text[9] = "1.00";
            ASSERT_TRUE(yearend::WriteW2QueueRecord(yearend::W2QDataFromForm(form), -1));
        }
        user.clear();
        user.waitAlert().alertButton(c.button);
        if (c.summary) user.waitDialog(yearend::kW3DialogID).clickItem(2);
        if (c.formWindow) user.waitAlert().alertButton(1);
        const std::size_t before = platform::ShownAlerts().size();
        P7REPORTS_HANDLEREPORTPREP(5, false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1 + (c.formWindow ? 1 : 0));
        EXPECT_EQ(platform::ShownAlerts()[before].alertID, c.alert);
        if (c.formWindow) {
            const platform::ShownAlert& shown = platform::ShownAlerts()[before + 1];
            ASSERT_FALSE(shown.texts.empty());
            EXPECT_NE(shown.texts[0].find("box mapping"), std::string::npos) << shown.texts[0];
        }
        EXPECT_EQ(p7reports::LastDispatch().number, 27);
    }
}

}  // namespace
