// The printed link lists: the export set-up's format file printed straight
// to the printer, and the designation dialog's summary shown in the report
// preview.
#include "links/LinkListReport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "links/DesignateAccounts.h"
#include "links/ExportUpdate.h"
#include "links/PostingDrivers.h"
#include "links/QuickBooksLink.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

// STR# 527 items of the summary.
constexpr SmallInt kNoNetPayWarning = 1;
constexpr SmallInt kNoGrossPayCaution = 2;
constexpr SmallInt kDeductionCheckTitle = 3;
constexpr SmallInt kContributionCheckTitle = 4;
constexpr SmallInt kNothingFound = 5;
constexpr SmallInt kFirstHint = 6;
constexpr SmallInt kLastHint = 9;
// The four remark codes from here to kContributionOnce are passed to DrawRemark, which takes 0 to
// mean "no text", so none of them may become 0.
constexpr SmallInt kTwoOfOneSide = 10;
constexpr SmallInt kDeductionAsDebit = 11;
constexpr SmallInt kDeductionTwice = 12;
constexpr SmallInt kContributionThrice = 13;
constexpr SmallInt kContributionOnce = 14;
constexpr SmallInt kSecondCautionLine = 21;

Str255 Message(SmallInt item) {
    Str255 text;
    GetIndString(text, kLinkMessages, item);
    return text;
}
// A null list gives an empty string, so a caller can draw or compare the result without its own
// check.
Str255 CellText(ListHandle list, SmallInt row, SmallInt column) {
    Str255 text;
    if (list) UTILITIES_GETSTRINGINLIST(list, Cell{row, column}, text);
    return text;
}

// The report font of the defaults, the line height and the page limit.
struct Page {
    SmallInt family = kFontIDGeneva;
    SmallInt size = 10;
    SmallInt lineHeight = 12;
    SmallInt limit = 0;
    SmallInt y = 0;
};

// Family and size go back to Geneva 10 first, then each is replaced on its own: an empty font name
// or a size of 0 or less in the defaults keeps the built-in value. Without a defaults block both
// stay. The page headers call this, so the settings are made again for each page.
void UseReportFont(Page& page) {
    page.family = kFontIDGeneva;
    page.size = 10;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& d = **TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS);
        if (!Str255(d.reportFontName).empty()) {
            SmallInt family = 0;
            GetFNum(Str255(d.reportFontName), &family);
            page.family = family;
        }
        if (d.reportFontSize > 0) page.size = d.reportFontSize;
    }
    TextFont(page.family);
    TextSize(page.size);
    TextFace(normal);
    FontInfo info{};
    GetFontInfo(&info);
    // The floor of 1 keeps y moving down even if the font reports no metrics; with a height of 0
    // the page limit would never be reached. An ascent of 10, a descent of 3 and no leading give
    // 13.
    page.lineHeight = SmallInt(std::max(1, info.ascent + info.descent + info.leading));
}

void DrawAt(const Str255& text, SmallInt x, SmallInt y) {
    MoveTo(x, y);
    DrawString(text);
}

// ---- The set-up list --------------------------------------------------------------------------------

struct SetupList {
    Page page;
    // The link kind picks the column titles: 9 and 99 have their own pair, and other kinds get
    // "Account:" and "Category:".
    SmallInt kind = 0;
    Str255 formatName;
};

// DRAWEXHEADER of EXPORTUPDATE_PRINTEXPORTLISTREPORT
void DrawSetupHeader(SetupList& s) {
    // The font comes first because the steps below use its line height. With a line height of 12,
    // y goes 15, 27, 51 and leaves at 63, where the first row is drawn.
    UseReportFont(s.page);
    s.page.y = 15;
    const Str255 title("Export Format");
    DrawAt(title, Centre(title), s.page.y);
    s.page.y = SmallInt(s.page.y + s.page.lineHeight);
    Str255 name("\"");
    name += s.formatName;
    name += Str255("\"");
    DrawAt(name, Centre(name), s.page.y);
    s.page.y = SmallInt(s.page.y + 2 * s.page.lineHeight);
    TextFace(underline);
    DrawAt(Str255("Payroll variable:"), 10, s.page.y);
    DrawAt(Str255(s.kind == 9 ? "Credit:" : s.kind == 99 ? "Liability account:" : "Account:"), 150, s.page.y);
    DrawAt(Str255(s.kind == 9 ? "Debit:" : s.kind == 99 ? "Expense account:" : "Category:"), 300, s.page.y);
    TextFace(normal);
    s.page.y = SmallInt(s.page.y + s.page.lineHeight);
}

