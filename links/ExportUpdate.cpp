// Link-format files: the file itself (links in the data fork, the kind's
// options in the resource fork), the variables list every link points into,
// and creating, listing, loading, saving and checking format files.
#include "links/ExportUpdate.h"

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "links/ExportUpdateUtils.h"
#include "links/IIFExport.h"
#include "links/K7Export.h"
#include "links/QIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// Keeps the links between payroll variables and accounts in format files in the employee folder
// and shows them in two dialog lists. EXPORTUPDATE_LOADINLISTOFVARS has to run before
// EXPORTUPDATE_LOADLINKSETUP, because the text of a link row is looked up in the first list
// through the section rows recorded while filling it. Loading goes from file to LinkBlock vector
// to links list; saving goes back from the list's cells to a vector and into a copy that replaces
// the file. The menus' marked items decide which kind and which file are meant. Options travel
// through globals, not parameters, so reading a file also replaces the current options.
ListHandle EXPORTUPDATE_THELIST1 = nullptr;
ListHandle EXPORTUPDATE_THELIST2 = nullptr;
// These four hold the row of the first entry of a section in the variables list. The income
// section starts at 3 because a heading, Gross Pay and Net Pay take rows 0 to 2.
SmallInt EXPORTUPDATE_FINCLINE = 3;
SmallInt EXPORTUPDATE_FGENLINE = 0;
SmallInt EXPORTUPDATE_FWITHLINE = 0;
SmallInt EXPORTUPDATE_FEMPLINE = 0;
// Cleared after a save that succeeded and by the reset; a failed save leaves it as it was.
bool EXPORTUPDATE_SETUPDIRTY = false;
// "XXXX" stands for any creator: EXPORTUPDATE_LINKFILEFILTER then skips its test.
OSType EXPORTUPDATE_THECREATOR = FourCC("XXXX");
OSType EXPORTUPDATE_THECREATOR2 = FourCC("XXXX");

namespace {

constexpr OSType kAnyCreator = FourCC("XXXX");
constexpr OSType kFormatCreator = FourCC("DivA");
constexpr OSType kCheckWriterAccountType = FourCC("CWac");
constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kVariablesListDef = 131;
constexpr SmallInt kLinksListDef = 130;
constexpr SmallInt kCreatorTypeList = 690;

// Items of the name dialog.
constexpr SmallInt kNameOK = 1;
constexpr SmallInt kNameCancel = 2;
constexpr SmallInt kNamePrompt = 3;
constexpr SmallInt kNameField = 4;

// Options of the format file's resource fork.
constexpr OSType kOptionsType = FourCC("QCfg");
constexpr SmallInt kFlagsID = 128;
constexpr SmallInt kMemoID = 129;
constexpr SmallInt kSplitMemoID = 130;
constexpr OSType kIIFAccountType = FourCC("QbAc");
constexpr SmallInt kIIFAccountID = 128;
constexpr OSType kExtraConfigType = FourCC("Cnfg");
constexpr SmallInt kExtraConfigID = 128;
constexpr Size kStringResourceSize = 256;

// The step between links in the data fork. A read or write of fewer bytes does not count as a
// link.
constexpr LongInt kLinkBlockSize = LongInt(sizeof(LinkBlock));
// The check-writer record at the start of a kind-4 file: the account file's
// name (string[32]), its directory id and ten (SmallInt, Byte, SmallInt) entries.
constexpr LongInt kCWLinkFormatSize = 98;
constexpr int kCWLinkEntries = 10;

// Has to give the same values as the initializers above. The list handles are only forgotten here,
// not disposed.
void ResetFormatState() {
    EXPORTUPDATE_THELIST1 = nullptr;
    EXPORTUPDATE_THELIST2 = nullptr;
    EXPORTUPDATE_FINCLINE = 3;
    EXPORTUPDATE_FGENLINE = 0;
    EXPORTUPDATE_FWITHLINE = 0;
    EXPORTUPDATE_FEMPLINE = 0;
    EXPORTUPDATE_SETUPDIRTY = false;
    EXPORTUPDATE_THECREATOR = kAnyCreator;
    EXPORTUPDATE_THECREATOR2 = kAnyCreator;
}
const GlobalReset kResetFormatState(&ResetFormatState);

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

// Variable kind 8 counts these names from 1, so index 2 is "Regular Overtime". Stored links hold
// only that number, so a change of order would make existing links mean another variable.
const char* const kSummaryNames[] = {"Regular Pay",        "Regular Overtime", "Regular D. Overtime",
                                     "Regular Commission", "Regular Bonus",    "EIC Payment"};

// The data fork offset where a kind's links begin: a kind-4 file keeps its
// check-writer record in front of them.
LongInt LinksStart(SmallInt linkKind) { return linkKind == 4 ? kCWLinkFormatSize : 0; }

// Shifting the unsigned value gives the high byte first on any host; -1 becomes FF FF.
void PutBigEndian16(uint8_t* at, SmallInt value) {
    at[0] = uint8_t(uint16_t(value) >> 8);
    at[1] = uint8_t(uint16_t(value) & 0xFF);
}
void PutBigEndian32(uint8_t* at, LongInt value) {
    // The shifts are 24, 16, 8 and 0, so the most significant byte comes first.
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(uint32_t(value) >> (24 - 8 * i));
}

// The check-writer record of a kind-4 file naming accountFile, with ten empty links.
std::string CWLinkFormatBytes(const FSSpec& accountFile) {
    // Zeroed first, so that the padding and the unused end of the name are zero in the file. The
    // name starts at 0, the directory id takes bytes 34 to 37 and the ten entries of six bytes
    // start at 38: 38 + 60 = 98.
    uint8_t bytes[kCWLinkFormatSize] = {};
    const PStr<32> name(accountFile.name);
    std::memcpy(bytes, &name, sizeof name);
    PutBigEndian32(bytes + 34, accountFile.parID);
    for (int i = 0; i < kCWLinkEntries; ++i) {
        uint8_t* entry = bytes + 38 + 6 * i;
        PutBigEndian16(entry, -1);
        entry[2] = 0;
        PutBigEndian16(entry + 4, -1);  // the byte at 3 pads the entry to its SmallInt
    }
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Overwrites bytes in place and leaves the rest of the file alone, so a check-writer record can be
// replaced without touching the links behind it. A short write without an error code is reported
// as ioErr.
OSErr WriteAt(SmallInt ref, LongInt offset, const std::string& bytes) {
    if (OSErr err = SetFPos(ref, fsFromStart, offset); err != noErr) return err;
    LongInt count = LongInt(bytes.size());
    OSErr err = FSWrite(ref, &count, bytes.data());
    if (err == noErr && count != LongInt(bytes.size())) err = ioErr;
    return err;
}

// ---- Resources of the format file --------------------------------------------------------

// Reads a string resource of the current resource file; empty when missing.
Str255 ReadStringResource(OSType type, SmallInt id) {
    Str255 text;
    if (Handle h = Get1Resource(type, id)) {
        const Size size = GetHandleSize(h);
        if (size > 0) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
            // The length byte is not taken at its word: a resource of 10 bytes whose length byte
            // says 40 gives 9 characters, not a read past the handle.
            const std::size_t length = std::min<std::size_t>(p[0], std::size_t(size - 1));
            text = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 1), length));
        }
        ReleaseResource(h);
    }
    return text;
}

