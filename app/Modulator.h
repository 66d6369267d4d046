// Automation plug-ins: modules of the company's own code that run at fixed
// points of the program (the hooks) with a parameter block, and answer with
// one number that can veto a quit or a paycheck deletion or make the poster
// recompute a check.
//
// A plug-in here is a shared library: the module file itself (type 'PMPi',
// 'PMPw', 'PMPe' or 'PyMd', listed in "Payroll Lists" with category 5) holds
// the library in its data fork and its flag word in 'PyCf' 1 of its resource
// fork (bit n - 1 set: it runs at hook -n). Plug-ins are taken only from the
// plug-ins folder (folder-table slot 5); a module of the same name elsewhere
// (the tax-tables folder among them) is never loaded. The library is loaded
// by its absolute path inside that folder (a name that would lead out of it,
// or a link to a file outside it, is refused), its entry point "main" is
// called with the handle of the 536-byte PassedDataRec, and it is unloaded again.
//
// Entry point: extern "C" void main(PassedDataRec** block) — the answer is
// the Double at offset 460 of the block (1.0 on entry).
#pragma once

#include <cstddef>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"

#pragma pack(push, 2)
// The 52-byte record of screen facts handed to a module.
struct SysGlobalRec {
    Rect dragRect;          // 0: the desktop drag rectangle
    LongInt spare8;         // 8: not filled (0)
    uint8_t patterns[5][8]; // 12: light gray, dark gray, gray, black, white
};
// The parameter block of a module call (host byte order). A field that holds
// a handle in this layout is a 4-byte placeholder (0): the program's handles
// are wider than the layout's fields.
struct PassedDataRec {
    LongInt sysVRefNum;         // 0: GLOBALVARIABLES_SYSVREFNUM
    LongInt spare4;             // 4: not filled (0)
    PStr<32> fileNames[12];     // 8: DefaultBlock fileNames 0-10 (7: the loaded employee's file); 11 not filled
    SmallInt folderRefs[12];    // 404: low 16 bits of folder-table slots 0-10 (7: slot 1); 11 not filled
    uint32_t mainBlock;         // 428: placeholder of GLOBALVARIABLES_MAINBLOCK
    uint32_t sysGlobals;        // 432: placeholder of the SysGlobalRec's handle
    uint32_t firstYTD;          // 436: placeholder of GLOBALVARIABLES_FIRSTYTD
    uint32_t firstIncome;       // 440: placeholder of GLOBALVARIABLES_FIRSTINCOME
    uint32_t firstWithholding;  // 444: placeholder of GLOBALVARIABLES_FIRSTWITHHOLDING
    uint32_t firstEmployer;     // 448: placeholder of GLOBALVARIABLES_FIRSTEMPLOYER
    double hook;                // 452: the hook number (-1.0 to -5.0)
    double answer;              // 460: the answer; 1.0 on entry
    double spare468;            // 468: 0.0
    double spare476;            // 476: 0.0
    PStr<32> reportFontName;    // 484: the DefaultBlock's report font
    uint8_t pad517;
    SmallInt reportFontSize;    // 518
    LongWord checkDate;         // 520: GLOBALVARIABLES_TODAYSDATE2 when GLOBALVARIABLES_USEPP, else GLOBALVARIABLES_TODAYSDATE
    LongInt checkNumber;        // 524: GLOBALVARIABLES_CHECKNUMBER
    uint32_t firstTemplate;     // 528: placeholder of the loaded layout template
    uint32_t firstYTD2;         // 532: placeholder of GLOBALVARIABLES_FIRSTYTD
};
#pragma pack(pop)
static_assert(sizeof(SysGlobalRec) == 52, "SysGlobalRec is 52 bytes");
static_assert(sizeof(PassedDataRec) == 536, "PassedDataRec is 536 bytes");
static_assert(offsetof(PassedDataRec, fileNames) == 8 && offsetof(PassedDataRec, folderRefs) == 404 &&
              offsetof(PassedDataRec, mainBlock) == 428 && offsetof(PassedDataRec, sysGlobals) == 432 &&
              offsetof(PassedDataRec, firstEmployer) == 448 && offsetof(PassedDataRec, hook) == 452 &&
              offsetof(PassedDataRec, answer) == 460 && offsetof(PassedDataRec, reportFontName) == 484 &&
              offsetof(PassedDataRec, reportFontSize) == 518 && offsetof(PassedDataRec, checkDate) == 520 &&
              offsetof(PassedDataRec, checkNumber) == 524 && offsetof(PassedDataRec, firstTemplate) == 528 &&
              offsetof(PassedDataRec, firstYTD2) == 532);