// ---- The designation summary -------------------------------------------------------------------------

struct Summary {
    Page page;
    SmallInt target = 0;
    // The left edges of the columns: variable, debit flag, account, account name.
    // BROVIKLINK_PRINTEXPORTLIST moves the last three for targets 2 and 3 and must do so before
    // the first header is drawn.
    SmallInt x1 = 10, x2 = 170, x3 = 200, x4 = 300;
    ListHandle variables = nullptr;
    ListHandle links = nullptr;
};

// These two targets get no debit column, no net pay warning and no item check, so a change here
// reaches the header, the link lines and the closing sections together.
bool QIFTarget(const Summary& s) { return s.target == 5 || s.target == 98; }

// The summary's title.
Str255 SummaryTitle() {
    Str255 title("Zeruvu ");
    title += Str255(QUICKBOOKSLINK_LINKTOAPPNAME);
    title += Str255(" Export Format");
    return title;
}

// DRAWEXHEADER of BROVIKLINK_PRINTEXPORTLIST
void DrawSummaryHeader(Summary& s) {
    // This must run before y is advanced, since it sets the line height. It runs again for each
    // new page, and y starts over at 15, which is how Advance gets back to the top.
    UseReportFont(s.page);
    s.page.y = 15;
    const Str255 title = SummaryTitle();
    DrawAt(title, Centre(title), s.page.y);
    s.page.y = SmallInt(s.page.y + s.page.lineHeight);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, date, nullptr);
    Str255 printed("Printed on ");
    printed += date;
    DrawAt(printed, Centre(printed), s.page.y);
    s.page.y = SmallInt(s.page.y + 2 * s.page.lineHeight);
    TextFace(underline);
    DrawAt(Str255("Payroll Variable"), s.x1, s.page.y);
    if (!QIFTarget(s)) DrawAt(Str255("Debit"), s.x2, s.page.y);
    if (s.target == 1) {
        DrawAt(Str255("Account Number"), s.x3, s.page.y);
        DrawAt(Str255("Account Name"), s.x4, s.page.y);
    } else {
        DrawAt(Str255(s.target == 5 ? "Category" : "Account Name"), s.x3, s.page.y);
    }
    TextFace(normal);
    s.page.y = SmallInt(s.page.y + s.page.lineHeight);
}

// Moves lines down; past the limit a new page begins with its header.
void Advance(Summary& s, int lines) {
    // A line exactly on the limit still belongs to the current page. After a break the header has
    // reset y and left the face normal, so callers can draw at s.page.y straight away but must set
    // any bold or italic after this call, not before it.
    s.page.y = SmallInt(s.page.y + lines * s.page.lineHeight);
    if (s.page.y <= s.page.limit) return;
    reportutils::EndReportPage();
    reportutils::StartReportPage();
    DrawSummaryHeader(s);
}

// RETURNBROVIKNETACCT / RETURNBROVIKDEFINCOMEACCT
Str255 LastTotalsAccount(const Summary& s, bool net) {
    // Looks through the rows of kind "1": index "0" is the net side, and any other index counts
    // for the other side. The loop does not stop at a match, so the last matching row decides,
    // even when its account is empty. An empty result is what triggers the warning or the caution.
    Str255 account;
    for (SmallInt row = 0; row < LRowCount(s.links); ++row)
        if (CellText(s.links, row, 1) == "1" && (CellText(s.links, row, 2) == "0") == net)
            account = CellText(s.links, row, 4);
    return account;
}

