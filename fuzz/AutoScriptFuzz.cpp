// The automation script: the bytes are the text file a person leaves on the
// desktop. Every line is read and parsed, and its arguments checked.
//
// Invariants: a line holds at most 255 characters; the parser gives -1 or one
// of the commands; an argument holds at most 50 characters; a company name
// that passes the check is a plain name without ":"; the runner's reading
// ends at the end of the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "app/Scripting.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"

namespace {

bool KnownCommand(SmallInt code) {
    switch (code) {
        case kScriptNotACommand: case kScriptOpenCompany: case kScriptClearRecords: case kScriptRunPayroll:
        case kScriptPayrollDate: case kScriptOverwriteMode: case kScriptPrintMode: case kScriptReportPeriod:
        case kScriptReportYear: case kScriptReportQuarter: case kScriptReportMonth: case kScriptReportDate:
        case kScriptReportRange: case kScriptPrintReport: case kScriptPrintBundle: case kScriptFormsFile:
        case kScriptLogState: case kScriptDeleteScript: case kScriptQuit:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& home = fuzz::ScratchHome();
    fuzz::ResetPlatform();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!fuzz::WriteFile(home + "/script.txt", bytes)) fuzz::Fail("cannot write the script");
    FSSpec spec{};
    FSMakeFSSpec(0, platform::DirIDOfPath(home), Str255("script.txt"), &spec);
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) fuzz::Fail("cannot open the script");
    Str255 line, arg1, arg2;
    std::size_t lines = 0;
    while (SCRIPTING_READTEXTLINE(ref, line) == noErr) {
        FUZZ_CHECK(++lines <= size);
        const SmallInt code = SCRIPTING_PARSESCRIPTCOMMAND(line, arg1, arg2);
        FUZZ_CHECK(KnownCommand(code));
        FUZZ_CHECK(arg1.size() <= 50 && arg2.size() <= 50);
        if (code == kScriptOpenCompany && scripting::ArgumentsValid(code, arg1, arg2))
            FUZZ_CHECK(arg1.bytes().find(':') == std::string::npos && arg1.bytes() != ".." && arg1.bytes() != ".");
        else
            scripting::ArgumentsValid(code, arg1, arg2);
    }
    FSClose(ref);
    return 0;
}
