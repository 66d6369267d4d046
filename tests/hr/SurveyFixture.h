// Survey forms and evaluation files in a scratch home: a Defaults folder
// for the forms (the current one "Annual"), an employee folder for the
// ".EVAL" files, and readers of what a form and an evaluation file hold.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "hr/AppraisalUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

namespace surveytest {
inline constexpr const char* kEmployee = "Lee, Ana";

// Builds a question whose responses are named "Answer 1", "Answer 2" and so on, one for each entry
// of points: {5, 0} gives two responses worth 5 and 0. The other slots stay zeroed, and entries
// past the tenth are dropped because the loop stops at 10.
inline QuestionRec Question(LongInt id, LongInt type, std::vector<LongInt> points, bool deleted = false) {
    QuestionRec q{};
    q.text = Str255("Question " + std::to_string(id));
    q.id = id;
    q.type = type;
    q.flags = deleted ? kQuestionDeleted : 0;
    for (std::size_t i = 0; i < points.size() && i < 10; ++i) {
        q.responses[i] = PStr<51>("Answer " + std::to_string(i + 1));
        q.points[i] = points[i];
    }
    return q;
}

// Sets up the folders and globals that the survey code works from, then offers both ends of a
// test: WriteForm and Save put forms and evaluations on disk, while Read, FormBytes and EvalBytes
// look at the result without going through the dialogs.
class SurveyFixture : public ScratchHome {
protected:
    LongInt defaults_ = 0, emp_ = 0;
    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaults_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &emp_), noErr);
        GLOBALVARIABLES_ALTVREFS[0] = defaults_;
        // Slots 1 and 18 both lead to the employee folder, the one that Read and EvalBytes open.
        GLOBALVARIABLES_ALTVREFS[1] = GLOBALVARIABLES_ALTVREFS[18] = emp_;
        APPRAISALUTILS_APPRAISALFILE = PStr<32>("Annual");
        // The scripted user is one object shared by the tests, so steps left by an earlier test
        // must not play in this one.
        platform::ScriptedUser::Get().clear();
    }
    // The answers and the menu of forms are globals that outlive the fixture, so they are dropped
    // here before the next test starts.
    void TearDown() override {
        APPRAISALUTILS_FIRSTQUESTION.clear();
        APPRAISER_DISPOSEMENUOFFORMS();
        ScratchHome::TearDown();
    }
    void WriteForm(const std::vector<QuestionRec>& rows) {
        // The result is ignored on purpose: a second call in the same test finds the file already
        // there, and SetEOF below empties it before the new rows are written.
        HCreate(0, defaults_, "Annual", FourCC("DivA"), kFormFileType);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, defaults_, "Annual", fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        for (const QuestionRec& q : rows) {
            // Set again for each record, because the write call takes count by address and may
            // change it.
            LongInt count = kQuestionSize;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &q, "QuestionRec"), noErr);
        }
        FSClose(ref);
    }
    // Answers every question with response 1 and saves one evaluation.
    void Save(const std::string& freeText) {
        std::vector<EvalQInMemRec> answers = appraisal::StartAnswers(APPRAISALUTILS_READFORM());
        for (EvalQInMemRec& a : answers) a.text = Str255(freeText);
        // Scoring takes no arguments and works on this global, so it must be filled first. The
        // totals are read only after scoring, and the global, not the local copy, is what gets
        // saved.
        APPRAISALUTILS_FIRSTQUESTION = answers;
        APPRAISER_SCOREEMPLOYEE();
        EvalHistRec hist{};
        hist.score = APPRAISALUTILS_EVALTOTAL;
        hist.outOf = APPRAISALUTILS_EVALOUTOF;
        hist.evaluator = PStr<20>("JS");
        ASSERT_TRUE(appraisal::AppendEvaluation(kEmployee, hist, APPRAISALUTILS_FIRSTQUESTION));
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The data fork of a form.
    std::string FormBytes(const std::string& form = "Annual") {
        FSSpec spec{};
        FSMakeFSSpec(0, defaults_, Str255(form), &spec);
        return Slurp(platform::PathOfSpec(spec));
    }
    // Both forks of the evaluation file.
    std::string EvalBytes() {
        FSSpec spec{};
        FSMakeFSSpec(0, emp_, Str255(std::string(kEmployee) + kEvaluationSuffix), &spec);
        // The separator keeps the forks apart: bytes moving from one to the other change the
        // result.
        return Slurp(platform::PathOfSpec(spec)) + "|" + Slurp(platform::CompanionPathOfSpec(spec));
    }
    struct Stored {
        std::vector<EvalHistRec> hists;
        std::vector<EvalQRec> rows;
        std::vector<std::string> texts;  // by 'Evst' id of the free-form rows
    };
    // Reads both forks of the evaluation file: the histories are resources, the answer rows are
    // records in the data fork. A file that does not open is recorded as a failure and gives an
    // empty result.
    Stored Read() {
        Stored s;
        const Str255 name = Str255(std::string(kEmployee) + kEvaluationSuffix);
        const SmallInt res = HOpenResFile(0, emp_, name, fsRdPerm);
        EXPECT_NE(res, -1);
        if (res == -1) return s;
        UseResFile(res);
        // Resource ids run on from 128, so the i-th history has id 127 + i; an id that is missing
        // is skipped.
        for (SmallInt i = 1; i <= Count1Resources(kEvaluationResType); ++i)
            if (Handle h = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kEvaluationResType, ResID(127 + i),
                                                                   Str255("EvalHistHndl"))) {
                s.hists.push_back(**reinterpret_cast<EvalHistRec**>(h));
                // This handle is a copy and is disposed of; the answer text below is the resource
                // itself and is released.
                DisposeHandle(h);
            }
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(0, emp_, name, fsRdPerm, &ref), noErr);
        EvalQRec row{};
        LongInt count = sizeof row;
        // Ends at the first failed or short read. count needs no reset, since the loop goes on
        // only while it still equals the full record size.
        while (PAYROLLVARIABLES_ADJREAD(ref, &count, &row, "EvalQRec") == noErr && count == sizeof row) {
            s.rows.push_back(row);
            // In a free-form row, answer holds the id of the text resource instead of response
            // bits.
            if (row.type == kQuestionFreeForm)
                if (Handle h = Get1Resource(kEvalAnswerResType, ResID(row.answer))) {
                    s.texts.push_back(std::string(reinterpret_cast<Str255*>(*h)->bytes()));
                    ReleaseResource(h);
                }
        }
        FSClose(ref);
        // Closed last, because the answer texts are fetched from this resource file while the rows
        // are read.
        CloseResFile(res);
        return s;
    }
};

// The same with the scripted user, the screenshots' place and the state of
// the front dialog's controls.
class SurveyDialogFixture : public SurveyFixture {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    static std::string Shot(const std::string& name) { return testsupport::ScreensFolder("hr") + "/" + name + ".png"; }
    // Looks up the front window at each call, so it belongs inside a step, when the dialog is
    // already up.
    static DialogPtr Front() { return GetDialogFromWindow(testsupport::FrontWindow()); }
    // False for a dimmed control and also for an item that has no control.
    static bool Enabled(DialogItemIndex item) {
        ControlHandle c = nullptr;
        return GetDialogItemAsControl(Front(), item, &c) == noErr && c && IsControlActive(c);
    }
};

}  // namespace surveytest
