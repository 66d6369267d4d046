// Printed evaluations: the sample of a survey form (a blank questionnaire
// with the points of every answer) and one saved evaluation of an employee
// with its score.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "hr/Appraiser.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kTitle = "Employee Performance Evaluation";
constexpr const char* kNotApplicableNote =
    "Not applicable refers to those questions on the survey which have been disregarded because they don't apply to "
    "this employee.";

Str255 S(const std::string& bytes) { return Str255::fromBytes(bytes); }

void DrawAt(SmallInt h, SmallInt v, const Str255& text) {
    MoveTo(h, v);
    DrawString(text);
}
// right is where the text ends: with right 100, a text 30 wide starts at 70. The width is that of
// the port's current font and face, so set those first.
void DrawRight(SmallInt right, SmallInt v, const Str255& text) { DrawAt(SmallInt(right - StringWidth(text)), v, text); }
void DrawCentred(SmallInt v, const Str255& text) { DrawAt(Centre(text), v, text); }

void Geneva9() {
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    TextFace(normal);
}

// Measures the font now set in the current port, so Geneva9 has to come before it.
SmallInt LineHeight() {
    FontInfo info{};
    GetFontInfo(&info);
    return SmallInt(info.ascent + info.descent + info.leading);
}

// One printout: the print dialog, the document and its pages, the port.
class Printout {
public:
    // name: what the printout is, the name of its document.
    explicit Printout(std::string name) : name_(std::move(name)) { GetPort(&saved_); }
    // Only a document that begin opened is closed. The port saved by the constructor comes back on
    // every path, a cancelled dialog included.
    ~Printout() {
        if (open_) CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings_);
        SetPort(saved_);
        InitCursor();
    }
    Printout(const Printout&) = delete;
    Printout& operator=(const Printout&) = delete;
    // The print dialog and the first page; false when cancelled.
    bool begin() {
        // Returning here leaves open_ false, so the destructor has no page or document to close.
        if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings_)) return false;
        PMSetJobName(settings_, name_);
        CARBONSUPPORT_READYPRINTINGSETPORT(settings_);
        open_ = true;
        // The font belongs to the port, so it is set only after the printing port is in place, and
        // lh is measured after that.
        Geneva9();
        lh = LineHeight();
        return true;
    }
    // The font is set again for the new page. v is left as it was: the caller must move it back to
    // the top, by a header or directly.
    void nextPage() {
        CARBONSUPPORT_PRINTINGCLOSEPAGE();
        CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings_);
        Geneva9();
    }
    // Zero until begin has succeeded, so page limits worked out from it must come after begin.
    SmallInt lh = 0;
    SmallInt v = 0;

private:
    std::string name_;
    GrafPtr saved_ = nullptr;
    PMPrintSettings settings_ = nullptr;
    bool open_ = false;
};

// The label of answer i (1-based) of a question of the type.
Str255 AnswerLabel(const QuestionRec& q, LongInt type, int i) {
    if (type == kQuestionYesNo) return Str255(i == 1 ? "Yes" : "No");
    if (type == kQuestionTrueFalse) return Str255(i == 1 ? "True" : "False");
    // Answers count from 1, the stored responses from 0. An empty label means that this answer is
    // not in use.
    return Str255(q.responses[i - 1]);
}
// Every type but the two choice types gives 2, free-form questions too, so callers must set those
// apart before looping over answers.
int AnswerCount(LongInt type) { return type == kQuestionChoice || type == kQuestionChoices ? 10 : 2; }

// Draws the short line an answer is marked on, 2 below the baseline. It starts at 58 so that an
// "X" drawn at 60 stands over it.
void AnswerBlank(SmallInt v) {
    MoveTo(58, SmallInt(v + 2));
    LineTo(SmallInt(61 + StringWidth(Str255("X"))), SmallInt(v + 2));
}

// The question's number and text, and "A." on the next line.
void QuestionLines(Printout& p, int k, const QuestionRec& q) {
    DrawRight(30, p.v, S(std::to_string(k) + "."));
    // This moves p.v down to the last line it wrote, so one more line height is enough to reach
    // the line of the "A.".
    APPRAISALUTILS_WRITELONGSTRING(Str255(q.text), p.v, 40, p.lh);
    p.v = SmallInt(p.v + p.lh);
    DrawAt(40, p.v, Str255("A."));
}