// Used when a file's resource fork cannot be opened, so that the options of the file loaded before
// do not carry over. Kind 99 has no options among these globals.
void SetDefaultOptions(SmallInt linkKind) {
    if (linkKind == 99) return;
    if (linkKind == 9) {
        EXPORTUPDATEUTILS_THEZARBBLOCK = ZarbLinkRec{};
        return;
    }
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
    EXPORTUPDATEUTILS_THEQIFMEMO = Str255();
    EXPORTUPDATEUTILS_THESPLITMEMO = Str255();
}

// Expects the format file to be the current resource file. A missing resource, or a number or
// block that is too short, gives zeros instead of keeping the previous file's option.
void ReadOptions(SmallInt linkKind) {
    if (linkKind == 99) return;
    if (linkKind == 9) {
        ZarbLinkRec block{};
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kZarbSettingsType, kZarbSettingsID, "ZarbLinkHndl")) {
            // Copied out before ReleaseResource, after which the handle is no longer valid.
            if (GetHandleSize(h) >= Size(sizeof block)) std::memcpy(&block, *h, sizeof block);
            ReleaseResource(h);
        }
        EXPORTUPDATEUTILS_THEZARBBLOCK = block;
        return;
    }
    LongInt flags = 0;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kOptionsType, kFlagsID, "LongHandle")) {
        if (GetHandleSize(h) >= Size(sizeof flags)) std::memcpy(&flags, *h, sizeof flags);
        ReleaseResource(h);
    }
    EXPORTUPDATEUTILS_THEQIFFLAGS = flags;
    EXPORTUPDATEUTILS_THEQIFMEMO = ReadStringResource(kOptionsType, kMemoID);
    EXPORTUPDATEUTILS_THESPLITMEMO = ReadStringResource(kOptionsType, kSplitMemoID);
}

// Stores bytes as resource (type, id) of the current resource file: an
// existing one is overwritten in place, a missing one added; typeName (when
// given) converts it to stored order. The resource manager's code.
OSErr StoreResource(OSType type, SmallInt id, const void* bytes, Size size, const char* typeName,
                    const char* name = "") {
    // Get1Resource searches the current resource file alone, so a resource of the same type and id
    // in another open file is never changed by mistake.
    Handle h = Get1Resource(type, id);
    const bool existing = h != nullptr;
    if (!existing) {
        h = NewHandleClear(size);
        if (h == nullptr) return memFullErr;
    } else {
        SetHandleSize(h, size);
        // SetHandleSize returns no result of its own; the size read back shows whether the handle
        // could grow.
        if (GetHandleSize(h) != size) return memFullErr;
    }
    std::memcpy(*h, bytes, std::size_t(size));
    // The conversion works on the handle's bytes, so the caller's value stays in host order.
    if (typeName) PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, typeName);
    if (existing) {
        // WriteResource writes nothing for a resource that is not marked as changed.
        ChangedResource(h);
    } else {
        AddResource(h, type, id, Str255(name));
        if (OSErr err = ResError(); err != noErr) {
            // Until AddResource succeeds the handle belongs to this routine and has to be disposed
            // here; afterwards it belongs to the resource file.
            DisposeHandle(h);
            return err;
        }
    }
    if (OSErr err = ResError(); err != noErr) return err;
    // Writes the data at once, so that a full disk shows up here. The callers still check ResError
    // after closing the file, since the resource map is written then.
    WriteResource(h);
    return ResError();
}

