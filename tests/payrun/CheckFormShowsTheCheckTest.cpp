// What a check must show, checked when it is printed whatever the check
// form's file says: the sample company's "Voucher Check" with one bit or one
// byte of a field changed (the amount in figures, the amount in words, the
// fields beside them, a stub's column) or without its stubs still loads, and
// every print path (Print Check, Print All, the payroll wizard, the reprint
// from the pay history) refuses it naming the form, the field and why:
// nothing is printed and nothing is posted. The form as shipped prints and posts by each path.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/MainMenus.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/V17Wizard.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kForm = "Voucher Check";
const char* const kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

// Places of a stored field record (big-endian) that the damages change.
constexpr std::size_t kTopAt = 0, kLeftAt = 2, kKindAt = 4, kGroupAt = 6, kVariableAt = 8, kSizeAt = 36;

// One damage: the field (by the variable it holds as shipped: class,
// variable, which of the fields of that variable), the byte of its record
// changed (xor mask) and the reason the refusal gives ("#" stands for the
// field's number). The field 0 of a variable stands for every field of the
// form that prints a stub (the detail columns, the income slots), each taken
// out of the file whole.
struct Damage {
    const char* what;
    SmallInt group;
    LongInt variable;
    int nth;
    std::size_t at;
    uint8_t mask;
    const char* why;
};

const Damage kDamages[] = {
    {"the amount in figures holds the gross pay", 4, 7, 1, kVariableAt + 3, 0x01,
     "# prints the gross pay where the check's net pay in figures belongs"},
    {"the amount in figures holds the hours", 4, 7, 1, kKindAt + 1, 0x02,
     "# prints the check's hours where the check's net pay in figures belongs"},
    {"the amount in figures holds the year's net pay", 4, 7, 1, kKindAt + 1, 0x03,
     "# prints a year-to-date net pay where the check's net pay in figures belongs"},
    {"the amount in figures is no text", 4, 7, 1, kKindAt, 0x01,
     "# prints nothing (it is no text field) where the check's net pay in figures belongs"},
    {"the amount in figures holds an item", 4, 7, 1, kGroupAt + 1, 0x01,
     "no field prints the check's net pay in figures beside the amount in words (field 18)"},
    {"the amount in figures above the page", 4, 7, 1, kTopAt, 0x80,
     "# (the amount in figures) lies off the form's page, at -32676, 480"},
    {"the amount in figures right of the page", 4, 7, 1, kLeftAt, 0x10,
     "# (the amount in figures) lies off the form's page, at 92, 4576"},
    {"the amount in figures in 267 points", 4, 7, 1, kSizeAt, 0x01,
     "# (the amount in figures) is set in a size of 267 points, not 0 to 128"},
    {"the amount in words holds the date", 4, 8, 1, kVariableAt + 3, 0x01, "no field prints the amount in words"},
    {"the amount in words is no text", 4, 8, 1, kKindAt, 0x01, "# (the amount in words) is no text field"},
    {"the amount in words above the page", 4, 8, 1, kTopAt, 0x80,
     "# (the amount in words) lies off the form's page, at -32650, 12"},
    {"the check number holds the net pay", 4, 5, 1, kVariableAt + 3, 0x02,
     "# and field 17 both print the net pay in figures on the check"},
    {"the date holds the amount in words", 4, 9, 1, kVariableAt + 3, 0x01,
     "# and field 18 both print the amount in words"},
    {"the employee's stub without its incomes", 4, 14, 1, kKindAt, 0x01, "# (a column of the stub) is no text field"},
    {"the company's stub's deductions off the page", 4, 16, 2, kLeftAt, 0x40,
     "# (a column of the stub) lies off the form's page, at 544, 16714"},
    {"the voucher without its stubs", 4, 14, 0, 0, 0,
     "it is a voucher form and no field prints its stub (the detail columns or the income slots)"},
};