// Leaves p.v four line heights below 20, where the first question goes: with a line height of 12,
// at 68.
void SampleHeader(Printout& p) {
    p.v = 20;
    TextFace(bold);
    DrawCentred(p.v, Str255(kTitle));
    p.v = SmallInt(p.v + p.lh);
    TextFace(italic);
    DrawCentred(p.v, S("\"" + std::string(Str255(APPRAISALUTILS_APPRAISALFILE).bytes()) + "\""));
    p.v = SmallInt(p.v + p.lh);
    TextFace(normal);
    DrawCentred(p.v, Str255("Sample Evaluation"));
    p.v = SmallInt(p.v + 2 * p.lh);
}

// Leaves p.v where the next question starts. A continued page has only the title and the name, and
// ends six line heights below 20; on the first page the height depends on which optional parts the
// record has.
void ReviewHeader(Printout& p, const Str255& employee, const EvalHistRec& hist, bool continued) {
    p.v = 20;
    TextFace(bold);
    DrawCentred(p.v, Str255(kTitle));
    TextFace(normal);
    p.v = SmallInt(p.v + 2 * p.lh);
    DrawCentred(p.v, S("Employee:  " + std::string(employee.bytes()) + (continued ? " [cont.]" : "")));
    p.v = SmallInt(p.v + p.lh);
    if (continued) {
        p.v = SmallInt(p.v + 3 * p.lh);
        return;
    }
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(hist.date, 0, date, nullptr);
    DrawCentred(p.v, S("Evaluation conducted " + std::string(date.bytes()) + " by " +
                       std::string(Str255(hist.evaluator).bytes())));
    p.v = SmallInt(p.v + 2 * p.lh);
    // A followUp of 0 means that none was scheduled, and the line is left out.
    if (hist.followUp != 0) {
        DrawAt(20, p.v, Str255("Follow-up evaluation was scheduled for "));
        UTILITIES_DATESTRINGWRAPPER(hist.followUp, 0, date, nullptr);
        TextFace(bold);
        // Drawn without a MoveTo: the pen still stands at the end of the sentence before, and the
        // date follows on.
        DrawString(date);
        TextFace(normal);
        p.v = SmallInt(p.v + 2 * p.lh);
    }
    if (!Str255(hist.comments).empty()) {
        DrawAt(20, p.v, Str255("Other comments at the time of evaluation:"));
        p.v = SmallInt(p.v + p.lh);
        TextFace(italic);
        APPRAISALUTILS_WRITELONGSTRING(Str255(hist.comments), p.v, 30, p.lh);
        p.v = SmallInt(p.v + p.lh);
        TextFace(normal);
    }
    p.v = SmallInt(p.v + 2 * p.lh);
    TextFace(bold);
    DrawRight(100, p.v, Str255("Score"));
    DrawRight(150, p.v, S(std::to_string(hist.score)));
    p.v = SmallInt(p.v + p.lh);
    DrawRight(100, p.v, Str255("Out of:"));
    DrawRight(150, p.v, S(std::to_string(hist.outOf)));
    // No percentage when there are no points to reach, as it would divide by zero.
    if (hist.outOf != 0) DrawAt(180, p.v, S("(" + appraisal::Percentage(hist.score, hist.outOf) + "%)"));
    p.v = SmallInt(p.v + p.lh);
    if (hist.skipped != 0) {
        DrawRight(100, p.v, Str255("Not applicable:"));
        DrawRight(150, p.v, S(std::to_string(hist.skipped)));
        TextFace(italic);
        // The note starts on the line of the count and may wrap, which moves p.v; the step below
        // goes on from its last line.
        APPRAISALUTILS_WRITELONGSTRING(Str255(kNotApplicableNote), p.v, 180, p.lh);
        p.v = SmallInt(p.v + p.lh);
    }
    TextFace(normal);
    p.v = SmallInt(p.v + 2 * p.lh);
}

}  // namespace