// Stores a fixed 256 bytes: the length, the text and zeros to the end. The longest Str255 just
// fits, with 1 + 255 bytes.
OSErr StoreString(OSType type, SmallInt id, const Str255& text) {
    uint8_t bytes[kStringResourceSize] = {};
    bytes[0] = uint8_t(text.size());
    std::memcpy(bytes + 1, text.bytes().data(), text.size());
    return StoreResource(type, id, bytes, kStringResourceSize, nullptr);
}

// Writes to the current resource file and stops at the first error. For kind 99 the account name
// comes from the preferences, and ReadOptions does not read it back.
OSErr WriteOptions(SmallInt linkKind) {
    if (linkKind == 9) {
        const ZarbLinkRec block = EXPORTUPDATEUTILS_THEZARBBLOCK;
        return StoreResource(kZarbSettingsType, kZarbSettingsID, &block, Size(sizeof block), "ZarbLinkHndl");
    }
    if (linkKind == 99) return StoreString(kIIFAccountType, kIIFAccountID, Str255(NEWPREFS_QBACCOUNTNAME));
    const LongInt flags = EXPORTUPDATEUTILS_THEQIFFLAGS;
    if (OSErr err = StoreResource(kOptionsType, kFlagsID, &flags, Size(sizeof flags), "LongHandle"); err != noErr)
        return err;
    if (OSErr err = StoreString(kOptionsType, kMemoID, EXPORTUPDATEUTILS_THEQIFMEMO); err != noErr) return err;
    return StoreString(kOptionsType, kSplitMemoID, EXPORTUPDATEUTILS_THESPLITMEMO);
}

// A name beside name in folder that no entry has: name + suffix, then with a number.
bool FreeNameBeside(const Str255& name, LongInt folder, const char* suffix, FSSpec& spec) {
    // For "Links" and ".new" the names tried are "Links.new", "Links.new2" and so on up to
    // "Links.new999".
    for (int n = 1; n < 1000; ++n) {
        Str255 candidate(name);
        candidate += suffix;
        if (n > 1) candidate += std::to_string(n).c_str();
        FSSpec probe{};
        // fnfErr is the wanted answer: the folder exists, the name is free, and the spec is filled
        // in and ready for use. Any other result moves on to the next number.
        if (FSMakeFSSpec(0, folder, candidate, &probe) == fnfErr) {
            spec = probe;
            return true;
        }
    }
    return false;
}

// Closes the file whatever happened before. The first error wins, but a failed close also counts,
// as it can mean that data did not reach the disk.
OSErr FinishWrite(OSErr err, SmallInt ref) {
    const OSErr closeErr = FSClose(ref);
    return err != noErr ? err : closeErr;
}

// The data fork of the copy: the kind's leading record kept, the links from there on.
OSErr WriteLinks(const FSSpec& file, SmallInt linkKind, const std::vector<LinkBlock>& links) {
    SmallInt ref = 0;
    if (OSErr err = FSpOpenDF(&file, fsRdWrPerm, &ref); err != noErr) return err;
    LongInt position = LinksStart(linkKind);
    LongInt length = 0;
    OSErr err = GetEOF(ref, &length);
    // With fewer than 98 bytes in a kind-4 file the links start at 0. ReadFormatFile starts at 0
    // in the same case.
    if (err == noErr && length < position) position = 0;  // no leading record to keep
    if (err == noErr) err = SetFPos(ref, fsFromStart, position);
    for (const LinkBlock& link : links) {
        if (err != noErr) break;
        LongInt count = kLinkBlockSize;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &link, "LinkBlock");
        if (err == noErr && count != kLinkBlockSize) err = ioErr;
        position += kLinkBlockSize;
    }
    // Cuts off what is left of a longer list: if the file held five links and three are written,
    // the last two would otherwise come back at the next load.
    if (err == noErr) err = SetEOF(ref, position);
    return FinishWrite(err, ref);
}

// The name dialog's answer checked: empty when the name is taken as it stands.
Str255 NameRefusal(const Str255& name) {
    // The empty and overlong names are turned away first, so only a name of usable length reaches
    // the file system.
    if (name.empty()) return Str255("Please provide a name!");
    if (name.size() > links::format::kMaxFormatNameLength) return Str255("Please provide a shorter name!");
    CatInfo info;
    // noErr from GetCatInfo means that an entry, file or folder, already has this name.
    if (!platform::IsGoodFileName(name) ||
        GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, EmployeeFolder(), 0, name, &info) == noErr) {
        Str255 m("A file with the name \"");
        m += name;
        m += "\" already exists.  Please provide another name.";
        return m;
    }
    return Str255();
}

