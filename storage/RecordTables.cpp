// The field tables of the record store. Each row gives a type's name, its
// stored size and its multi-byte numeric fields in a compact notation:
//   "88 I4"        one 4-byte integer at byte 88
//   "0-3 I2x2"     two 2-byte integers filling bytes 0 to 3
//   "38-53 F8x2"   two 8-byte reals (Double) filling bytes 38 to 53
// separated by "; ". Every byte not listed is stored as it stands (strings,
// Booleans, single bytes, handle placeholders). The rows are parsed and checked
// at compile time: a range must be exactly filled by its fields, fields must
// be in ascending order without overlap and must lie inside the stored size.
#include <algorithm>
#include <cstring>

#include "storage/PayrollVariables.h"

namespace recordstore {
namespace {

// The parsing helpers run during constant evaluation, where std::isdigit cannot be called, so the
// digit test is spelled out. They share one cursor, passed by reference: each helper leaves it on
// the first character it did not consume, and the next one goes on from there. A throw reached
// while a table is being built is not a constant expression, so a bad row stops the build and
// nothing is ever thrown at run time.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr unsigned ParseNumber(std::string_view s, std::size_t& i) {
    // At least one digit is required, so a field such as "34- I4" or "34 I" is refused instead of
    // having its missing number read as 0. The bounds test comes first because the cursor may
    // already stand at the end of the text.
    if (i >= s.size() || !IsDigit(s[i])) throw "a number is expected in a field list";
    unsigned n = 0;
    while (i < s.size() && IsDigit(s[i])) n = n * 10 + unsigned(s[i++] - '0');
    return n;
}

// Consumes exactly one given character. The notation is strict because of this: a doubled space or
// a missing space after ";" stops the build.
constexpr void Expect(std::string_view s, std::size_t& i, char c) {
    if (i >= s.size() || s[i] != c) throw "malformed field list";
    ++i;
}

// Turns one field list into runs of equal-width fields, each turn of the loop reading one
// "first[-last] kind width[xcount]" entry. For "34 I4; 38-53 F8x2" it yields offset 34, width 4,
// count 1 and then offset 38, width 8, count 2, with end moving from 0 to 38 to 54. ConvertFields
// relies on the checks made here and does not repeat them, so loosening one changes what it may be
// handed.
constexpr Layout ParseFields(std::string_view s, LongInt size) {
    Layout layout;
    std::size_t i = 0;
    unsigned end = 0;  // first byte after the previous field
    while (i < s.size()) {
        unsigned first = ParseNumber(s, i);
        unsigned last = first;
        // Remembered apart from last, because a lone offset is judged by another rule below: its
        // length comes from the width, and it may not stand for several fields.
        bool ranged = false;
        if (i < s.size() && s[i] == '-') {
            ++i;
            last = ParseNumber(s, i);
            ranged = true;
        }
        Expect(s, i, ' ');
        // When the text ends here kind becomes a zero character, and ParseNumber then refuses the
        // entry, so nothing past the end is read.
        char kind = i < s.size() ? s[i++] : '\0';
        unsigned width = ParseNumber(s, i);
        // Kind and width are checked as a pair: "I8" and "F4" are refused although both widths are
        // known. This also keeps zero and odd widths out of the tables.
        if (!((kind == 'I' && (width == 2 || width == 4)) || (kind == 'F' && width == 8)))
            throw "a field is I2, I4 or F8";
        unsigned count = 1;
        if (i < s.size() && s[i] == 'x') {
            ++i;
            count = ParseNumber(s, i);
        }
        // For "0-15 I4x4", 15 + 1 - 0 gives 16, which equals 4 * 4. The arithmetic is unsigned, so
        // a reversed range can wrap or come to zero: "5-4 I2x0" would give 0 on both sides, and
        // only the last < first test refuses it. Without a range the count must be 1, so two
        // integers at byte 0 have to be written "0-3 I2x2", not "0 I2x2".
        if (ranged ? (last + 1 - first != width * count || last < first) : count != 1)
            throw "a range must be filled exactly by its fields";
        // end is exclusive, so touching fields pass: in "0 I4; 4 I2" the second starts at 4 and
        // end is 4. The ascending order matters beyond tidiness, as ConvertFields stops at the
        // first run that is cut short and would otherwise skip complete fields listed later.
        if (first < end) throw "fields must ascend without overlap";
        end = first + width * count;
        // A field may end exactly at the stored size: bytes 68 to 71 of a 72-byte record give end
        // 72, which is accepted.
        if (end > unsigned(size)) throw "a field lies outside the stored size";
        // Tested before the store below, since runs has a fixed capacity. A row that needs more
        // runs than kMaxRuns requires that constant to be raised; FieldDataRec already uses 13.
        if (layout.runCount == kMaxRuns) throw "too many field runs";
        // The kind letter is not kept, because conversion depends on the width alone. The
        // narrowing casts lose nothing for these tables: width is at most 8, and offsets and
        // counts stay below the largest stored size, 8470.
        layout.runs[layout.runCount++] = FieldRun{uint16_t(first), uint8_t(width), uint16_t(count)};
        // A separator is demanded only while text remains, so the last entry of a row stands
        // without one.
        if (i < s.size()) {
            Expect(s, i, ';');
            Expect(s, i, ' ');
        }
    }
    return layout;
}

// Builds one record row, keeping the field text beside the layout parsed from it. Both come from
// the same argument, so they cannot drift apart. hasWriter is false for a type that can be read
// but not written.
constexpr RecordType Rec(std::string_view name, std::string_view logName, LongInt size, bool hasWriter,
                         std::string_view fields) {
    // The size is tested before ParseFields runs, because that function casts it to unsigned and a
    // negative size would become a huge limit that any field fits.
    if (size <= 0 || size > kLargestRecord) throw "stored size out of range";
    return RecordType{name, logName, size, hasWriter, fields, ParseFields(fields, size)};
}

// Builds a handle row through the same ParseFields, so the rules for fields are those of the
// records. The kLargestRecord limit applies to record rows only.
constexpr HandleType Hnd(std::string_view name, LongInt size, std::string_view fields) {
    return HandleType{name, size, fields, ParseFields(fields, size)};
}

// Record types of the data-fork store, in the order names are compared.
// "FieldDataRec" can only be read. The log spells the three single numbers
// "Longint", "Integer" and "Extended".
// TSRec: the LongInt at bytes 82-85 is deliberately left as it stands in both
// directions (it is kept least significant byte first).
constexpr auto kRecordTypes = std::to_array<RecordType>({
    Rec("QBLinkRec", "QBLinkRec", 96, true, "0-3 I2x2; 88 I4"),
    Rec("LMGlobalAmounts", "LMGlobalAmounts", 16, true, "0-15 I4x4"),
    Rec("PaymentRec", "PaymentRec", 288, true, "258-279 I2x11; 280-287 I4x2"),
    Rec("tsIndexRec", "tsIndexRec", 10, true, "0 I4; 4 I2"),
    Rec("HMHelpSetRec", "HMHelpSetRec", 776, true, "768-771 I2x2"),
    Rec("HMV1HelpSetRec", "HMV1HelpSetRec", 264, true, "256-259 I2x2"),
    Rec("NewRegister", "NewRegister", 148, true, "68-87 I4x5; 88-107 I2x10; 108-147 I4x10"),
    Rec("CWBudgetRec", "CWBudgetRec", 100, true, "32-95 I4x16; 96-99 I2x2"),
    Rec("ReminderRec", "ReminderRec", 132, true, "116-123 I4x2; 124-131 I2x4"),
    Rec("VCBlock", "VCBlock", 110, true, "34 I4; 38-53 F8x2; 54-61 I4x2; 62-77 F8x2; 78-85 I4x2; 86-101 F8x2; 102-109 I4x2"),
    Rec("ACHPrefs", "ACHPrefs", 148, true, "32 I4"),
    Rec("K7Configure", "K7Configure", 72, true, "0-71 I2x36"),
    Rec("ReconRec", "ReconRec", 70, true, "52-67 I4x4"),
    Rec("PensionRegisterRec", "PensionRegisterRec", 58, true, "34-57 I4x6"),
    Rec("VantrellRegister", "VantrellRegister", 66, true, "0-23 I4x6"),
    Rec("New1099QueueRec", "New1099QueueRec", 8470, true, "0 I2"),
    Rec("W2QData", "W2QData", 3634, true, "3632 I2"),
    Rec("CPExceptions", "CPExceptions", 4, true, "0-3 I2x2"),
    Rec("DeptOverrideRec", "DeptOverrideRec", 10, true, "0-5 I2x3"),
    Rec("RList", "RList", 44, true, "34 I2; 36 I4"),
    Rec("FlexPlanRegister", "FlexPlanRegister", 58, true, "0-3 I2x2; 4-23 I4x5"),
    Rec("AmountErrorRec", "AmountErrorRec", 20, true, "0-19 I4x5"),
    Rec("ErrorCheckRec", "ErrorCheckRec", 48, true, "0-3 I2x2; 4 I4"),
    Rec("TCExchangeRec", "TCExchangeRec", 24, true, "16-23 I4x2"),
    Rec("TCExchangeRec11", "TCExchangeRec11", 32, true, "16-31 I4x4"),
    Rec("EvalQRec", "EvalQRec", 20, true, "0-19 I4x5"),
    Rec("EvalHistRec", "EvalHistRec", 538, true, "0-35 I4x9; 348-427 I4x20"),
    Rec("QuestionRec", "QuestionRec", 880, true, "828-879 I4x13"),
    Rec("ToDoRec", "ToDoRec", 118, true, "102-109 I4x2"),
    Rec("LinkBlock", "LinkBlock", 72, true, "68-71 I2x2"),
    Rec("ZarbRec", "ZarbRec", 72, true, "0-3 I2x2"),
    Rec("RBuilderData", "RBuilderData", 8, true, "0-3 I2x2; 4 I4"),
    Rec("P7TCRec", "P7TCRec", 24, true, "0-15 I4x4; 16-23 I2x4"),
    Rec("FieldDataRec", "FieldDataRec", 376, false, "0-7 I2x4; 76-79 I2x2; 80-99 I4x5; 100 I2; 136 I2; 200-219 I4x5; 220-225 I2x3; 226-261 I4x9; 262-275 I2x7; 276-319 I4x11; 320 I2; 328-337 I2x5; 372 I4"),
    Rec("TempDLRec", "TempDLRec", 200, true, "34 I2; 70 I4"),
    Rec("Temp941", "Temp941", 8, true, "0-3 I2x2; 4 I4"),
    Rec("COARec", "COARec", 98, true, "92 I2"),
    Rec("NewRecord", "NewRecord", 806, true, "238-241 I2x2; 276-279 I2x2; 280-311 I4x8; 312-335 F8x3; 336-341 I2x3; 342 F8; 758-805 I4x12"),
    Rec("TSRec", "TSRec", 86, true, "72-75 I2x2; 76 I4; 80 I2"),
    Rec("ToDoListDataRec", "ToDoListDataRec", 112, true, "0-15 I4x4; 102-107 I2x3"),
    Rec("BrovikLinkRec", "BrovikLinkRec", 82, true, "0-3 I2x2; 74 I4"),
    Rec("V9Register", "V9Register", 284, true, "0-19 I4x5; 186-273 I4x22; 274-279 I2x3; 280 I4"),
    Rec("LiabilityRegister", "LiabilityRegister", 62, true, "0-19 I4x5"),
    Rec("TemplateRec", "TemplateRec", 174, true, "0-7 I2x4; 8 I4; 12 I2; 36 I2; 170 I4"),
    Rec("CompanyRec", "CompanyRec", 506, true, "274 I4; 312 I4; 350 I4; 388 I4; 426 I4; 464 I4; 502 I4"),
    Rec("DivisionRecord", "DivisionRecord", 56, true, "52-55 I2x2"),
    Rec("DefaultBlock", "DefaultBlock", 1216, true, "674 I2; 676-691 I4x4; 1100-1147 I4x12; 1148-1151 I2x2; 1152-1171 I4x5; 1172-1211 I2x20; 1212 I4"),
    Rec("OtherRecord", "OtherRecord", 104, true, "0 I2; 2 I4; 6-9 I2x2; 10-33 F8x3; 68-103 I4x9"),
    Rec("YTDRecord", "YTDRecord", 50, true, "0-3 I2x2; 4-23 I4x5; 24 I2; 26-49 I4x6"),
    Rec("QueueRec", "QueueRec", 62, true, "0-47 I4x12; 48-53 I2x3; 54-61 I4x2"),
    Rec("EZEntryRec", "EZEntryRec", 38, true, "34 I4"),
    Rec("IncWithRec", "IncWithRec", 382, true, "34-49 F8x2; 50 I4; 54 I2; 346-381 I4x9"),
    Rec("NewTaxRec", "NewTaxRec", 422, true, "0-3 I2x2; 4-19 F8x2; 22-421 F8x50"),
    Rec("FileDefaults", "FileDefaults", 42, true, "34 I4; 40 I2"),
    Rec("longint", "Longint", 4, true, "0 I4"),
    Rec("integer", "Integer", 2, true, "0 I2"),
    Rec("extended", "Extended", 8, true, "0 F8"),
});

// Handle types of the resource store, in the order names are compared. Both
// directions convert the same fields. QueueIndexHndl: bytes 386-397 (three
// LongInts) deliberately stand as they are in both directions. LongHandle,
// IntHandle and UInt32Handle convert the first number of the block only.
constexpr auto kHandleTypes = std::to_array<HandleType>({
    Hnd("QueueIndexHndl", 404, "34-169 I4x34; 374-385 I4x3; 398 I4"),
    Hnd("PaidHolidayCheckHndl", 12, "0-7 I4x2"),
    Hnd("ExternalTEXTAppHndl", 6, "0 I2; 2 I4"),
    Hnd("ACHEmployeeHndl", 46, "38-45 I4x2"),
    Hnd("ReportCacheHndl", 146, "136-141 I2x3"),
    Hnd("VEPrefHndl", 36, "0-7 I4x2; 8-35 I2x14"),
    Hnd("VEAttachedItemHndl", 8, "0-3 I2x2"),
    Hnd("SecurityHndl", 22, "0-19 I4x5"),
    Hnd("version10DataHndl", 88, "0-11 I4x3; 80-87 I4x2"),
    Hnd("MICRBankInfoHndl", 404, "400 I4"),
    Hnd("ReportQueueHndl", 112, "104 I4; 108-111 I2x2"),
    Hnd("AccumulatorHndl", 300, "0-299 I2x150"),
    Hnd("VCHoursHndl", 12, "0-11 I4x3"),
    Hnd("VacationHndl", 138, "102-137 I4x9"),
    Hnd("RegisterConfigHndl", 42, "0-3 I2x2"),
    Hnd("PayChangeHndl", 50, "0-11 I4x3"),
    Hnd("VersionHndl", 2, "0 I2"),
    Hnd("AccDefsHndl", 810, "0 I2; 54 I4; 610-809 I4x50"),
    Hnd("YTDIndexHndl", 212, "0-211 I4x53"),
    Hnd("EZEntryHndl", 38, "34 I4"),
    Hnd("IconRefHndl", 268, "0-11 I2x6"),
    Hnd("HMResourceHndl", 6, "0 I2"),
    Hnd("HMColourArrayHndl", 30, "0-29 I2x15"),
    Hnd("ConfigureHndl", 94, "0 I2; 2 I4; 6-37 F8x4; 38-45 I4x2; 46-77 F8x4; 78-93 I4x4"),
    Hnd("ReportPreviewHndl", 514, "0 I2"),
    Hnd("DocNoteHndl", 348, "336-347 I4x3"),
    Hnd("PSetupHndl", 58, "34-57 I4x6"),
    Hnd("EventHndl", 268, "0-11 I2x6"),
    Hnd("JobAssignHndl", 16, "0-11 I4x3"),
    Hnd("SURectHndl", 16, "0-15 I2x8"),
    Hnd("EZEntryPWHndl", 8, "0-7 I4x2"),
    Hnd("ZarbLinkHndl", 242, "238 I4"),
    Hnd("LabelSetupHndl", 20, "0-19 I4x5"),
    Hnd("CheckStockHndl", 16, "0-15 I4x4"),
    Hnd("TCPrintSetupHndl", 24, "0-23 I4x6"),
    Hnd("BackupPrefHndl", 4, "0 I4"),
    Hnd("BackupIndexHndl", 80, "34 I2; 36-43 I4x2; 44-51 I2x4; 52-79 I4x7"),
    Hnd("PRECHndl", 28, "0-25 I2x13"),
    Hnd("BrovikidxHndl", 62, "52-59 I4x2"),
    Hnd("WSizeHndl", 4, "0-3 I2x2"),
    Hnd("IncludeCriteriaHndl", 136, "6-49 I4x11"),
    Hnd("FindCriteriaHndl", 152, "0-11 I4x3; 114-149 I4x9"),
    Hnd("DefHoursHndl", 8, "0-3 I2x2; 4 I4"),
    Hnd("LMDataHndl", 44, "0-27 I4x7; 28-31 I2x2; 32-43 I4x3"),
    Hnd("LMDetailHndl", 16, "0-11 I4x3"),
    Hnd("PensionPlanHndl", 46, "34 I4; 38-41 I2x2"),
    Hnd("EmpPensionPlanHndl", 16, "0 I4; 4-7 I2x2; 8 I4"),
    Hnd("FlexLinkHndl", 130, "126 I4"),
    Hnd("PendingFlexHndl", 46, "0-11 I4x3"),
    Hnd("JobInfoHndl", 310, "302-309 I4x2"),
    Hnd("IncomeOverrideHndl", 54, "0-23 I4x6; 30-53 I4x6"),
    Hnd("W2EFCompanyInfoHndl", 476, "456 I2; 474 I2"),
    Hnd("W2DefHndl", 74, "0 I2; 2 I4; 72 I2"),
    Hnd("W2MatchHndl", 248, "0 I4; 4-27 I2x12; 36-41 I2x3; 208-247 I2x20"),
    Hnd("XtraPrefHndl", 8, "0-7 I4x2"),
    Hnd("TCDateHndl", 20, "0-7 I2x4; 8-19 I4x3"),
    Hnd("TimeCardHndl", 12, "0-11 I4x3"),
    Hnd("AutoHolidayHndl", 338, "0-29 I2x15; 30-69 I4x10; 290-337 I4x12"),
    Hnd("PointHndl", 4, "0-3 I2x2"),
    Hnd("FlexOptHndl", 70, "66 I4"),
    Hnd("FedFormHndl", 20, "0-19 I4x5"),
    Hnd("AccountantInfoHndl", 422, "0 I4"),
    Hnd("AmountErrorHndl", 20, "0-19 I4x5"),
    Hnd("ErrorCheckHndl", 48, "0-3 I2x2; 4 I4"),
    Hnd("SetUpHndl", 10, "0-9 I2x5"),
    Hnd("myTxSTH", 12, "0 I2; 4-11 I2x4"),
    Hnd("myTxRNH", 4, "0-3 I2x2"),
    Hnd("myTeXTH", 4, "0-3 I2x2"),
    Hnd("EvalHistHndl", 538, "0-35 I4x9; 348-427 I4x20"),
    Hnd("ToDoListPrefsHndl", 10, "0-5 I2x3; 6 I4"),
    Hnd("v17PrintReportHndl", 296, "34 I4; 294 I2"),
    Hnd("VWConfigureHndl", 34, "0 I2; 2-25 F8x3; 26 I4"),
    Hnd("VCConfigureHndl", 94, "0 I2; 2 I4; 6-37 F8x4; 38-45 I4x2; 46-77 F8x4; 78-93 I4x4"),
    Hnd("TipsHndl", 20, "0-3 I2x2; 4-19 I4x4"),
    Hnd("FlexConfigHndl", 162, "0-79 I2x40; 80-159 I4x20; 160 I2"),
    Hnd("CalcHoursHndl", 42, "0 I2; 2-41 I4x10"),
    Hnd("V14HRDataHndl", 20, "0-19 I4x5"),
    Hnd("OTInfoHndl", 24, "0-23 I4x6"),
    Hnd("UInt32Handle", 4, "0 I4"),
    Hnd("LongHandle", 4, "0 I4"),
    Hnd("IntHandle", 2, "0 I2"),
    Hnd("FSSpecHndl", 70, "0 I2; 2 I4"),
    Hnd("POptionsHndl", 260, "0 I4"),
    Hnd("PLinkHndl", 900, "0-19 I4x5; 530-549 I4x5; 890-899 I2x5"),
});

// std::to_array takes the array length from the rows, so a row dropped or added by accident would
// otherwise go unnoticed. Change the number together with the table.
static_assert(kRecordTypes.size() == 57);
static_assert(kHandleTypes.size() == 84);
// Rec already enforces this limit; the test over the finished table also covers a row written as a
// plain RecordType without going through Rec.
static_assert(std::ranges::all_of(kRecordTypes, [](const RecordType& t) { return t.size <= kLargestRecord; }));

// Names alone, with no size and no field list. None of them also appears in kRecordTypes. The
// length is written out: a surplus name fails to compile, but removing one without lowering the
// number leaves an empty name at the end.
constexpr std::array<std::string_view, 5> kRecordPassThrough = {"raw data", "string data", "ACHBlock", "Style",
                                                                 "Zeruvu1099ExchangeBlock"};

// The handle counterpart, disjoint from kHandleTypes in the same way, and with its length to be
// kept in step as well.
constexpr std::array<std::string_view, 13> kHandlePassThrough = {
    "raw data",      "picture data",         "code data",       "resource delete", "StringHandle",
    "ShortStrHndl",  "W3DataHandle",         "CustomEFieldHndl", "NewCompHndl",    "version10CompInfoHndl",
    "NewStateIDHndl", "StateNameHndl",        "DDFormHndl"};

}  // namespace

