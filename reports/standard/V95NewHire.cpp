/*
 * Lists the employees whose hire or return date falls in a period chosen in a dialog, under a
 * header with the company's address, tax numbers and contact person. The dialog runs first and
 * fills a NewHireOptions, which the header reads for its contact lines and NewHireDate reads to
 * accept or reject each employee. The contact data typed there are also written back to the
 * company's record, so they are offered again the next time. Cancelling the dialog or the file
 * prompt ends the report before a drawing port is made.
 */
#include <string>
#include <utility>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "reports/standard/V95Reports.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kNewHireDialog = 3501;
constexpr const char* kTitle = "New Hire Report";

// sinceMode decides which dates count: since alone when it is true, start and end when it is
// false. An empty state means that employees of all states are taken.
struct NewHireOptions {
    bool sinceMode = false;
    LongWord since = 0, start = 0, end = 0;
    Str255 state, contact, title, fax, email, stateEIN, stateUnemp;
};

// The dates made here carry the time 1:01:01, so a stored date of the same day may lie before or
// after them. Comparisons by day therefore need UTILITIES_SAMEDAY, as in InPeriod.
LongWord At(SmallInt year, SmallInt month, SmallInt day) {
    return LongWord(platform::MacSeconds(year, month, day, 1, 1, 1));
}

// Returns true only when the dialog is left with item 1 and its entries are in o. It returns false
// if the dialog can't be loaded or is left with item 2, and then nothing is saved.
bool GetNewHireInformation(NewHireOptions& o) {
    version10CompInfoRec more{};
    // The size is tested before the copy so that a shorter block is not read past its end; in that
    // case the contact fields start out empty.
    if (GLOBALVARIABLES_G_VERSION10COMPINFO && GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof more))
        more = **reinterpret_cast<version10CompInfoRec**>(GLOBALVARIABLES_G_VERSION10COMPINFO);
    DialogPtr d = GetNewDialog(kNewHireDialog, nullptr, WindowPtr(-1));
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    HideDialogItem(d, 18);
    // The contact data are kept with the company in fields of these sizes.
    const std::pair<DialogItemIndex, SmallInt> kept[] = {{11, 32}, {13, 50}, {15, 15}, {17, 50}, {9, 5}};
    // The same lengths come back below, in the PStr sizes of the saved fields and in the cut of
    // the state to 5 bytes, and have to be changed together.
    for (const auto& [item, length] : kept) platform::SetDialogItemLimit(d, item, length);
    utilities::SetDialogItemString(d, 11, Str255(more.contact));
    utilities::SetDialogItemString(d, 13, Str255(more.contactTitle));
    utilities::SetDialogItemString(d, 15, Str255(more.fax));
    utilities::SetDialogItemString(d, 17, Str255(more.email));
    ControlHandle period = nullptr;
    GetDialogItemAsControl(d, 7, &period);
    // 22 stands for the whole year: it matches none of the month, quarter or half-year cases
    // below, so the period stays January to December.
    if (period) SetControlValue(period, 22);
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    utilities::SetDialogItemString(d, 6, reportframe::ShortDate(At(today.year, today.month, 1)));
    utilities::SetDialogItemString(d, 8, Str255(std::to_string(today.year)));
    // Items 4 and 5 exclude each other. The boxes set here must agree with the initial sinceMode
    // of false, since the loop changes them only on a click.
    utilities::SetCheckBox(d, 5, true);
    utilities::SetCheckBox(d, 4, false);
    ShowWindow(GetDialogWindow(d));
    bool sinceMode = false, stateOnly = false;
    DialogItemIndex hit = 0;
    // Only items 1 and 2 leave the loop. An entry that can't be read leads to a message, has its
    // text selected and keeps the dialog open, so the other entries are not lost.
    for (;;) {
        hit = utilities::NextModalDialogItem(d);
        if (hit == 4 || hit == 5) {
            sinceMode = hit == 4;
            utilities::SetCheckBox(d, 4, sinceMode);
            utilities::SetCheckBox(d, 5, !sinceMode);
        } else if (hit == 19) {
            stateOnly = !stateOnly;
            utilities::SetCheckBox(d, 19, stateOnly);
        } else if (hit == 2) {
            break;
        } else if (hit == 1) {
            if (sinceMode) {
                DateTimeRec date{};
                if (!UTILITIES_MYSTRINGTODATE(utilities::DialogItemString(d, 6), date)) {
                    utilities::StopMessage(Str255("Your date can't be read -- please stick to the MM/DD/YY format!"));
                    SelectDialogItemText(d, 6, 0, 32767);
                    continue;
                }
                o.since = At(date.year, date.month, date.day);
            } else {
                // The year: a whole number, its last two digits or the year
                // itself, of a date that can be stored.
                LongInt typed = 0;
                // Two-digit years are completed before the lower limit is tested: 24 becomes 2024
                // and passes, while 150 stays 150 and is refused.
                const bool read = utilities::ReadWholeNumber(utilities::DialogItemString(d, 8), typed, 0,
                                                             utilities::kLastYear);
                const SmallInt year = v95reports::FullYear(SmallInt(typed));
                if (!read || year < utilities::kFirstYear) {
                    utilities::StopMessage(
                        Str255("The year must be a whole number from 1904 to 2039, or its last two digits."));
                    SelectDialogItemText(d, 8, 0, 32767);
                    continue;
                }
                const SmallInt v = period ? GetControlValue(period) : 22;
                SmallInt first = 1, last = 12;
                if (v >= 1 && v <= 12) first = last = v;
                // The values 14 to 17 are the quarters: 15 gives first = 3 * 1 + 1 = 4 and last =
                // 6, April to June.
                if (v >= 14 && v <= 17) first = SmallInt(3 * (v - 14) + 1), last = SmallInt(first + 2);
                if (v == 19) first = 1, last = 6;
                if (v == 20) first = 7, last = 12;
                o.start = At(year, first, 1);
                // The end is the last day of the last month, so February 2024 runs from the 1st to
                // the 29th.
                o.end = At(year, last, v95reports::GETLASTDAY(last, year));
            }
            break;
        }
    }
    // The texts have to be fetched before DisposeDialog, which takes the dialog's items with it.
    if (hit == 1) {
        o.sinceMode = sinceMode;
        o.contact = utilities::DialogItemString(d, 11);
        o.title = utilities::DialogItemString(d, 13);
        o.fax = utilities::DialogItemString(d, 15);
        o.email = utilities::DialogItemString(d, 17);
        // Without the tick in item 19 the state stays empty, even if something was typed in item
        // 9.
        if (stateOnly) o.state.assignBytes(utilities::DialogItemString(d, 9).bytes().substr(0, 5));
        // The contact data are kept with the company.
        more.contact = PStr<32>(o.contact);
        more.contactTitle = PStr<50>(o.title);
        more.fax = PStr<15>(o.fax);
        more.email = PStr<50>(o.email);
        if (GLOBALVARIABLES_THEDEFAULTS)
            EDITCOMPINFO_PUTRESOURCE(Str255(TheDefaults().fileNames[kFileCompany]), GLOBALVARIABLES_ALTVREFS[0],
                                     kCompanyInfo10Type, kCompanyResID, &more, Size(sizeof more),
                                     "version10CompInfoHndl");
        // The copy in memory is brought up to date along with the file, because the dialog fills
        // its fields from this copy. The size test keeps the write within the block.
        if (GLOBALVARIABLES_G_VERSION10COMPINFO && GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof more))
            **reinterpret_cast<version10CompInfoRec**>(GLOBALVARIABLES_G_VERSION10COMPINFO) = more;
    }
    DisposeDialog(d);
    if (hit != 1) return false;
    Str255 second;
    // One call yields both state numbers: the return value is the state EIN, cut to 20 bytes, and
    // second receives the unemployment number.
    o.stateEIN.assignBytes(UTILITIES_RETURNSTATEID(o.state, second).bytes().substr(0, 20));
    o.stateUnemp = second;
    return true;
}

