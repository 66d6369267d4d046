/*
 * Keeps the lists of automation plug-ins and runs their code at the program's hooks.
 * BuildPlugInLists reads the list file and hands each matching entry to AddPlugIn, which stores
 * the module's flag word in the shared global lists. MODULATOR_RUNAUTOMODULE later walks the
 * module list, fills a fresh parameter block for each flagged module, and lets CallPlugIn load,
 * call and unload the library. Until the lists are built, a hook finds nothing to run and answers
 * 0.
 */
#include "app/Modulator.h"

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/InitUtils.h"
#include "company/EZEntryEditor.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"

namespace {

constexpr int kPlugInsSlot = 5;
constexpr SmallInt kCalculationModuleKind = 5;
constexpr SmallInt kFirstHookCodeID = 10002;
constexpr int kFlagBits = 6;  // bits 0 to 5 are looked at
constexpr const char* kEntryPoint = "main";

// The plug-ins folder as a real Linux path ("" when there is none).
std::string RealPlugInsFolder() {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kPlugInsSlot];
    if (folder == 0) return std::string();
    const std::string path = platform::PathOfDirID(folder);
    if (path.empty()) return std::string();
    std::error_code ec;
    // Links are resolved here just as they are for the library file, so PlugInLibraryPath compares
    // two paths of the same form. A failure gives "", which refuses every plug-in.
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? std::string() : real.string();
}

// Opens a module file's resource fork for reading; restores the current file when done.
class ModuleFork {
public:
    ModuleFork(const Str255& name, LongInt folder)
        : previous_(CurResFile()), openBefore_(platform::OpenResFileRefNums()) {
        // The open files are noted in the initialisers, before this open, so the destructor can
        // tell whether the file was already open.
        ref_ = CARBONSUPPORT_MYOPENRFPERM(name, folder, fsRdPerm);
    }
    ~ModuleFork() {
        // A file that was open beforehand may come back with its existing reference number;
        // closing it would take it away from its other user.
        if (ref_ > 0 && std::find(openBefore_.begin(), openBefore_.end(), ref_) == openBefore_.end())
            CloseResFile(ref_);
        if (previous_ != 0 && std::find(openBefore_.begin(), openBefore_.end(), previous_) != openBefore_.end())
            UseResFile(previous_);
    }
    bool ok() const { return ref_ > 0; }

private:
    SmallInt ref_ = -1;
    SmallInt previous_;
    std::vector<SmallInt> openBefore_;
};

// The flag word of a module file ('PyCf' 1); 0 when it has none.
LongInt ModuleFlags(const Str255& name, LongInt folder) {
    ModuleFork fork(name, folder);
    if (!fork.ok()) return 0;
    LongInt flags = 0;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kModuleFlagsType, kModuleFlagsID, "LongHandle")) {
        // The size is checked before four bytes are read, so a shorter resource counts as flag
        // word 0. The number is copied out before the resource is released.
        if (GetHandleSize(h) >= 4) flags = **TypedHandle<LongInt>(h);
        ReleaseResource(h);
    }
    return flags;
}

// The memory is only zeroed and no constructor runs, so all-zero bytes must be a valid starting
// state for T. A member with a non-zero default, or one such as std::string, would break this.
// Gives nil when memory runs out.
template <typename T>
T** NewRecordHandle() {
    return TypedHandle<T>(NewHandleClear(sizeof(T)));
}

// Adds at the end, which keeps the order of the list file and so decides whose answer comes first.
// The node's own next must be nil.
template <typename T>
void Append(T**& head, T** node) {
    if (!head) {
        head = node;
        return;
    }
    T** last = head;
    while ((**last).next) last = (**last).next;
    (**last).next = node;
}

// An answer cut toward zero to a SmallInt; beyond its range its limits; not a number: 1.
SmallInt AnswerOf(double answer) {
    // A NaN fails both range tests below and would reach the cast, whose result would then be
    // undefined.
    if (std::isnan(answer)) return 1;
    const double cut = std::trunc(answer);
    // The limits are applied before the cast because casting an out-of-range double is undefined.
    // 2.9 gives 2, -0.6 gives 0 and 40000 gives 32767.
    if (cut <= double(SHRT_MIN)) return SHRT_MIN;
    if (cut >= double(SHRT_MAX)) return SHRT_MAX;
    return SmallInt(cut);
}

void CopyPattern(uint8_t (&to)[8], Pattern* (*get)(Pattern*)) {
    Pattern p{};
    get(&p);
    std::memcpy(to, p.pat, 8);
}