// COUNTEXISTING
SmallInt CountExisting(const Summary& s, const Str255& kind, const Str255& index, SmallInt& notDebit,
                       SmallInt& debit) {
    SmallInt count = 0;
    // Both counters are cleared here, so callers may reuse their variables. Their sum always
    // equals the returned count.
    notDebit = debit = 0;
    for (SmallInt row = 0; row < LRowCount(s.links); ++row) {
        // Kind and index are compared as text, so the caller must pass them in the form the list
        // holds, such as "2" and "7".
        if (CellText(s.links, row, 1) != kind || CellText(s.links, row, 2) != index) continue;
        ++count;
        if (CellText(s.links, row, 3) == "Y")
            ++debit;
        else
            ++notDebit;
    }
    return count;
}

// The account number in a display text: from the first digit after "to " to the end.
Str255 AccountFromDisplay(const Str255& text) {
    // "Net Pay to 1010" gives "1010". The digit must follow "to " directly; a text without "to ",
    // one that ends there, or one that goes on with another character gives an empty string.
    const std::string all(text.bytes());
    const std::size_t to = all.find("to ");
    if (to == std::string::npos) return Str255();
    const std::size_t from = to + 3;
    // The cast matters for Mac Roman bytes above 127: as a negative char they would be outside the
    // range isdigit accepts.
    if (from >= all.size() || !std::isdigit(static_cast<unsigned char>(all[from]))) return Str255();
    return Str255::fromBytes(all.substr(from));
}

void DrawLink(Summary& s, SmallInt row, SmallInt firstGen, SmallInt firstInc, SmallInt firstWith, SmallInt firstCont) {
    // Kind and index are turned back into a row of the variables list, because the link row holds
    // no variable name of its own. An empty cell reads as 0.
    const SmallInt kind = SmallInt(std::atoi(std::string(CellText(s.links, row, 1).bytes()).c_str()));
    const SmallInt index = SmallInt(std::atoi(std::string(CellText(s.links, row, 2).bytes()).c_str()));
    const SmallInt varRow = links::VariableRowOfLink(kind, index, firstGen, firstInc, firstWith, firstCont);
    // Whatever is neither a deduction nor an employer link is marked "(I)", which includes the
    // totals links.
    const char* prefix = kind == kLinkKindDeduction ? "(D) " : kind == kLinkKindEmployer ? "(E) " : "(I) ";
    TextFace(bold);
    DrawAt(Str255(prefix), s.x1, s.page.y);
    TextFace(normal);
    // There is no MoveTo here: the name goes on where the pen stopped after the prefix, so nothing
    // may move the pen between the two.
    DrawString(CellText(s.variables, varRow, 0));
    if (!QIFTarget(s)) DrawAt(CellText(s.links, row, 3), s.x2, s.page.y);
    // With the flag on, the account is cut out of the display text in column 0; otherwise column 4
    // holds it ready.
    DrawAt(GLOBALVARIABLES_G_FERLOWVERSIONON ? AccountFromDisplay(CellText(s.links, row, 0)) : CellText(s.links, row, 4),
           s.x3, s.page.y);
    DrawAt(CellText(s.links, row, 5), s.x4, s.page.y);
}

// A remark of 0 prints the name alone. The message text follows at the pen position the name
// leaves.
void DrawRemark(Summary& s, const Str255& name, SmallInt remark) {
    DrawAt(name, 30, s.page.y);
    if (remark) {
        TextFace(italic);
        DrawString(Message(remark));
        TextFace(normal);
    }
}