// Both ends of the period count as whole days. A hire date of March 31 at 9:00 is later than an
// end of March 31 at 1:01:01, and only the same-day test lets it in.
bool InPeriod(const NewHireOptions& o, LongWord date) {
    if (o.sinceMode) return date > o.since || UTILITIES_SAMEDAY(date, o.since);
    return (o.start < date && date < o.end) || UTILITIES_SAMEDAY(date, o.start) || UTILITIES_SAMEDAY(date, o.end);
}

// The date that makes the employee a new hire of the period: the hire date,
// or for a rehire the date of the return (the record's latest start of
// employment, which is the hire date until the employee comes back); 0 when
// neither falls in the period or the state is not the one asked for.
LongWord NewHireDate(const NewHireOptions& o, const NewRecord& e) {
    // The two false arguments make the comparison ignore case and accents, so "ca" matches "CA".
    if (!o.state.empty() && !EqualString(o.state, Str255(e.state), false, false)) return 0;
    // The later start is tried first, but the hire date still gets its turn: someone hired in 2020
    // who came back in 2024 is listed with the 2024 date in a report for 2024 and with the hire
    // date in one for 2020.
    if (e.secondDate != 0 && e.secondDate != e.hireDate && InPeriod(o, e.secondDate)) return e.secondDate;
    return InPeriod(o, e.hireDate) ? e.hireDate : 0;
}

}  // namespace