// A colon separates folders in a Mac path, so "A:B" becomes "A-B". The length does not change, so
// a length check made before still holds.
Str255 WithoutColons(const Str255& typed) {
    std::string text(typed.bytes());
    for (char& c : text)
        if (c == ':') c = '-';
    return Str255::fromBytes(text);
}

// Asks for the new file's name; false on Cancel.
bool AskFormatName(Str255& name) {
    DialogPtr dialog = GetNewDialog(links::format::kNewFormatDialogID, nullptr, kFirstWindowOfClass);
    if (dialog == nullptr) return false;
    SetWTitle(GetDialogWindow(dialog), Str255("New Format File"));
    SetDialogDefaultItem(dialog, kNameOK);
    SetDialogCancelItem(dialog, kNameCancel);
    // With parameter text on, a "^0" inside a typed name would be replaced.
    dialog->useParamText = false;  // messages quote typed names as they stand
    SetDialogItemText(utilities::DialogItemHandle(dialog, kNamePrompt), Str255("Save new file format as:"));
    SetDialogItemText(utilities::DialogItemHandle(dialog, kNameField), Str255());
    // The range 0 to 32767 selects the whole text, so typing replaces it.
    SelectDialogItemText(dialog, kNameField, 0, 32767);
    bool accepted = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(StdFilterProc, &item);
        if (item == kNameCancel) break;
        if (item != kNameOK) continue;
        const Str255 typed = utilities::DialogItemString(dialog, kNameField);
        // An overlong name is refused anyway, so it is left as typed.
        const Str255 candidate = typed.size() > links::format::kMaxFormatNameLength ? typed : WithoutColons(typed);
        const Str255 refusal = NameRefusal(candidate);
        if (refusal.empty()) {
            // The caller's string is set only for an accepted name; after Cancel it is unchanged.
            name = candidate;
            accepted = true;
            break;
        }
        utilities::StopMessage(refusal);
        // The dialog stays open after a refusal, with the refused text selected for retyping.
        SelectDialogItemText(dialog, kNameField, 0, 32767);
    }
    DisposeDialog(dialog);
    return accepted;
}

// For fnfErr, "creating" and a file named Links the message reads: Error #-43 creating the format
// file "Links".
void ReportFormatError(OSErr err, const char* what, const Str255& name) {
    Str255 m("Error #");
    Str255 number;
    NumToString(err, number);
    m += number;
    m += " ";
    m += what;
    m += " the format file \"";
    m += name;
    m += "\".";
    utilities::StopMessage(m);
}

// The decimal text of n.
Str255 Number(LongInt n) {
    Str255 text;
    NumToString(n, text);
    return text;
}

// Takes the column before the row, while Cell is built with the row first.
void SetCellText(ListHandle list, SmallInt column, SmallInt row, const Str255& text) {
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, column}, list);
}

}  // namespace

// ---- The small routines -------------------------------------------------------------------

void EXPORTUPDATE_SPLITSTRING(const Str255& text, Str255& first, Str255& second, Str255& third) {
    // Clears the results before reading, so text must not be one of the three result strings.
    // Fields that the text does not reach stay empty.
    first = second = third = Str255();
    Str255* fields[] = {&first, &second, &third};
    std::size_t field = 0;
    for (const char c : text.bytes()) {
        if (c == '\t') {
            // The third tab ends the work: "a", "b", "c" and "d" separated by tabs give "a", "b"
            // and "c", and the rest is dropped.
            if (++field > 2) break;
            continue;
        }
        fields[field]->append(std::string_view(&c, 1));
    }
}

// A list entry holds a creator in characters 0 to 3 and a file type in 5 to 8; each further pair
// follows a return. In "ABCD EFGH", return, "IJKL MNOP" the return is at 9, so the second creator
// is read at 10 and its type at 15. The result counts the types and is at least 1.
SmallInt EXPORTUPDATE_GETCREATORANDFILETYPE(SmallInt linkKind, std::vector<OSType>& types) {
    types.clear();
    // Reset first, because a kind with a single pair would otherwise keep the second creator of
    // the kind asked for before.
    EXPORTUPDATE_THECREATOR2 = kAnyCreator;
    Str255 item;
    GetIndString(item, kCreatorTypeList, linkKind);
    const std::string text(item.bytes());
    auto fourAt = [&text](std::size_t at) {
        std::string code = at < text.size() ? text.substr(at, 4) : std::string();
        // Codes cut short or missing are filled up with spaces to four characters.
        code.resize(4, ' ');
        return OSType((uint8_t(code[0]) << 24) | (uint8_t(code[1]) << 16) | (uint8_t(code[2]) << 8) | uint8_t(code[3]));
    };
    EXPORTUPDATE_THECREATOR = fourAt(0);
    types.push_back(fourAt(5));
    // For this file type the creator does not matter, so the filter's creator test is switched
    // off.
    if (types.front() == kCheckWriterAccountType) EXPORTUPDATE_THECREATOR = kAnyCreator;
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
        // All types are collected, but there is one variable for a further creator: with three
        // pairs the last one's creator stays.
        EXPORTUPDATE_THECREATOR2 = fourAt(at + 1);
        types.push_back(fourAt(at + 6));
    }
    return SmallInt(types.size());
}