// Walks the variables list once from firstWith to its end, checking the deductions and then, from
// firstCont on, the employer contributions. A healthy deduction has one link that is not a debit;
// a healthy contribution has two, one on each side. Rows that differ are listed by name, and the
// hints follow.
void DrawItemCheck(Summary& s, SmallInt firstWith, SmallInt firstCont) {
    TextFace(italic);
    DrawAt(Message(kDeductionCheckTitle), s.x1, s.page.y);
    TextFace(normal);
    Advance(s, 1);
    // Kind and base change together at firstCont, because the index of a link counts from the
    // start of its own section. With firstCont at 25, row 27 is looked up as kind "3", index "2".
    Str255 kind("2");
    SmallInt base = firstWith;
    // Tells whether the current section has listed a row. It is read at the end of each section to
    // decide on the "nothing found" line, and cleared when the contributions begin.
    bool reported = false;
    const auto nothingFound = [&s] {
        TextFace(bold);
        DrawAt(Message(kNothingFound), 30, s.page.y);
        TextFace(normal);
        Advance(s, 1);
    };
    for (SmallInt r = firstWith; r < LRowCount(s.variables); ++r) {
        // Closes the deductions before the first contribution is checked. If firstCont equals
        // firstWith, this happens on the first pass and the deductions are reported as having
        // nothing found.
        if (r == firstCont) {
            if (!reported) nothingFound();
            Advance(s, 1);
            TextFace(italic);
            DrawAt(Message(kContributionCheckTitle), s.x1, s.page.y);
            TextFace(normal);
            Advance(s, 1);
            kind = Str255("3");
            base = firstCont;
            reported = false;
        }
        SmallInt notDebit = 0, debit = 0;
        const SmallInt count = CountExisting(s, kind, Str255(std::to_string(r - base)), notDebit, debit);
        const bool employer = kind == "3";
        // Here -1 means nothing to report, 0 the name without a text, and a positive value a
        // message item. The order of the tests matters: count 0 is taken out first, so "count < 2"
        // means exactly one link, and by the last two tests a deduction has one link and a
        // contribution two. A contribution with debit 2 and notDebit 0 gets kTwoOfOneSide.
        SmallInt remark = -1;
        if (count == 0)
            remark = 0;
        else if (employer && count < 2)
            remark = kContributionOnce;
        else if ((!employer && count > 1) || (employer && count > 2))
            remark = employer ? kContributionThrice : kDeductionTwice;
        else if (!employer && debit > 0)
            remark = kDeductionAsDebit;
        else if (employer && debit != notDebit)
            remark = kTwoOfOneSide;
        // The test includes 0, because a variable without any link is listed too.
        if (remark >= 0) {
            DrawRemark(s, CellText(s.variables, r, 0), remark);
            reported = true;
            Advance(s, 1);
        }
    }
    if (!reported) nothingFound();
    Advance(s, 1);
    // Keeps the "Hints:" title from standing alone at the foot of a page. With a limit of 690 and
    // a line height of 12, a y of 660 gives 696 and starts a new page.
    if (s.page.y + 3 * s.page.lineHeight > s.page.limit) {
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        DrawSummaryHeader(s);
    }
    TextFace(bold);
    DrawAt(Str255("Hints:"), s.x1, s.page.y);
    TextFace(normal);
    Advance(s, 1);
    for (SmallInt item = kFirstHint; item <= kLastHint; ++item) {
        DrawAt(Message(item), 40, s.page.y);
        Advance(s, 1);
    }
}

}  // namespace

