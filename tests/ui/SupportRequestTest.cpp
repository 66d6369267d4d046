// The support request report: the contact details typed go into the open
// company's own file only (cut to their fields), nothing is written when that
// file cannot be opened, the report is printed, and the lists of extensions
// and control panels never make those system folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "company/EditCompInfo.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;

class SupportRequest : public payruntest::SampleCompanyFolders {
protected:
    version10CompInfoRec storedInfo() {
        version10CompInfoRec info{};
        const SmallInt saved = CurResFile();
        const SmallInt ref =
            CARBONSUPPORT_MYOPENRFPERM(Str255(TheDefaults().fileNames[kFileCompany]), GLOBALVARIABLES_ALTVREFS[0], fsRdPerm);
        EXPECT_GT(ref, 0);
        UseResFile(ref);
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyInfo10Type, 128, "version10CompInfoHndl")) {
            if (GetHandleSize(h) >= Size(sizeof info)) info = **TypedHandle<version10CompInfoRec>(h);
            ReleaseResource(h);
        }
        CARBONSUPPORT_MYCLOSERESFILE(ref);
        UseResFile(saved);
        return info;
    }
    bool systemFoldersMade() const { return exists(".local/share/system"); }
};

TEST_F(SupportRequest, TheContactGoesIntoTheCompanyFileCutToItsFields) {
    ASSERT_FALSE(systemFoldersMade());
    const std::string contact = "Patricia Longname-Fairweather-Smythe III";  // 40 characters
    user.waitDialog(kHelpFaxDialog)
        .clickItem(12)
        .type(contact)
        .clickItem(8)
        .clickItem(15)
        .type("Checks print too far to the left.")
        .clickItem(1);
    UTILITIES_DOHELPFAX();
    EXPECT_TRUE(user.finished());
    const version10CompInfoRec info = storedInfo();
    EXPECT_EQ(info.contact.utf8(), contact.substr(0, 32));
    EXPECT_FALSE(platform::LastPrintedPDF().empty());
    EXPECT_FALSE(systemFoldersMade());
}

TEST_F(SupportRequest, NothingIsWrittenWhenTheCompanyFileCannotBeOpened) {
    const std::string defaults = readFile("Documents/Zeruvu Varezev/Defaults ƒ/._Pay Defaults");
    TheDefaults().fileNames[kFileCompany] = PStr<33>("No Such Company");
    user.waitDialog(kHelpFaxDialog).clickItem(12).type("Pat").clickItem(2);
    UTILITIES_DOHELPFAX();  // cancelled: nothing at all
    user.waitDialog(kHelpFaxDialog).clickItem(12).type("Pat").clickItem(1);
    UTILITIES_DOHELPFAX();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(readFile("Documents/Zeruvu Varezev/Defaults ƒ/._Pay Defaults"), defaults);
}

}  // namespace
