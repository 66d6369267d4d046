// An employee's evaluation file as its printout reads it: one evaluation
// record ('Evls' 128), the rows of the data fork it points at, and the
// free-form answers ('Evst' 1, which also holds the first bytes of the data).
// The input is the record's 538 stored bytes followed by the data fork.
//
// Invariants: an evaluation is read only when its rows lie inside the data
// fork, and then it has (end - start) div 20 rows; every free-form row has
// an answer text of at most 255 characters. Nothing overflows (the
// sanitizers watch).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "fuzz/FuzzSupport.h"
#include "hr/AppraisalUtils.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"

namespace {

void AddBytes(ResType type, ResID id, const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    FUZZ_CHECK(h != nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, type, id, Str255());
    FUZZ_CHECK(ResError() == noErr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 538 + 64 * 20) return 0;
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    GLOBALVARIABLES_ALTVREFS[1] = fsRtDirID;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string record = input.substr(0, std::min<std::size_t>(size, 538));
    const std::string rows = size > 538 ? input.substr(538) : std::string();
    const Str255 name = Str255("Lee, Ana") + kEvaluationSuffix;
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, name, &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), kEvalFileType, 0) == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), rows));
    FSpCreateResFile(&spec, FourCC("DivA"), kEvalFileType, 0);
    {
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        FUZZ_CHECK(ref > 0);
        AddBytes(kEvaluationResType, 128, record);
        AddBytes(kEvalAnswerResType, 1, rows.substr(0, std::min<std::size_t>(rows.size(), 300)));
        CloseResFile(ref);
        FUZZ_CHECK(ResError() == noErr);
    }

    appraisal::SavedEvaluation e;
    if (!appraisal::ReadEvaluation(Str255("Lee, Ana"), 128, e)) return 0;
    FUZZ_CHECK(record.size() == sizeof(EvalHistRec));
    const LongInt start = e.hist.start, end = e.hist.end;
    FUZZ_CHECK(start >= 0 && start <= end && std::size_t(end) <= rows.size());
    FUZZ_CHECK(e.rows.size() == std::size_t((end - start) / LongInt(sizeof(EvalQRec))));
    for (const EvalQRec& row : e.rows)
        if (row.type == kQuestionFreeForm) FUZZ_CHECK(e.texts.count(row.answer) == 1);
    return 0;
}