// Returns true for a file whose creator fits neither wanted one.
// EXPORTUPDATE_GETCREATORANDFILETYPE sets both creators and has to run first for the kind in
// question.
bool EXPORTUPDATE_LINKFILEFILTER(const CatInfo& info) {
    if (EXPORTUPDATE_THECREATOR == kAnyCreator) return false;
    const OSType creator = info.finderInfo.fdCreator;
    if (creator == EXPORTUPDATE_THECREATOR) return false;
    if (EXPORTUPDATE_THECREATOR2 != kAnyCreator && creator == EXPORTUPDATE_THECREATOR2) return false;
    return true;
}

// ---- The variables list -------------------------------------------------------------------

void EXPORTUPDATE_LOADINLISTOFVARS(DialogPtr dialog, ListHandle& list) {
    const SmallInt counts[] = {CountItemRecords(kItemIncome), CountItemRecords(kItemDeduction),
                               CountItemRecords(kItemEmployer)};
    // The 11 fixed rows are three headings, Gross Pay, Net Pay and the six summary names. A row
    // added below needs this number raised as well.
    list = UTILITIES_CREATESMALLLIST(dialog, links::format::kVariablesListItem,
                                     SmallInt(11 + counts[0] + counts[1] + counts[2]), kVariablesListDef);
    EXPORTUPDATE_THELIST1 = list;
    SmallInt row = 0;
    auto add = [&row, list](const Str255& text) {
        if (list) SetCellText(list, 0, row, text);
        // Counted even without a list, so the section rows come out right for VariableRow in any
        // case.
        ++row;
    };
    auto addTitles = [&add](SmallInt kind) {
        for (SmallInt i = 0;; ++i) {
            IncWithRec rec{};
            // Reads records from index 0 until one fails; the error is the normal end of the
            // items.
            if (ReadItemRecord(kind, i, rec) != noErr) break;
            add(Str255(rec.title));
        }
    };
    add(Str255("\rIncome Sources:"));
    add(Str255("Gross Pay"));
    add(Str255("Net Pay"));
    // With four incomes and two deductions the sections start at row 3 (incomes), 7 (summary
    // names), 14 (deductions) and 17 (employer items). Each start is noted after its heading has
    // been added.
    EXPORTUPDATE_FINCLINE = row;
    addTitles(kItemIncome);
    EXPORTUPDATE_FGENLINE = row;
    for (const char* name : kSummaryNames) add(Str255(name));
    add(Str255("\rDeduction Types:"));
    EXPORTUPDATE_FWITHLINE = row;
    addTitles(kItemDeduction);
    add(Str255("\rEmployer Types:"));
    EXPORTUPDATE_FEMPLINE = row;
    addTitles(kItemEmployer);
}

// ---- Listing format files -----------------------------------------------------------------

void EXPORTUPDATE_LOADLINKMENU(LongInt dirID, SmallInt fileKind, MenuRef menu) {
    const OSType type = links::format::FileKindType(fileKind);
    FILESORTUTILS_INITFILESORT();
    // Walks the folder by position from 1 until GetCatInfo reports an error. The test on index
    // ends the loop should the 16-bit count wrap around.
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, dirID, index, Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        // Creator and type both have to match, so files of other programs and format files of
        // another sort stay out of the menu.
        if (info.finderInfo.fdCreator == kFormatCreator && info.finderInfo.fdType == type)
            FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    // Names are added to the menu in one go after the whole folder is read, and before the cleanup
    // ends the sort.
    if (menu) FILESORTUTILS_POPULATEFILEMENU(menu);
    FILESORTUTILS_CLEANUPFILESORT();
    InitCursor();
}

// ---- Creating a format file ---------------------------------------------------------------

bool EXPORTUPDATE_CREATELINKFORMAT(Str255& name, FSSpec& spec, SmallInt linkKind) {
    // On entry spec names the account file, on success the new format file. Cancel returns false
    // without an error message and leaves spec unchanged.
    if (!AskFormatName(name)) return false;
    // Copied now because spec is overwritten below, before the check-writer record needs the
    // account file.
    const FSSpec accountFile = spec;
    const LongInt folder = EmployeeFolder();
    OSErr err = CARBONSUPPORT_CREATE(name, folder, kFormatCreator, links::format::FormatFileType(linkKind));
    if (err == noErr) err = FSMakeFSSpec(0, folder, name, &spec);
    // Only these two kinds need starting contents; the others begin as an empty file.
    if (err == noErr && (linkKind == 99 || linkKind == 4)) {
        if (linkKind == 4) {
            const SmallInt res = CARBONSUPPORT_MYOPENRFPERM(name, folder, fsRdWrPerm);
            if (res > 0) {
                const LongInt zero = 0;
                err = StoreResource(kExtraConfigType, kExtraConfigID, &zero, Size(sizeof zero), "LongHandle",
                                    "Extra Config");
                CloseResFile(res);
                // Closing writes the resource map, so an error can still come up here.
                if (err == noErr) err = ResError();
            } else {
                // A result of 0 is reported as a file not found, a negative one as an end-of-file
                // error.
                err = res == 0 ? OSErr(fnfErr) : OSErr(eofErr);
            }
        }
        SmallInt ref = 0;
        if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
        if (err == noErr) {
            if (linkKind == 4) {
                err = WriteAt(ref, 0, CWLinkFormatBytes(accountFile));
            } else {
                K7Configure columns{};
                for (SmallInt& c : columns.choices) c = 1;
                columns.madeDefaults = 1;
                LongInt count = LongInt(sizeof columns);
                err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &columns, "K7Configure");
                if (err == noErr && count != LongInt(sizeof columns)) err = ioErr;
            }
            err = FinishWrite(err, ref);
        }
        // Reached only after the create succeeded. A create that failed, for instance because the
        // name was taken meanwhile, skips this block, so a file that was there before is not
        // deleted.
        if (err != noErr) FSpDelete(&spec);  // a half-made file is no format file
    }
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        ReportFormatError(err, "creating", name);
        return false;
    }
    return true;
}

