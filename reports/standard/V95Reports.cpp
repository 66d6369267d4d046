/*
 * Turns a range of the tab-delimited posting exchange file into a summary that is drawn on pages
 * or written to a text file. READABIT delivers one field at a time, and
 * V95REPORTS_BROVIKLINKREPORT places it by its number within the transaction: the first six are
 * heading fields, the later ones splits that BreakStringIntoSplits cuts into four. The reader
 * works from the open fork's current position, so the report sets that position once and then lets
 * reading move it on. PostingSummary is the standalone way in and covers the whole file.
 */
#include "reports/standard/V95Reports.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "links/BrovikLink.h"
#include "links/BrovikPosting.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kTitle = "Export to Brovik Report";

// The four parts of a split (separated by byte 7); missing parts are empty.
void BreakStringIntoSplits(const Str255& text, Str255 (&parts)[4]) {
    std::string_view rest = text.bytes();
    for (Str255& part : parts) {
        const std::size_t bell = rest.find('\7');
        part.assignBytes(rest.substr(0, bell));
        // With no separator left the remainder becomes empty, so later parts come out empty: "12",
        // byte 7, "Rent" gives "12", "Rent" and two empty parts. Text after a fourth separator is
        // dropped.
        rest = bell == std::string_view::npos ? std::string_view() : rest.substr(bell + 1);
    }
}

}  // namespace

namespace v95reports {

bool READABIT(SmallInt refNum, LongInt toPos, Str255& text, SmallInt& fieldNo) {
    ++fieldNo;
    std::string bytes;
    for (;;) {
        LongInt mark = 0;
        // The position is tested before each byte, so reading stops at toPos even in the middle of
        // a field.
        if (GetFPos(refNum, &mark) != noErr || mark >= toPos) break;
        char c = 0;
        LongInt count = 1;
        if (FSRead(refNum, &count, &c) != noErr || count != 1) break;
        if (c == '\t' || c == '\r') {
            text.assignBytes(bytes);
            return c == '\t';
        }
        // Bytes past the 255th are still consumed, which leaves the position after the delimiter
        // for the next call.
        if (bytes.size() < 255) bytes += c;
    }
    text.assignBytes(bytes);
    return false;
}

// If the file cannot be opened here, length stays 0 and the report function is still called,
// because it is the one that shows the message.
void PostingSummary(WhereMode where) {
    const LongInt folder = FindBrovikPrefs();
    if (folder == 0) return;
    LongInt length = 0;
    SmallInt ref = 0;
    if (HOpenDF(0, folder, Str255(links::brovik::kExchangeFileName), fsRdPerm, &ref) == noErr) {
        GetEOF(ref, &length);
        FSClose(ref);
    }
    V95REPORTS_BROVIKLINKREPORT(where, 0, length, folder, true);
}

}  // namespace v95reports