// The parameter block of a call of `hook`.
void FillBlock(PassedDataRec& block, SmallInt hook) {
    // Clears the padding and the handle placeholders too; nothing below sets them, so the module
    // reads them as 0.
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    block.sysVRefNum = GLOBALVARIABLES_SYSVREFNUM;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& defaults = TheDefaults();
        for (int k = 0; k <= 10; ++k) block.fileNames[k] = PStr<32>(defaults.fileNames[k]);
        block.reportFontName = defaults.reportFontName;
        block.reportFontSize = defaults.reportFontSize;
    }
    // Must follow the loop, which has just put the default name into entry 7.
    block.fileNames[7] = GLOBALVARIABLES_G_CURRENTFILENAME;
    // Only the low 16 bits fit the field: directory id 70000 arrives as 4464. Entry 7 is then
    // replaced by slot 1, so that line must also stay after the loop.
    for (int k = 0; k <= 10; ++k) block.folderRefs[k] = SmallInt(LongWord(GLOBALVARIABLES_ALTVREFS[k]) & 0xFFFF);
    block.folderRefs[7] = SmallInt(LongWord(GLOBALVARIABLES_ALTVREFS[1]) & 0xFFFF);
    block.hook = double(hook);
    // A module that leaves this field alone therefore answers 1, which counts as a non-zero
    // answer; to raise no objection it has to write 0.
    block.answer = 1.0;
    block.checkDate = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    block.checkNumber = GLOBALVARIABLES_CHECKNUMBER;
}

void FillSysGlobals(SysGlobalRec& globals) {
    std::memset(static_cast<void*>(&globals), 0, sizeof globals);
    globals.dragRect = CARBONSUPPORT_GETDRAGRECT();
    CopyPattern(globals.patterns[0], &GetQDGlobalsLightGray);
    CopyPattern(globals.patterns[1], &GetQDGlobalsDarkGray);
    CopyPattern(globals.patterns[2], &GetQDGlobalsGray);
    CopyPattern(globals.patterns[3], &GetQDGlobalsBlack);
    CopyPattern(globals.patterns[4], &GetQDGlobalsWhite);
}

}  // namespace

namespace modulator {

CallResult CallPlugIn(const Str255& name, Handle block) {
    const std::string path = PlugInLibraryPath(name);
    if (path.empty()) return CallResult::NoCode;
    std::error_code ec;
    // On failure file_size returns a huge number rather than 0, so the error code is tested as
    // well. An empty data fork counts as having no code, which the hook runner does not log.
    if (std::filesystem::file_size(path, ec) == 0 || ec) return CallResult::NoCode;
    // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not in
    // the middle of the call. RTLD_LOCAL keeps its symbols from libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return CallResult::NotPrepared;
    CallResult result = CallResult::NotPrepared;
    if (void* symbol = dlsym(library, kEntryPoint)) {
        // The entry point must be the library's own, not one it happens to see.
        Dl_info info{};
        std::error_code same;
        if (dladdr(symbol, &info) != 0 && info.dli_fname &&
            std::filesystem::equivalent(info.dli_fname, path, same) && !same) {
            ModuleProc entry = nullptr;
            static_assert(sizeof entry == sizeof symbol);
            // The bytes are copied because dlsym gives an object pointer, which C++ does not
            // promise to convert to a function pointer.
            std::memcpy(&entry, &symbol, sizeof entry);
            entry(block);
            result = CallResult::Called;
        }
    }
    // Reached whether or not the entry point was found. Once it has run, no pointer into the
    // library may be used.
    dlclose(library);
    return result;
}

}  // namespace modulator

namespace {

using modulator::CallResult;

CallResult CallModule(const ModuleRec& module, Handle block) { return modulator::CallPlugIn(Str255(module.name), block); }

}  // namespace

void modulator::FillParameterBlock(PassedDataRec& block, SmallInt hook) { FillBlock(block, hook); }
void modulator::FillScreenFacts(SysGlobalRec& globals) { FillSysGlobals(globals); }

SmallInt MODULATOR_RUNAUTOMODULE(SmallInt hook) {
    if ((hook == kHookCheckPosting || hook == kHookCalculation) && GLOBALVARIABLES_IMREPRINTINGACHECK) return 0;
    // Both early returns come before the menu bar is cleared, so they have nothing to restore.
    if (hook < -5 || hook > -1) return 0;
    Handle savedBar = GetMenuBar();
    ClearMenuBar();
    SmallInt answer = 0;
    // Hook -1 tests bit 0 and hook -5 bit 4; a module with flag word 8 runs at hook -4 only.
    const int bit = -hook - 1;
    for (ModuleRec** m = GLOBALVARIABLES_FIRSTMODULE; m; m = (**m).next) {
        const ModuleRec module = **m;
        if (!((LongWord(module.flags) >> bit) & 1)) continue;
        Handle block = NewHandleClear(sizeof(PassedDataRec));
        Handle globals = NewHandleClear(sizeof(SysGlobalRec));
        // When memory is short the module is passed over without an answer, and whichever of the
        // two handles was obtained is freed.
        if (!block || !globals) {
            if (block) DisposeHandle(block);
            if (globals) DisposeHandle(globals);
            continue;
        }
        FillSysGlobals(**TypedHandle<SysGlobalRec>(globals));
        FillBlock(**TypedHandle<PassedDataRec>(block), hook);
        // The module gets the handle itself, so the block is locked to stay in place while outside
        // code uses it.
        HLock(block);
        HLock(globals);
        Cursor arrow{};
        SetCursor(GetQDGlobalsArrow(&arrow));
        const CallResult called = CallModule(module, block);
        // Only a module whose code ran answers: one that could not be loaded
        // is named in the log and vetoes nothing.
        if (called == CallResult::NotPrepared)
            PAYROLLVARIABLES_CONSOLEWRITE(
                Str255("Plug-in \"" + module.name.utf8() + "\" not loaded: its code cannot be loaded; it was not run"));
        // The first non-zero answer stands, yet later modules still run: answers of 0, 3 and 7
        // return 3. The answer has to be read before the block is disposed of.
        if (called == CallResult::Called && answer == 0)
            answer = AnswerOf((**TypedHandle<PassedDataRec>(block)).answer);
        HUnlock(block);
        HUnlock(globals);
        DisposeHandle(block);
        DisposeHandle(globals);
    }
    if (savedBar) {
        SetMenuBar(savedBar);
        DisposeHandle(savedBar);
    }
    DrawMenuBar();
    return answer;
}

