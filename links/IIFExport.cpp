// The IIF text rules, the export file's place and writing it beside the old one.
#include "links/IIFExport.h"

#include <cstdio>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "links/ExportedFiles.h"
#include "platform/Appearance.h"
#include "platform/Dates.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

LongWord EXPORTUPDATEUTILS_EXPORTDATE = 0;
bool EXPORTUPDATEUTILS_OVERRIDEDATE = false;
LongWord EXPORTUPDATEUTILS_ALTEXPORTDATE = 0;
LongInt EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
Str32 NEWPREFS_QBACCOUNTNAME;

namespace {

void ResetExportState() {
    EXPORTUPDATEUTILS_EXPORTDATE = 0;
    EXPORTUPDATEUTILS_OVERRIDEDATE = false;
    EXPORTUPDATEUTILS_ALTEXPORTDATE = 0;
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
    NEWPREFS_QBACCOUNTNAME = Str32();
}
const GlobalReset kResetExportState(&ResetExportState);

}  // namespace

namespace links::iif {

std::string Field(std::string_view macRoman) {
    std::string out;
    out.reserve(macRoman.size());
    // MacRoman has one byte per character, so each can be converted by itself. A raw TAB or CR
    // from a name or memo would otherwise start a new field or line in the import file.
    for (const char ch : macRoman) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += MacRomanToAscii(std::string_view(&ch, 1), false);  // "José" as "Jose"; no control characters
    }
    return out;
}

Writer& Writer::add(std::string_view macRoman) {
    // The separator goes before every field but the first. The flag is set even by an empty field,
    // so add("ENDTRNS").add("") gives the word followed by a TAB.
    if (lineStarted_) text_ += '\t';
    text_ += Field(macRoman);
    lineStarted_ = true;
    return *this;
}

void Writer::endLine() {
    text_ += "\r\n";
    lineStarted_ = false;
}

std::string Date(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    char text[16];
    // The remainders limit the digits, so even odd date values fit the 16 bytes; a normal date
    // takes 10 characters and the terminator.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", int(d.month) % 100, int(d.day) % 100, int(d.year) % 10000);
    return text;
}

std::string Amount(int64_t cents) {
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, which has no positive
    // counterpart. Splitting the magnitude keeps the sign for amounts under a dollar: -5 becomes
    // "-0.05" and -1234 becomes "-12.34".
    const uint64_t m = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(m / 100),
                  static_cast<unsigned long long>(m % 100));
    return text;
}

void WriteHeaders(Writer& out) {
    for (const char* f : {"!TRNS", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "TOPRINT",
                          "ADDR1", "ADDR2", "ADDR3"})
        out.add(f);
    out.endLine();
    for (const char* f : {"!SPL", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "QNTY",
                          "INVITEM"})
        out.add(f);
    out.endLine();
    out.add("!ENDTRNS").add("");
    out.endLine();
}

void WriteEnd(Writer& out) {
    out.add("ENDTRNS").add("");
    out.endLine();
}

Destination ChooseDestination(const Str255& manualName) {
    Destination d;
    // When no defaults are loaded this is false, so the hand-off destination is chosen.
    const bool manual = GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags2 & (LongInt(1) << pf2FixedQuickBooksFile));
    LongInt folder = GLOBALVARIABLES_ORIGINALVREFNUM;
    Str255 name = manualName;
    if (!manual) {
        d.handOff = true;
        // Only the EIN's digits: whatever else is stored there never reaches a file name.
        std::string ein;
        // With no company open the digits stay empty and the name is "PAY.iif".
        if (GLOBALVARIABLES_CURRENTCOMPANY)
            for (const char c : (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).ein.bytes())
                if (c >= '0' && c <= '9') ein += c;
        name = Str255::fromBytes("PAY" + ein + ".iif");
        SmallInt volume = 0;
        LongInt cleanup = 0;
        // The folder changes only on success; otherwise the payroll folder set above remains,
        // still with handOff true.
        if (FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &cleanup) == noErr)
            folder = cleanup;
    }
    // The file usually does not exist yet, so the result is not checked. The three fields are then
    // set directly, which gives a complete spec whatever the call returned.
    FSMakeFSSpec(kVolumeRefNum, folder, name, &d.file);
    d.file.vRefNum = kVolumeRefNum;
    d.file.parID = folder;
    d.file.name = Str63::fromBytes(name.bytes());
    return d;
}

OSErr WriteFileBeside(const FSSpec& target, const std::string& text, OSType creator, OSType type) {
    const OSErr err = carbonsupport::WriteFileBeside(target, text, creator, type);
    // Noted only after a complete write, so a failed export neither appears in the list nor raises
    // the count that TellExported compares.
    if (err == noErr) NoteExportedFile(target);
    return err;
}

void ReportFileError(OSErr err, const char* what) {
    utilities::StopMessage(Str255("Error #" + std::to_string(err) + " " + what));
}

}  // namespace links::iif

namespace links {

namespace {
constexpr LongInt kPlainMoneyBit = LongInt(1) << pfNoThousandsSeparators;
}

PlainMoney::PlainMoney() {
    // Without defaults there is nothing to change, and active_ stays false so that the destructor
    // does nothing either.
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    active_ = true;
    // The old setting must be read before the bit is set. A nested PlainMoney finds it already set
    // and leaves it alone on exit, so the outermost object restores it.
    wasSet_ = (TheDefaults().prefFlags & kPlainMoneyBit) != 0;
    TheDefaults().prefFlags |= kPlainMoneyBit;
}

PlainMoney::~PlainMoney() {
    // The defaults are checked again because they may have gone away during the export. Only this
    // one bit is cleared, so other preferences changed meanwhile are kept.
    if (active_ && !wasSet_ && GLOBALVARIABLES_THEDEFAULTS) TheDefaults().prefFlags &= ~kPlainMoneyBit;
}

}  // namespace links
