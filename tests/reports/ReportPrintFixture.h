// A fixture for tests of recorded reports and their printing: a scratch home,
// printing reset, the print dialog answered (and counted) by the test, and
// the preview chain disposed of after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Fonts.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"

class ReportPrintFixture : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        platform::ResetPrintingForTesting();
        CARBONSUPPORT_INITIALIZECARBONSUPPORT(0);
        platform::SetPrintDialogAnswerer([this](platform::PrintDialogRequest& r) {
            if (r.kind == platform::PrintDialogKind::Print) ++printDialogs_;
            return acceptPrint_;
        });
    }
    void TearDown() override {
        reportutils::DisposePreviewChain();
        platform::ResetPrintingForTesting();
        ScratchHome::TearDown();
    }

    // Records a report of n pages the way generators do; page i shows text(i)
    // in 12-point Helvetica.
    static void RecordPages(int n, const std::function<std::string(int)>& text) {
        GrafPtr savePort = nullptr;
        GetPort(&savePort);
        GrafPtr port = reportutils::NewReportDrawingPort();
        TextFont(kFontIDHelvetica);
        TextSize(12);
        for (int i = 1; i <= n; ++i) {
            ASSERT_NE(reportutils::StartReportPage(), nullptr);
            MoveTo(36, 36);
            DrawString(Str255(text(i)));
            reportutils::EndReportPage();
        }
        reportutils::DisposeReportDrawingPort(port);
        SetPort(savePort);
    }

    int printDialogs_ = 0;     // print dialogs shown
    bool acceptPrint_ = true;  // how the print dialog is answered
};