namespace modulator {

void ClearPlugInLists() {
    for (ModuleRec** m = GLOBALVARIABLES_FIRSTMODULE; m;) {
        // The link is read first, because the record is gone after the disposal.
        ModuleRec** next = (**m).next;
        DisposeHandle(reinterpret_cast<Handle>(m));
        m = next;
    }
    GLOBALVARIABLES_FIRSTMODULE = nullptr;
    for (ModuleInMemRec** r = GLOBALVARIABLES_FIRSTAUTOMODULEINMEM; r;) {
        ModuleInMemRec** next = (**r).next;
        if ((**r).code) DisposeHandle((**r).code);
        DisposeHandle(reinterpret_cast<Handle>(r));
        r = next;
    }
    GLOBALVARIABLES_FIRSTAUTOMODULEINMEM = nullptr;
}

bool AddPlugIn(const Str255& name) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kPlugInsSlot];
    if (folder == 0 || !platform::IsGoodFileName(name)) return false;
    CatInfo info;
    if (GetCatInfo(0, folder, 0, name, &info) != noErr || info.isFolder) return false;
    const LongInt flags = ModuleFlags(name, folder);
    // A module flagged for no hook, or whose flags could not be read, is left out.
    if (flags == 0) return false;
    // Flag word 10 has bits 1 and 3 set, so it adds records 10003 and 10005, for hooks -2 and -4.
    // Names are not checked for duplicates: a module listed twice is added twice and runs twice.
    for (int bit = 0; bit < kFlagBits; ++bit) {
        if (!((LongWord(flags) >> bit) & 1)) continue;
        ModuleInMemRec** r = NewRecordHandle<ModuleInMemRec>();
        if (!r) return false;
        (**r).name = PStr<32>(name);
        (**r).id = SmallInt(kFirstHookCodeID + bit);
        Append(GLOBALVARIABLES_FIRSTAUTOMODULEINMEM, r);
    }
    ModuleRec** m = NewRecordHandle<ModuleRec>();
    if (!m) return false;
    (**m).name = PStr<32>(name);
    (**m).folder = folder;
    (**m).flags = flags;
    Append(GLOBALVARIABLES_FIRSTMODULE, m);
    return true;
}

void BuildPlugInLists() {
    // Clearing first makes this a full rebuild; if the list file cannot be opened, both lists stay
    // empty.
    ClearPlugInLists();
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    SmallInt ref = 0;
    if (defaults == 0 || CARBONSUPPORT_FSOPEN(Str255(kPayrollListsName), defaults, &ref) != noErr) return;
    for (;;) {
        FileDefaults entry;
        // Set again for each record, since the read takes the count by address and can change it.
        LongInt count = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, "FileDefaults") != noErr) break;
        // The result is ignored so that one unusable entry does not keep the later ones out.
        if (entry.kind == kCalculationModuleKind) AddPlugIn(Str255(entry.name));
    }
    FSClose(ref);
}

int PlugInCount() {
    int n = 0;
    for (ModuleRec** m = GLOBALVARIABLES_FIRSTMODULE; m; m = (**m).next) ++n;
    return n;
}

std::string PlugInLibraryPath(const Str255& name) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kPlugInsSlot];
    if (folder == 0 || !platform::IsGoodFileName(name)) return std::string();
    FSSpec spec{};
    // A name can resolve to another directory, so the parent is compared with the folder that was
    // asked for.
    if (FSMakeFSSpec(0, folder, name, &spec) != noErr || spec.parID != folder) return std::string();
    const std::string root = RealPlugInsFolder();
    if (root.empty()) return std::string();
    std::error_code ec;
    // Following links shows where the file really lies: a link to a library elsewhere yields that
    // other parent folder and is refused, as is a file in a subfolder.
    const std::filesystem::path real = std::filesystem::canonical(platform::PathOfSpec(spec), ec);
    // The file itself (links followed) must lie directly in the plug-ins folder.
    if (ec || real.parent_path() != std::filesystem::path(root) || !std::filesystem::is_regular_file(real, ec))
        return std::string();
    return real.string();
}

}  // namespace modulator