namespace v95reports {
// Century years are leap years only when divisible by 400: February has 28 days in 1900 and 29 in
// 2000. The month is not checked, and a number outside 1 to 12 gives 31.
SmallInt GETLASTDAY(SmallInt month, SmallInt year) {
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month == 2) return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    return 31;
}
// The split lies at 50: 49 becomes 2049 and 50 becomes 1950. Numbers from 100 up and negative ones
// come back unchanged.
SmallInt FullYear(SmallInt typed) {
    if (typed >= 0 && typed < 50) return SmallInt(typed + 2000);
    if (typed >= 50 && typed < 100) return SmallInt(typed + 1900);
    return typed;
}
}  // namespace v95reports

void V95REPORTS_NEWHIREREPORT(WhereMode where, const FSSpec& list) {
    NewHireOptions o;
    if (!GetNewHireInformation(o)) return;
    reportframe::Pen pen;
    pen.text = where == TextFile;
    if (pen.text && !reportutils::AskForTextReportFile(Str255(kTitle), pen.fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Rect r = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    InsetRect(&r, 20, 20);
    pen.lineHeight = pageframe::SetBodyFont();
    auto width = [](const char* s) { return StringWidth(Str255(s)); };
    SmallInt t[6] = {};
    t[1] = r.left;
    t[2] = SmallInt(t[1] + width("Mmmmmmmmmm Mmmmmmmmmmmmmmmmmmm") + 20);
    t[3] = SmallInt(t[2] + width("000-00-0000") + 20);
    t[4] = SmallInt(t[3] + width("(999)999-9999") + 20);
    t[5] = SmallInt(t[4] + width("12/12/1999") + 20);
    const NewCompRec company = pageframe::CurrentCompany();
    const Str255 address2 = pageframe::CompanyAddress2();
    SmallInt page = 0;
    // Prints one header line with a text at the left and a labelled value at the right. An empty
    // value drops its label too, and in a text file the left text must then end the line itself.
    auto row = [&](const Str255& left, const char* label, const Str255& value) {
        pen.left(r.left, left, value.empty() || !pen.text);
        if (!value.empty()) pen.right(r.right, Str255(label) + value, true);
        pen.down();
    };
    auto header = [&] {
        ++page;
        pen.y = 15;
        pen.lineHeight = pageframe::SetBodyFont();
        pen.centred(Str255(kTitle), true);
        pen.down();
        pen.centred(Str255("Printed on: ") + reportframe::Today(), true);
        pen.down();
        row(Str255(company.name), "Contact: ", o.contact);
        row(Str255(company.address), "Title: ", o.title);
        if (!address2.empty()) row(address2, "", Str255());
        row(Str255(company.city) + Str255(", ") + Str255(company.state) + Str255("  ") + Str255(company.zip), "Phone: ",
            Str255(company.phone));
        row(Str255("Federal EIN: ") + Str255(company.ein), "Fax: ", o.fax);
        row(Str255("State EIN: ") + o.stateEIN, "EMail: ", o.email);
        row(Str255("State Unemp#: ") + o.stateUnemp, "", Str255());
        pen.down();
        const char* titles[] = {"Employee Name", "SSN", "Phone #", "Date Hired", "Date of Birth"};
        for (int i = 0; i < 5; ++i) pen.left(t[i + 1], Str255(titles[i]), i == 4, underline);
        if (!pen.text) {
            const SmallInt y = pen.y;
            pen.y = SmallInt(r.bottom - pen.lineHeight);
            pen.left(r.left, Str255(kTitle));
            pen.right(r.right, Str255("Page: ") + Str255(std::to_string(page)));
            pen.y = y;
        }
        pen.down();
    };
    reportutils::StartReportPage();
    header();
    pageframe::ForEachListEmployee(list, false, [&](const Str255&, const NewRecord& e) {
        const LongWord hired = NewHireDate(o, e);
        // 0 means not a new hire, so the employee is passed over before anything is printed.
        if (hired == 0) return;
        pen.left(t[1], Str255(e.name));
        pen.left(t[2], Str255(e.ssn));
        pen.left(t[3], Str255(e.phone));
        pen.left(t[4], reportframe::ShortDate(hired));
        pen.left(t[5], e.birthDate ? reportframe::ShortDate(e.birthDate) : Str255(), true);
        pen.down();
        pen.left(t[1], Str255(e.street), true);
        pen.down();
        pen.left(t[1], Str255(e.city) + Str255(", ") + Str255(e.state) + Str255("  ") + Str255(e.zip), true);
        pen.down(2);
        // An employee takes three lines and a blank one. With at least five line heights left, the
        // block fits above the footer and is not split between pages.
        if (!pen.text && pen.y > r.bottom - 5 * pen.lineHeight) {
            reportutils::EndReportPage();
            reportutils::StartReportPage();
            header();
        }
    });
    pageframe::FinishRun(where, port, saved, pen.fileRef);
}