// One plug-in (memory only; list head GLOBALVARIABLES_FIRSTMODULE).
struct ModuleRec {
    PStr<32> name;             // the module file's name
    LongInt folder = 0;        // directory id of the folder it was found in (the plug-ins folder)
    LongInt flags = 0;         // its 'PyCf' 1 flag word
    ModuleRec** next = nullptr;
};
using ModuleHndl = ModuleRec**;
// One hook's code of a module (memory only; list head
// GLOBALVARIABLES_FIRSTAUTOMODULEINMEM). The same record serves the pay
// run's cache of look-up tables, where holdsTable is true and table is set.
// A plug-in's library is loaded when its hook runs, so code stays nil here.
struct ModuleInMemRec {
    PStr<32> name;
    SmallInt spare1 = 0;
    LongInt spare2 = 0;
    bool holdsTable = false;
    Handle code = nullptr;
    void* table = nullptr;
    SmallInt id = 0;           // 10002 + bit (10002 for hook -1 up to 10007)
    ModuleInMemRec** next = nullptr;
};
using ModuleInMemHndl = ModuleInMemRec**;
// A module's entry point.
using ModuleProc = void (*)(Handle block);

// The hooks.
enum : SmallInt {
    kHookStartUp = -1,
    kHookCheckPosting = -2,
    kHookQuit = -3,
    kHookCalculation = -4,
    kHookPaycheckDeletion = -5,
};
// 'PyCf' 1: a module's flag word.
constexpr ResType kModuleFlagsType = FourCC("PyCf");
constexpr ResID kModuleFlagsID = 1;

// Runs every plug-in flagged for the hook and returns the first non-zero
// answer (0 when every one answered 0, or none ran). An answer is cut toward
// zero to a SmallInt (values beyond its range give its limits, a value that
// is no number gives 1). Hooks -2 and -4 run nothing while a check is being
// reprinted. The menu bar is empty during the calls.
SmallInt MODULATOR_RUNAUTOMODULE(SmallInt hook);

namespace modulator {
// Disposes of every record of both plug-in lists and clears their heads.
void ClearPlugInLists();
// Adds the module file `name` of "Payroll Lists" when it lies in the plug-ins
// folder (slot 5) and its 'PyCf' 1 flag word is not 0: one ModuleInMemRec per
// set bit 0 to 5, then its ModuleRec. False when it was left out.
bool AddPlugIn(const Str255& name);
// Rebuilds both lists from the category-5 entries of "Payroll Lists" in the
// defaults folder (slot 0), in file order.
void BuildPlugInLists();
// The number of plug-ins in the list.
int PlugInCount();
// The Linux path of a plug-in's library inside the plug-ins folder; "" when
// the name or the file would lead out of that folder or there is no such file.
std::string PlugInLibraryPath(const Str255& name);
// How a call of a module's code went: no library in the plug-ins folder, a
// library that could not be loaded or has no entry point of its own, called.
enum class CallResult { NoCode, NotPrepared, Called };
// Loads the module's library (from the plug-ins folder only), calls its entry
// point with the block and unloads it again.
CallResult CallPlugIn(const Str255& name, Handle block);
// The parameter block of a call of `hook`, and the screen facts it carries.
void FillParameterBlock(PassedDataRec& block, SmallInt hook);
void FillScreenFacts(SysGlobalRec& globals);
}  // namespace modulator