// Gathers one evaluation from both forks of the employee's file: the resource fork has the record
// with the given id and the free-form texts, the data fork the answer rows between the record's
// start and end. Rows are appended to e, so pass a new one; after false it may be partly filled.
bool appraisal::ReadEvaluation(const Str255& employee, SmallInt id, SavedEvaluation& e) {
    const Str255 name = Str255(employee) + kEvaluationSuffix;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    diskutils::EmployeeResFork fork(name, folder, fsRdPerm);
    if (!fork.ok()) return false;
    // Get1Resource searches only the current resource file, so this fork has to stay current until
    // the texts at the end are read.
    fork.use();
    Handle h = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kEvaluationResType, id, Str255("EvalHistHndl"));
    if (!h) return false;
    // The size must match exactly before the block is copied as a record; a shorter one would be
    // read past its end.
    const bool whole = GetHandleSize(h) == Size(sizeof(EvalHistRec));
    if (whole) e.hist = **reinterpret_cast<EvalHistRec**>(h);
    DisposeHandle(h);
    if (!whole) return false;
    SmallInt ref = 0;
    if (HOpenDF(0, folder, name, fsRdPerm, &ref) != noErr) return false;
    LongInt eof = 0;
    OSErr err = GetEOF(ref, &eof);
    const LongInt start = e.hist.start, end = e.hist.end;
    // The offsets come from the file, so they must satisfy 0 <= start <= end <= eof. Equal ends
    // are valid and give no rows.
    if (err == noErr && (start < 0 || end < start || end > eof)) err = eofErr;
    if (err == noErr) err = SetFPos(ref, fsFromStart, start);
    // The span is measured only once its ends are known to be in order.
    const LongInt rowCount = err == noErr ? (end - start) / LongInt(sizeof(EvalQRec)) : 0;
    // The division has dropped any remainder smaller than a row, so only whole rows are read. The
    // first error ends the loop.
    for (LongInt n = rowCount; err == noErr && n > 0; --n) {
        EvalQRec row{};
        LongInt count = sizeof row;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &row, "EvalQRec");
        if (err == noErr && count != LongInt(sizeof row)) err = eofErr;
        if (err == noErr) e.rows.push_back(row);
    }
    FSClose(ref);
    if (err != noErr) return KeepTheErr(err), false;
    // In a free-form row, answer is the id of the text's resource, and texts is keyed by it. A
    // missing resource gives an empty text, not a failure.
    for (const EvalQRec& row : e.rows) {
        if (row.type != kQuestionFreeForm) continue;
        Str255 text;
        if (Handle t = Get1Resource(kEvalAnswerResType, ResID(row.answer))) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(*t);
            const Size size = GetHandleSize(t);
            if (size > 0) {
                // The first byte is the length of the text, held to what the block really has: a
                // block of 5 bytes that claims 20 gives 4.
                const std::size_t len = std::min<std::size_t>(bytes[0], std::size_t(size - 1));
                text = Str255::fromBytes(std::string(reinterpret_cast<const char*>(bytes + 1), len));
            }
            ReleaseResource(t);
        }
        e.texts[row.answer] = text;
    }
    return true;
}

// Writes text on up to three lines, the later ones indented by 20. v ends on the last line
// written, not below it, so callers add their own step; a text that fits on one line leaves v as
// it was.
void APPRAISALUTILS_WRITELONGSTRING(const Str255& text, SmallInt& v, SmallInt left, SmallInt lineHeight) {
    // The margin of 40 also covers the indent: the second line is measured from left but drawn at
    // left + 20, and still ends at least 20 before the page's right edge.
    const SmallInt limit = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT() - 40);
    auto fits = [&](const std::string& line) { return StringWidth(S(line)) + left <= limit; };
    // Cuts line where it fits, after a space; what is cut off goes to the remainder.
    auto cut = [&](std::string& line) {
        std::string rest;
        if (fits(line)) return rest;
        // Moves characters from the end of line to the front of rest until line fits and ends in a
        // space. With no such space, line ends up empty and the whole text moves on to the next
        // line.
        while (!line.empty() && !(line.back() == ' ' && fits(line))) {
            rest.insert(rest.begin(), line.back());
            line.pop_back();
        }
        return rest;
    };
    std::string line(text.bytes());
    std::string rest = cut(line);
    DrawAt(left, v, S(line));
    if (rest.empty()) return;
    v = SmallInt(v + lineHeight);
    line = rest;
    rest = cut(line);
    DrawAt(SmallInt(left + 20), v, S(line));
    if (rest.empty()) return;
    v = SmallInt(v + lineHeight);
    DrawAt(SmallInt(left + 20), v, S(rest));
}