int16_t Int16At(const std::string& bytes, std::size_t at) {
    return int16_t((uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]));
}
int32_t Int32At(const std::string& bytes, std::size_t at) {
    return int32_t((uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
                   (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3])));
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CheckFormShowsTheCheck : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[4], Str255(kForm), &spec), noErr);
        path_ = platform::PathOfSpec(spec);
        shipped_ = Contents(path_);
        ASSERT_GT(shipped_.size(), std::size_t(kTemplateHeaderSize));
        ASSERT_EQ((shipped_.size() - kTemplateHeaderSize) % sizeof(TemplateRec), 0u);
    }
    void TearDown() override {
        GLOBALVARIABLES_EZDATAHANDLE = nullptr;
        if (tab_) {
            reinterpret_cast<VOVudDLogRec*>(*tab_)->~VOVudDLogRec();
            DisposeHandle(tab_);
        }
        SampleCompany::TearDown();
    }

    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }

    // The number (from 1) of the nth field of the shipped form that holds
    // the variable; 0 when there is none.
    int fieldOf(SmallInt group, LongInt variable, int nth) const {
        const std::size_t count = (shipped_.size() - kTemplateHeaderSize) / sizeof(TemplateRec);
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t at = kTemplateHeaderSize + n * sizeof(TemplateRec);
            if (Int16At(shipped_, at + kGroupAt) == group && Int32At(shipped_, at + kVariableAt) == variable &&
                --nth == 0)
                return int(n + 1);
        }
        return 0;
    }
    // The form's file with the damage (none: as shipped), loaded as the
    // program loads it: it is taken without a word.
    void loadForm(const Damage* damage) {
        std::string bytes = shipped_;
        if (damage && damage->nth == 0) {
            std::string kept = bytes.substr(0, kTemplateHeaderSize);
            for (std::size_t at = kTemplateHeaderSize; at < bytes.size(); at += sizeof(TemplateRec)) {
                const int16_t group = Int16At(bytes, at + kGroupAt);
                const int32_t variable = Int32At(bytes, at + kVariableAt);
                if ((group == 4 && variable >= 14 && variable <= 19) || group == 11) continue;
                kept += bytes.substr(at, sizeof(TemplateRec));
            }
            ASSERT_LT(kept.size(), bytes.size()) << "the shipped form prints stubs";
            bytes = kept;
        } else if (damage) {
            const int field = fieldOf(damage->group, damage->variable, damage->nth);
            ASSERT_GT(field, 0);
            bytes[kTemplateHeaderSize + std::size_t(field - 1) * sizeof(TemplateRec) + damage->at] ^= char(damage->mask);
        }
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
        const std::size_t alerts = platform::ShownAlerts().size();
        ReadTemplateFile(Str255(kForm), GLOBALVARIABLES_ALTVREFS[4]);
        ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
        ASSERT_EQ(platform::ShownAlerts().size(), alerts);
    }
    std::string refusal(const Damage& d) const {
        std::string why = d.why;
        if (const std::size_t mark = why.find('#'); mark != std::string::npos)
            why.replace(mark, 1, "field " + std::to_string(fieldOf(d.group, d.variable, d.nth)));
        return std::string("The check form \"") + kForm + "\" is damaged or incomplete and cannot be used: " + why + ".";
    }
    // The books: the employees' files and pay histories, the check register
    // and the liability registers.
    static std::map<std::string, std::string> books() {
        std::map<std::string, std::string> out;
        for (const LongInt folder : {GLOBALVARIABLES_ALTVREFS[1], GLOBALVARIABLES_ALTVREFS[2],
                                     newutils::RegistersFolder(), liabilityregs::RegistersFolder()})
            for (const auto& e : fs::recursive_directory_iterator(platform::PathOfDirID(folder)))
                if (e.is_regular_file() && e.path().filename().string().front() != '.')
                    out[e.path().string()] = Contents(e.path());
        return out;
    }
    // The checks posted to the employees' pay histories, in all.
    static std::size_t posted() {
        std::size_t n = 0;
        for (const char* name : kEmployees) n += history(name).size();
        return n;
    }

    // Each damage refused by the print path, then the form as shipped
    // printed by it: the path's script and run (given whether the form is
    // refused), and how many checks the shipped form posts.
    void everyDamageThenTheShippedForm(const std::function<void(bool refused)>& print, std::size_t postedByShipped) {
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(d.what);
            loadForm(&d);
            if (HasFatalFailure()) return;
            const auto before = books();
            const LongInt number = GLOBALVARIABLES_CHECKNUMBER;
            const std::size_t checks = posted();
            platform::ResetPrintingForTesting();
            platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
            const std::size_t alerts = platform::ShownAlerts().size();
            user.clear();
            print(true);
            EXPECT_TRUE(user.finished()) << user.describeScreen();
            bool told = false;
            for (std::size_t k = alerts; k < platform::ShownAlerts().size(); ++k)
                told = told || platform::ShownAlerts()[k].texts.at(0) == refusal(d);
            EXPECT_TRUE(told) << refusal(d);
            EXPECT_TRUE(platform::PrintedPDFs().empty());
            EXPECT_EQ(posted(), checks);
            EXPECT_EQ(books(), before);
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, number);
        }
        SCOPED_TRACE("as shipped");
        loadForm(nullptr);
        if (HasFatalFailure()) return;
        const std::size_t checks = posted();
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        user.clear();
        print(false);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_FALSE(platform::PrintedPDFs().empty());
        EXPECT_EQ(posted(), checks + postedByShipped);
    }

    std::string path_;
    std::string shipped_;
    Handle tab_ = nullptr;
};

