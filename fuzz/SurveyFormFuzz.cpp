// A survey form file as the evaluations read it: its question rows, the
// answers of a new evaluation, their scoring and the question types by
// number. The input is the file's bytes.
//
// Invariants: one row per whole 880 bytes; one answer per undeleted row; the
// type of question number n is that of the n-th undeleted row; scoring the
// untouched answers of a new evaluation never counts anything as not
// applicable, and all of them marked not applicable leave out of at 0.
// Nothing overflows (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "hr/AppraisalUtils.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 880) return 0;
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    GLOBALVARIABLES_ALTVREFS[0] = fsRtDirID;
    APPRAISALUTILS_APPRAISALFILE = PStr<32>("Form");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255("Form"), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), kFormFileType, 0) == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), std::string(reinterpret_cast<const char*>(data), size)));

    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    FUZZ_CHECK(rows.size() == size / 880);
    std::vector<LongInt> types;
    for (const QuestionRec& q : rows)
        if (!(q.flags & kQuestionDeleted)) types.push_back(q.type);
    APPRAISALUTILS_FIRSTQUESTION = appraisal::StartAnswers(rows);
    FUZZ_CHECK(APPRAISALUTILS_FIRSTQUESTION.size() == types.size());
    for (std::size_t n = 0; n < types.size() && n < 8; ++n)
        FUZZ_CHECK(APPRAISALUTILS_GETQTYPE(SmallInt(n + 1)) == types[n]);
    APPRAISER_SCOREEMPLOYEE();
    FUZZ_CHECK(APPRAISALUTILS_EVALSKIPPED == 0);
    (void)appraisal::Percentage(APPRAISALUTILS_EVALTOTAL, APPRAISALUTILS_EVALOUTOF);
    for (EvalQInMemRec& a : APPRAISALUTILS_FIRSTQUESTION) a.answer = 1;
    APPRAISER_SCOREEMPLOYEE();
    FUZZ_CHECK(APPRAISALUTILS_EVALOUTOF == 0 && APPRAISALUTILS_EVALTOTAL == 0);
    APPRAISALUTILS_FIRSTQUESTION.clear();
    return 0;
}