void APPRAISALUTILS_SAMPLEREVIEW() {
    const std::vector<QuestionRec> form = APPRAISALUTILS_READFORM();
    Printout p("Sample Evaluation " + Str255(APPRAISALUTILS_APPRAISALFILE).utf8());
    if (!p.begin()) return;
    // Room for one line is enough here, since the page is checked after each answer.
    const SmallInt bottom = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - p.lh);
    SampleHeader(p);
    int k = 0;
    for (const QuestionRec& q : form) {
        // Deleted questions are passed over before k is raised, so the printed numbers have no
        // gaps.
        if (q.flags & kQuestionDeleted) continue;
        QuestionLines(p, ++k, q);
        // The type is tested in the loop condition, so a free-form question gets its "A." and no
        // answers.
        for (int i = 1; q.type != kQuestionFreeForm && i <= AnswerCount(q.type); ++i) {
            // The first two answers always get a line to mark; the others only when they have a
            // text.
            if (i <= 2 || !q.responses[i - 1].empty()) AnswerBlank(p.v);
            const Str255 label = AnswerLabel(q, q.type, i);
            if (label.empty()) continue;
            DrawAt(75, p.v, label);
            TextFace(italic);
            const LongInt points = q.points[i - 1];
            DrawString(S("   (" + std::to_string(points) + (points == 1 ? " point)" : " points)")));
            TextFace(normal);
            p.v = SmallInt(p.v + p.lh);
            if (p.v > bottom) {
                p.nextPage();
                SampleHeader(p);
            }
        }
        p.v = SmallInt(p.v + 2 * p.lh);
        if (p.v > bottom) {
            p.nextPage();
            // A page begun between two questions has no header and starts at 30; one begun within
            // a question repeats the header.
            p.v = 30;
        }
    }
}

void APPRAISER_PRINTREVIEW(const Str255& employee, SmallInt id) {
    appraisal::SavedEvaluation e;
    // Read before the print dialog is shown, so a file that cannot be read brings up the message
    // alone.
    if (!appraisal::ReadEvaluation(employee, id, e)) {
        utilities::StopMessage(S("The evaluation of " + std::string(employee.bytes()) +
                                 " could not be read from its file, so it was not printed."));
        return;
    }
    const PStr<32> remembered = APPRAISALUTILS_APPRAISALFILE;
    // The questions are found by id in the form that was used.
    APPRAISALUTILS_APPRAISALFILE = e.hist.form;
    const std::vector<QuestionRec> form = APPRAISALUTILS_READFORM();
    APPRAISALUTILS_APPRAISALFILE = remembered;
    auto question = [&](LongInt qid) {
        for (const QuestionRec& q : form)
            if (q.id == qid) return q;
        // A question no longer in the form gives a default record; its row is still printed and
        // numbered.
        return QuestionRec{};
    };
    Printout p("Evaluation " + employee.utf8());
    if (!p.begin()) return;
    // Five lines are kept free because the page is checked only after a whole question, not after
    // each answer.
    const SmallInt bottom = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - 5 * p.lh);
    ReviewHeader(p, employee, e.hist, false);
    int k = 0;
    for (const EvalQRec& row : e.rows) {
        // Bit 0 of an answer marks a row to leave out, which then takes no number. In a free-form
        // row answer is a resource id, where an odd value such as 129 means nothing special.
        if ((row.answer & 1) && row.type != kQuestionFreeForm) continue;
        const QuestionRec q = question(row.id);
        QuestionLines(p, ++k, q);
        if (row.type == kQuestionFreeForm) {
            // The text starts on the line of the "A." and moves p.v down as it wraps.
            APPRAISALUTILS_WRITELONGSTRING(e.texts[row.answer], p.v, 60, p.lh);
        } else {
            for (int i = 1; i <= AnswerCount(row.type); ++i) {
                if (i <= 2 || !q.responses[i - 1].empty()) AnswerBlank(p.v);
                // Bit i stands for answer i: 4 (binary 100) marks the second, "No" in a yes/no
                // question, and 10 (binary 1010) marks the first and third.
                if ((row.answer >> i) & 1) DrawAt(60, p.v, Str255("X"));
                const Str255 label = AnswerLabel(q, row.type, i);
                if (label.empty()) continue;
                DrawAt(75, p.v, label);
                p.v = SmallInt(p.v + p.lh);
            }
        }
        p.v = SmallInt(p.v + 2 * p.lh);
        if (p.v > bottom) {
            p.nextPage();
            ReviewHeader(p, employee, e.hist, true);
        }
    }
}