// ---- Loading and saving -------------------------------------------------------------------

void EXPORTUPDATE_LOADLINKSETUP(DialogPtr dialog) {
    // Rebuilds the links list from the marked file. Kinds 1 and 99 return before anything is
    // touched.
    const SmallInt linkKind = links::format::MarkedLinkKind();
    if (linkKind == 1 || linkKind == 99) return;
    if (EXPORTUPDATE_THELIST2) {
        Rect view{};
        GetListViewBounds(EXPORTUPDATE_THELIST2, &view);
        // LDispose frees the list but does not clear what it drew, so the old rows are erased
        // first.
        EraseRect(&view);
        LDispose(EXPORTUPDATE_THELIST2);
        EXPORTUPDATE_THELIST2 = nullptr;
    }
    std::vector<LinkBlock> links;
    // The result is not checked here: a file that cannot be opened gives an empty list. The call
    // also loads the file's options into the globals.
    links::format::ReadFormatFile(links::format::MarkedFormatName(), linkKind, links);
    EXPORTUPDATE_THELIST2 =
        UTILITIES_CREATESMALLLIST(dialog, links::format::kLinksListItem, SmallInt(links.size()), kLinksListDef);
    if (EXPORTUPDATE_THELIST2 == nullptr) return;
    // The two added columns hold each link's variable kind and index, which LinksOfList needs to
    // rebuild the link.
    LAddColumn(2, 1, EXPORTUPDATE_THELIST2);
    LSetDrawingMode(true, EXPORTUPDATE_THELIST2);
    links::format::FillLinksList(EXPORTUPDATE_THELIST2, links);
    LSetDrawingMode(false, EXPORTUPDATE_THELIST2);
}

bool EXPORTUPDATE_SAVELINKSETUP(DialogPtr) {
    Str255 name = links::format::MarkedFormatName();
    // No marked file means the set-up has not been saved under a name yet, so one is asked for
    // first. Cancel ends the save with false and keeps the dirty flag.
    if (name.empty()) {
        FSSpec spec{};  // the check-writer account file the set-up posts to
        spec.parID = NEWPREFS_LINKTOACCOUNT.dirID;
        spec.name = Str63(NEWPREFS_LINKTOACCOUNT.name);
        if (!EXPORTUPDATE_CREATELINKFORMAT(name, spec, links::format::MarkedLinkKind())) return false;
    }
    NEWPREFS_LINKTO = links::format::MarkedLinkKind();
    const OSErr err =
        links::format::WriteFormatFile(name, NEWPREFS_LINKTO, links::format::LinksOfList(EXPORTUPDATE_THELIST2));
    GLOBALVARIABLES_THEERR = err;
    if (err != noErr) {
        ReportFormatError(err, "saving", name);
        return false;
    }
    EXPORTUPDATE_SETUPDIRTY = false;
    return true;
}

// ---- The check-writer switch check --------------------------------------------------------

bool EXPORTUPDATE_SETUPEXPORT_OKTOSWITCH(const Str255& formatName, const FSSpec& accountFile, SmallInt linkKind) {
    // Only kind 4 stores the account file in the format file; for the others there is nothing to
    // compare.
    if (linkKind != 4) return true;
    const LongInt folder = EmployeeFolder();
    SmallInt ref = 0;
    Str255 stored;
    if (HOpenDF(0, folder, formatName, fsRdPerm, &ref) == noErr) {
        uint8_t bytes[kCWLinkFormatSize] = {};
        LongInt count = kCWLinkFormatSize;
        // The count tells how much was read; with nothing read the stored name stays empty and
        // counts as different from a named account file.
        FSRead(ref, &count, bytes);
        FSClose(ref);
        if (count > 0)
            stored = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1),
                                                        std::min<std::size_t>(bytes[0], 32)));
    }
    const Str255 current(accountFile.name);
    // Compares names without regard to case or accents, so "Checking" and "CHECKING" are the same
    // account file. The directory id is not compared.
    if (EqualString(stored, current, false, false)) return true;
    ParamText(formatName, stored, current, Str255());
    const DialogItemIndex answer = CautionAlert(links::format::kSwitchAccountAlertID, nullptr);
    bool ok = false;
    // Button 1 keeps the file as it is and refuses the switch; any other answer points it at the
    // new account file.
    if (answer != 1) {
        OSErr err = HOpenDF(0, folder, formatName, fsRdWrPerm, &ref);
        // Replaces only the first 98 bytes. The ten entries become empty again, while the links
        // behind the record stay.
        if (err == noErr) err = FinishWrite(WriteAt(ref, 0, CWLinkFormatBytes(accountFile)), ref);
        GLOBALVARIABLES_THEERR = err;
        if (err != noErr) ReportFormatError(err, "saving", formatName);
        ok = err == noErr;
    }
    if (WindowPtr front = FrontNonFloatingWindow()) CARBONSUPPORT_INVALIDATEWINDOW(front);
    return ok;
}