// Every damage names the field of the shipped form it was made in.
TEST_F(CheckFormShowsTheCheck, EachDamageIsMadeInTheFieldItNames) {
    EXPECT_EQ(fieldOf(4, 7, 1), 17);
    EXPECT_EQ(fieldOf(4, 8, 1), 18);
    for (const Damage& d : kDamages) {
        if (d.nth > 0) { EXPECT_GT(fieldOf(d.group, d.variable, d.nth), 0) << d.what; }
    }
}

TEST_F(CheckFormShowsTheCheck, PrintCheckRefusesAFormThatDoesNotShowTheCheck) {
    open(kEmployees[0]);
    ASSERT_FALSE(HasFatalFailure());
    everyDamageThenTheShippedForm(
        [&](bool refused) {
            if (refused) user.alertButton(1);
            PMPrintSettings settings = nullptr;
            EXPECT_EQ(SETPRINTUNIT_STUFFTEMPREC(false, false, settings), !refused);
            if (settings) PMRelease(settings);
        },
        1);
}

TEST_F(CheckFormShowsTheCheck, PrintAllRefusesAFormThatDoesNotShowTheCheck) {
    queueChecks(std::vector<const char*>{kEmployees[0]});
    ASSERT_FALSE(HasFatalFailure());
    everyDamageThenTheShippedForm(
        [&](bool refused) {
            user.clickItem(1).clickItem(2);  // the print options, the summary's destination
            if (refused)
                user.alertButton(1);
            else
                user.clickItem(1);  // the printed checks: recorded
            PRINTQUEUEUNIT_PRINTQUEUE(false);
        },
        1);
}

TEST_F(CheckFormShowsTheCheck, TheWizardRefusesAFormThatDoesNotShowTheCheck) {
    queueChecks(kEmployees);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : kEmployees)
        for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
    for (SmallInt id = 1; id <= 3; ++id) QUEUEUTILS_CHANGEQUEUEPROCESS(id, qpPrint);
    everyDamageThenTheShippedForm(
        [&](bool refused) {
            // The print options; the form refused before the summary's
            // destination is asked and the checks told left in the queue
            // after it, or the checks printed correctly.
            if (refused)
                user.clickItem(1).alertButton(1).clickItem(2).alertButton(1);
            else
                user.clickItem(1).clickItem(2).alertButton(1);
            EXPECT_EQ(V17WIZARD_V17PRINTQUEUE(), !refused);
        },
        3);
}

TEST_F(CheckFormShowsTheCheck, TheReprintRefusesAFormThatDoesNotShowTheCheck) {
    open(kEmployees[0]);
    ASSERT_FALSE(HasFatalFailure());
    PMPrintSettings settings = nullptr;
    ASSERT_TRUE(SETPRINTUNIT_STUFFTEMPREC(false, false, settings));
    if (settings) PMRelease(settings);
    ASSERT_EQ(history(kEmployees[0]).size(), 1u);
    GLOBALVARIABLES_TODAYSDATE2 = history(kEmployees[0])[0].index.postingDate;
    tab_ = NewHandleClear(sizeof(VOVudDLogRec));
    ASSERT_NE(tab_, nullptr);
    new (*tab_) VOVudDLogRec();
    GLOBALVARIABLES_EZDATAHANDLE = tab_;
    TheTabData().title = Str255(kEmployees[0]);
    // The check-form menu marks the current form, which the reprint offers.
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
    for (SmallInt item = 1; item <= CountMenuItems(forms); ++item) {
        Str255 text;
        GetMenuItemText(forms, item, text);
        CheckMenuItem(forms, item, EqualString(text, Str255(kForm), false, false));
    }
    everyDamageThenTheShippedForm(
        [&](bool refused) {
            user.clickItem(1);  // the form chosen: the current one
            if (refused) user.alertButton(1);
            NEWEDITYTD_HANDLEREPRINT();
        },
        0);
}

}  // namespace