bool V95REPORTS_BROVIKLINKREPORT(WhereMode where, LongInt fromPos, LongInt toPos, LongInt folder, bool standalone) {
    const Str255 name(links::brovik::kExchangeFileName);
    FInfo info{};
    if (HGetFInfo(0, folder, name, &info) != noErr) {
        if (standalone) utilities::StopMessage(Str255("There are no transactions awaiting posting to Brovik."));
        // A missing file counts as success in both modes; the posting caller gets true without a
        // question.
        return true;
    }
    SmallInt ref = 0;
    if (const OSErr err = HOpenDF(0, folder, name, fsRdPerm, &ref); err != noErr) {
        // The transactions cannot be shown: the person is told, and the
        // posting does not go ahead unseen.
        utilities::StopMessage(Str255("The posting file could not be read (error ") + Str255(std::to_string(err)) +
                               Str255(")."));
        return standalone;
    }
    reportframe::Pen pen;
    pen.text = where == TextFile;
    // In the text file a line's fields wait until the line ends, so that its
    // last field ends it.
    std::vector<Str255> fields;
    auto field = [&](SmallInt x, const Str255& s) {
        if (pen.text)
            fields.push_back(s);
        else
            pen.left(x, s);
    };
    auto endLine = [&] {
        if (!pen.text || fields.empty()) return;
        // The flag passed last is true for the final field, so a line of four fields gets false,
        // false, false, true.
        for (std::size_t i = 0; i < fields.size(); ++i) PutLine(fields[i], pen.fileRef, i + 1 == fields.size());
        fields.clear();
    };
    if (pen.text && !reportutils::AskForTextReportFile(Str255("Posting Summary"), pen.fileRef)) {
        FSClose(ref);
        return false;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    Rect r = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    InsetRect(&r, 20, 20);
    auto bodyFont = [&] { pen.lineHeight = pageframe::SetBodyFont(); };
    bodyFont();
    const Str255 sample("Mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm");
    auto width = [](const char* s) { return StringWidth(Str255(s)); };
    // Stops are indexed by field number, from 1: 1 to 4 form the first line, 5 and 6 the second,
    // and 7 to 10 the four parts of a split.
    SmallInt t[11] = {};
    t[1] = r.left;
    t[2] = SmallInt(t[1] + width("Check # 99999") + 20);
    t[3] = SmallInt(t[2] + width("Date: 12/12/1997") + 20);
    t[4] = SmallInt(t[3] + width("Amount: $9,999,999.99") + 20);
    t[5] = SmallInt(r.left + 20);
    t[6] = SmallInt(t[5] + StringWidth(Str255("Memo: ") + sample) + 20);
    t[7] = SmallInt(r.left + 40);
    t[8] = SmallInt(t[7] + width("Account # 99999999") + 20);
    t[9] = SmallInt(t[8] + StringWidth(Str255("Account Name: ") + sample) + 20);
    t[10] = SmallInt(t[9] + width("Credit: $9,999,999.99") + 20);
    // The stops above are measured for the widest account name; the credit
    // and debit of a split stay on the page, the name's column giving way.
    t[10] = std::min<SmallInt>(t[10], SmallInt(r.right - width("Debit $ 9,999,999.99")));
    // This depends on the stop just limited, so the order of the two lines matters.
    t[9] = std::min<SmallInt>(t[9], SmallInt(t[10] - width("Credit $ 9,999,999.99") - 10));
    SmallInt page = 0;
    auto header = [&] {
        ++page;
        pen.y = 15;
        bodyFont();
        pen.centred(Str255(kTitle), true);
        pen.down();
        pen.centred(Str255("Printed on: ") + reportframe::Today(), true);
        pen.down();
        pen.centred(GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().companyName) : Str255(), true);
        pen.down(2);
        // The body position is kept while the footer is drawn at the page's bottom, then restored.
        const SmallInt y = pen.y;
        pen.y = SmallInt(r.bottom - pen.lineHeight);
        pen.left(r.left, Str255(kTitle));  // the footer
        pen.right(r.right, Str255("Page: ") + Str255(std::to_string(page)), true);
        pen.y = y;
        pen.down();
    };
    auto pageTest = [&] {
        if (pen.y <= r.bottom - 5 * pen.lineHeight) return;
        // Waiting fields belong to the old page and must go out before the new header.
        endLine();
        reportutils::EndReportPage();
        reportutils::StartReportPage();
        header();
    };
    reportutils::StartReportPage();
    header();

    static const char* const kPrefixes[] = {"Check # ", "Date: ", "Amount: $", "Paid to: ", "Memo: ", "Cash Account: "};
    SetFPos(ref, fsFromStart, fromPos);
    SmallInt fieldNo = 0;
    for (;;) {
        Str255 text;
        const bool more = v95reports::READABIT(ref, toPos, text, fieldNo);
        if (fieldNo <= 6) {
            if (fieldNo == 5) {
                // Field 5 opens the second line, so the four fields before it are flushed first.
                endLine();
                pen.down();
            }
            field(t[fieldNo], Str255(kPrefixes[fieldNo - 1]) + text);
        } else {
            endLine();
            pen.down();
            Str255 parts[4];
            BreakStringIntoSplits(text, parts);
            static const char* const kSplit[] = {"Account # ", "Account Name: ", "Credit $ ", "Debit $ "};
            for (int i = 0; i < 4; ++i) field(t[7 + i], Str255(kSplit[i]) + parts[i]);
            pageTest();
        }
        if (!more) {
            // A field not ended by a tab closes the transaction; the next READABIT raises this to
            // 1 again.
            fieldNo = 0;
            endLine();
            pen.down(2);
            pageTest();
        }
        LongInt mark = 0;
        if (GetFPos(ref, &mark) != noErr || mark >= toPos) break;
    }
    FSClose(ref);
    pageframe::FinishRun(where, port, saved, pen.fileRef);
    if (standalone) return true;
    return utilities::AskQuestion(Str255("Do you still want to post this information into Brovik?"));
}