// The tables have internal linkage, so other source files reach them through these four functions.
// The spans refer to arrays of static storage duration: nothing is copied, and a span stays valid
// for the life of the process.
std::span<const RecordType> RecordTypes() { return kRecordTypes; }
std::span<const HandleType> HandleTypes() { return kHandleTypes; }
std::span<const std::string_view> RecordPassThroughNames() { return kRecordPassThrough; }
std::span<const std::string_view> HandlePassThroughNames() { return kHandlePassThrough; }

namespace {
// Reverses the bytes of count consecutive words in place, starting at p; a count of 0 touches
// nothing. The caller must have made sure that count * sizeof(Word) bytes are there. Swap is a
// template argument, so each width gets its own loop with a direct call.
template <class Word, Word (*Swap)(Word)>
void SwapWords(uint8_t* p, unsigned count) {
    for (unsigned k = 0; k < count; ++k, p += sizeof(Word)) {
        Word v;
        // Copied through a local because fields need not be aligned: OtherRecord has a 4-byte
        // integer at byte 2. Reading through a cast pointer would break the alignment and aliasing
        // rules of the language.
        std::memcpy(&v, p, sizeof v);
        v = Swap(v);
        std::memcpy(p, &v, sizeof v);
    }
}
// Compiler builtins can only be called directly, not passed as template arguments, hence these
// wrappers. For example, 0x1234 becomes 0x3412.
uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
// Doubles are swapped as integers too. A byte-reversed real may happen to be a signalling NaN, and
// loading it as a floating-point value could alter its bits on some processors.
uint64_t Swap64(uint64_t v) { return __builtin_bswap64(v); }
}  // namespace