void EXPORTUPDATE_PRINTEXPORTLISTREPORT(SmallInt linkKind) {
    PMPrintSettings settings = nullptr;
    // Cancelling leaves here, before the print mode or the port is touched, so there is nothing to
    // put back.
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    GrafPtr saved = nullptr;
    // The port must be remembered before the printing port is set below, so that it can be
    // restored at the end.
    GetPort(&saved);
    UTILITIES_SETUPPRMODE(true);
    const Rect pageRect = CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    SetupList s;
    s.kind = linkKind;
    s.formatName = links::format::MarkedFormatName();
    DrawSetupHeader(s);
    // The limit is a height counted from the top of the page, with 40 kept free at the foot: a
    // page from 0 to 730 gives 690.
    s.page.limit = SmallInt(pageRect.bottom - pageRect.top - 40);
    ListHandle list = EXPORTUPDATE_THELIST2;
    // Without a list the row count is 0, and a page with just the header is printed.
    const SmallInt rows = list ? LRowCount(list) : 0;
    for (SmallInt row = 0; row < rows; ++row) {
        Str255 variable, account, category;
        EXPORTUPDATE_SPLITSTRING(CellText(list, row, 0), variable, account, category);
        DrawAt(variable, 10, s.page.y);
        DrawAt(account, 150, s.page.y);
        DrawAt(category, 300, s.page.y);
        s.page.y = SmallInt(s.page.y + s.page.lineHeight);
        // A new page is opened only when another row follows, so a list that ends right at the
        // limit leaves no page with a bare header behind.
        if (s.page.y > s.page.limit && row + 1 < rows) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            // Needed on each page: it sets the font again in the newly set port and brings y back
            // to the top.
            DrawSetupHeader(s);
        }
    }
    // The document is closed while its port and the print mode still hold; the mode and the
    // caller's port are restored after that.
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    UTILITIES_SETUPPRMODE(false);
    SetPort(saved);
}

void BROVIKLINK_PRINTEXPORTLIST(ListHandle variables, ListHandle links, SmallInt firstGen, SmallInt firstInc,
                                SmallInt firstWith, SmallInt firstCont) {
    GrafPtr saved = nullptr;
    // Remembered before NewReportDrawingPort, so that the caller's port can come back before the
    // preview opens.
    GetPort(&saved);
    // 1.
    GrafPtr port = reportutils::NewReportDrawingPort();
    reportutils::StartReportPage();
    const Rect pageRect = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    Summary s;
    s.variables = variables;
    s.links = links;
    s.target = GLOBALVARIABLES_MENULINKTO;
    s.page.limit = SmallInt(pageRect.bottom - pageRect.top - 40);
    // 2.
    if (s.target == 2 || s.target == 3) {
        // The three right-hand columns move by 100, which leaves more room for the variable names.
        s.x2 = 270;
        s.x3 = 300;
        s.x4 = 400;
    }
    // 3. and 4.
    DrawSummaryHeader(s);
    for (SmallInt row = 0; links && row < LRowCount(links); ++row) {
        DrawLink(s, row, firstGen, firstInc, firstWith, firstCont);
        Advance(s, 1);
    }
    // 5.
    Advance(s, 1);
    // The net pay warning is left out for the QIF targets, while the caution below applies to all
    // targets.
    if (LastTotalsAccount(s, true).empty() && !QIFTarget(s)) {
        TextFace(bold);
        DrawAt(Str255("Warning: "), s.x1, s.page.y);
        TextFace(normal);
        DrawString(Message(kNoNetPayWarning));
        Advance(s, 2);
    }
    // 6.
    if (LastTotalsAccount(s, false).empty()) {
        TextFace(bold);
        DrawAt(Str255("Caution: "), s.x1, s.page.y);
        // Measured while the face is still bold, since the label was drawn in bold; after
        // TextFace(normal) the second line would no longer line up. The 10 matches s.x1.
        const SmallInt indent = SmallInt(10 + StringWidth(Str255("Caution:  ")));
        TextFace(normal);
        DrawString(Message(kNoGrossPayCaution));
        Advance(s, 1);
        DrawAt(Message(kSecondCautionLine), indent, s.page.y);
        Advance(s, 2);
    }
    // 7. and 8.
    if (!QIFTarget(s) && variables) DrawItemCheck(s, firstWith, firstCont);
    // 9.
    reportutils::EndReportPage();
    HiliteMenu(0);
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    // HandlePreview needs this variable, but its value is not used afterwards.
    bool nextEmployee = false;
    // A named local on purpose: it lives until the function ends and so covers the whole
    // HandlePreview call, which a temporary would not.
    const reportutils::PreviewName named(SummaryTitle());
    HandlePreview(nextEmployee);
    // The recorded pages are needed until the preview is over, so they are released here and not
    // earlier.
    reportutils::DisposePreviewChain();
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}