// ---- The pieces -----------------------------------------------------------------------------

namespace links::format {

// Has to agree with FileKindType, which numbers the same types differently: link kind 9 is file
// kind 4 and link kind 99 is file kind 3. Otherwise a new file would be missing from its menu.
OSType FormatFileType(SmallInt linkKind) {
    switch (linkKind) {
        case 9: return FourCC("PrMt");
        case 99: return FourCC("K7Lt");
        default: return FourCC("QfLt");
    }
}

OSType FileKindType(SmallInt fileKind) {
    switch (fileKind) {
        case 1: return FourCC("PyCt");
        case 2: return FourCC("QfLt");
        case 3: return FourCC("K7Lt");
        case 4: return FourCC("PrMt");
        default: return 0;
    }
}

namespace {
// Gives the first item with a mark. Menu items count from 1, so 0 can stand for no mark or no
// menu.
SmallInt MarkedItem(MenuRef menu) {
    if (menu == nullptr) return 0;
    for (SmallInt item = 1; item <= CountMenuItems(menu); ++item) {
        SmallInt mark = 0;
        GetItemMark(menu, item, &mark);
        if (mark != 0) return item;
    }
    return 0;
}
}  // namespace

SmallInt MarkedLinkKind() {
    const SmallInt item = MarkedItem(GetMenuHandle(kLinkKindMenuID));
    // The item's position is the link kind. Without a mark the preference decides, which is how
    // kind 99 can come out although the menu does not list it.
    return item > 0 ? item : NEWPREFS_LINKTO;
}

// Empty when nothing is marked, which EXPORTUPDATE_SAVELINKSETUP takes as a request for a new
// file.
Str255 MarkedFormatName() {
    MenuRef menu = GetMenuHandle(kFormatMenuID);
    const SmallInt item = MarkedItem(menu);
    Str255 name;
    if (item > 0) GetMenuItemText(menu, item, name);
    return name;
}

SmallInt VariableRow(SmallInt kind, SmallInt index) {
    switch (kind) {
        // Here the index is itself the row and its sign is ignored: 1 or -1 is Gross Pay, 2 or -2
        // is Net Pay.
        case 99: return SmallInt(index < 0 ? -index : index);
        // Indexes count from 1 within a section: with the income section at row 3, index 1 is row
        // 3 and index 2 is row 4.
        case 1: return SmallInt(EXPORTUPDATE_FINCLINE + index - 1);
        case 8: return SmallInt(EXPORTUPDATE_FGENLINE + index - 1);
        case 2: return SmallInt(EXPORTUPDATE_FWITHLINE + index - 1);
        case 3: return SmallInt(EXPORTUPDATE_FEMPLINE + index - 1);
        // No row is negative, so LinkRowText recognizes -1 as a variable outside the list.
        default: return -1;
    }
}

Str255 LinkRowText(const LinkBlock& link) {
    Str255 text;
    const SmallInt row = VariableRow(link.VariableKind, link.VariableIndex);
    // The row is checked against the list because a file can hold links to items that no longer
    // exist.
    if (row >= 0 && EXPORTUPDATE_THELIST1 && row < LRowCount(EXPORTUPDATE_THELIST1))
        CARBONSUPPORT_GETSTRINGINLIST(EXPORTUPDATE_THELIST1, Cell{row, 0}, text);
    if (text.empty()) {  // a variable the list does not hold shows its kind and index
        text = Str255("(");
        text += Number(link.VariableKind);
        text += ", ";
        text += Number(link.VariableIndex);
        text += ")";
    }
    // The order variable, account, category separated by tabs is what EXPORTUPDATE_SPLITSTRING
    // takes apart again in LinksOfList; change both together.
    text += "\t";
    text += link.AccountName;
    text += "\t";
    text += link.CategoryName;
    return text;
}

void FillLinksList(ListHandle list, const std::vector<LinkBlock>& links) {
    if (list == nullptr) return;
    // Rows and columns are only added, never removed, so a list that is longer than links keeps
    // its extra rows.
    if (LRowCount(list) < SmallInt(links.size())) LAddRow(SmallInt(links.size() - LRowCount(list)), 32767, list);
    if (LColumnCount(list) < 3) LAddColumn(SmallInt(3 - LColumnCount(list)), 32767, list);
    for (std::size_t r = 0; r < links.size(); ++r) {
        const LinkBlock link = links[r];
        SetCellText(list, 0, SmallInt(r), LinkRowText(link));
        // Kind and index are stored as numbers in their own cells, because the title in column 0
        // does not say which item it came from.
        SetCellText(list, 1, SmallInt(r), Number(link.VariableKind));
        SetCellText(list, 2, SmallInt(r), Number(link.VariableIndex));
    }
}

// The reverse of FillLinksList. The variable's title is split off but not used; kind and index
// come from columns 1 and 2. Without a list the result is empty.
std::vector<LinkBlock> LinksOfList(ListHandle list) {
    std::vector<LinkBlock> links;
    if (list == nullptr) return links;
    for (SmallInt row = 0; row < LRowCount(list); ++row) {
        Str255 text, kind, index, variable, account, category;
        CARBONSUPPORT_GETSTRINGINLIST(list, Cell{row, 0}, text);
        CARBONSUPPORT_GETSTRINGINLIST(list, Cell{row, 1}, kind);
        CARBONSUPPORT_GETSTRINGINLIST(list, Cell{row, 2}, index);
        EXPORTUPDATE_SPLITSTRING(text, variable, account, category);
        LinkBlock link{};
        link.AccountName = PStr<32>(account);
        link.CategoryName = PStr<32>(category);
        long number = 0;
        StringToNum(kind, &number);
        link.VariableKind = SmallInt(number);
        // Set back to zero so that an index that cannot be converted does not take over the kind's
        // number.
        number = 0;
        StringToNum(index, &number);
        link.VariableIndex = SmallInt(number);
        links.push_back(link);
    }
    return links;
}

// Reads both forks on their own: without a resource fork the options become the defaults and the
// links are still read, but the error is returned. A caller can therefore get an error together
// with usable links.
OSErr ReadFormatFile(const Str255& name, SmallInt linkKind, std::vector<LinkBlock>& links) {
    links.clear();
    const LongInt folder = EmployeeFolder();
    OSErr err = noErr;
    const SmallInt saved = CurResFile();
    const SmallInt res = CARBONSUPPORT_MYOPENRFPERM(name, folder, fsRdWrShPerm);
    if (res > 0) {
        UseResFile(res);
        ReadOptions(linkKind);
        CARBONSUPPORT_MYCLOSERESFILE(res);
    } else {
        err = res == 0 ? OSErr(fnfErr) : OSErr(eofErr);
        SetDefaultOptions(linkKind);
    }
    // Opening a resource file changes the current one, so the caller's is restored on both paths.
    UseResFile(saved);
    SmallInt ref = 0;
    if (OSErr openErr = HOpenDF(0, folder, name, fsRdPerm, &ref); openErr != noErr) {
        GLOBALVARIABLES_THEERR = openErr;
        return openErr;
    }
    LongInt length = 0;
    GetEOF(ref, &length);
    // A file shorter than the check-writer record is read from 0, as WriteLinks would have written
    // it.
    const LongInt start = LinksStart(linkKind) <= length ? LinksStart(linkKind) : 0;
    SetFPos(ref, fsFromStart, start);
    for (;;) {
        LinkBlock link{};
        LongInt count = kLinkBlockSize;
        // The normal end of the file stops the loop like an error does; an incomplete record at
        // the end is left out.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &link, "LinkBlock") != noErr || count != kLinkBlockSize) break;
        links.push_back(link);
    }
    FSClose(ref);
    GLOBALVARIABLES_THEERR = err;
    return err;
}

// Changes are made in a duplicate, so the format file stays whole if a step fails. The duplicate
// also brings along what is not rewritten, such as the record at the start of a kind-4 file.
OSErr WriteFormatFile(const Str255& name, SmallInt linkKind, const std::vector<LinkBlock>& links) {
    const LongInt folder = EmployeeFolder();
    FSSpec target{};
    if (OSErr err = FSMakeFSSpec(0, folder, name, &target); err != noErr) return err;
    FSSpec scratch{};
    if (!FreeNameBeside(name, folder, ".new", scratch)) return dupFNErr;
    OSErr err = CARBONSUPPORT_FSDUPLICATE(name, scratch.name, folder);
    if (err == noErr) {
        const SmallInt saved = CurResFile();
        const SmallInt res = FSpOpenResFile(&scratch, fsRdWrPerm);
        if (res == -1) {
            err = ResError() != noErr ? ResError() : OSErr(eofErr);
        } else {
            // WriteOptions stores into the current resource file, so the copy has to be current
            // here.
            UseResFile(res);
            err = WriteOptions(linkKind);
            CloseResFile(res);
            if (err == noErr) err = ResError();
        }
        UseResFile(saved);
    }
    if (err == noErr) err = WriteLinks(scratch, linkKind, links);
    // Swap in: the old file moves aside, the copy takes its name, the old one goes.
    FSSpec aside{};
    // A second free name is needed because the rename cannot take a name that is still in use.
    if (err == noErr && !FreeNameBeside(name, folder, ".old", aside)) err = dupFNErr;
    if (err == noErr) err = FSpRename(&target, aside.name);
    if (err == noErr) {
        if (err = FSpRename(&scratch, name); err != noErr) {
            // The copy could not take the name, so the old file gets it back.
            FSpRename(&aside, name);
        } else {
            // The old file is deleted only once the new one has its name; until then one of the
            // two always holds the complete links.
            FSpDelete(&aside);
            return noErr;
        }
    }
    // Every failure after the copy was started ends here, so no ".new" file is left in the folder.
    FSpDelete(&scratch);
    return err;
}

}  // namespace links::format