// Swaps the listed fields of one block in place, whatever the byte order of the host. Swapping is
// its own inverse, so the same call serves both directions, and a second call with the same layout
// and length restores the bytes. It must therefore run exactly once per direction. available may
// be less than the stored size: a field that is only partly present keeps its bytes.
void ConvertFields(uint8_t* base, const Layout& layout, LongInt available) {
    if (!base || available <= 0) return;
    for (const FieldRun& run : layout.fields()) {
        // A run of width 0 would divide by zero when the whole fields are counted below.
        if (run.width == 0) continue;
        // The fields of the run that lie whole inside the bytes; fields
        // ascend, so after a run cut short nothing further is complete.
        const LongInt room = available - LongInt(run.offset);
        // With 10 bytes available, a run of four 4-byte integers at offset 0 has room 10 and 10 /
        // 4 = 2 whole fields, so bytes 8 and 9 stay as they are. The room <= 0 case is split off
        // because a negative quotient cast to unsigned would become an enormous count.
        const unsigned whole = room <= 0 ? 0u : unsigned(std::min<LongInt>(run.count, room / run.width));
        uint8_t* p = base + run.offset;
        switch (run.width) {
            case 2: SwapWords<uint16_t, Swap16>(p, whole); break;
            case 4: SwapWords<uint32_t, Swap32>(p, whole); break;
            case 8: SwapWords<uint64_t, Swap64>(p, whole); break;
            default:
                // Reverses each field byte by byte, which gives the same result as a word swap for
                // a width that has no matching integer type. With width 3 and two whole fields,
                // bytes 0 to 2 are reversed and then bytes 3 to 5.
                for (unsigned k = 0; k < whole; ++k) std::reverse(p + k * run.width, p + (k + 1) * run.width);
        }
        if (whole < run.count) return;
    }
}

}  // namespace recordstore
