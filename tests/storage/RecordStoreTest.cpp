// The record store's data-fork side: every record type converts exactly its
// listed fields in both directions, the size checks and fall-through lines of
// the diagnostic log, name matching, golden stored bytes, and the handling of
// short reads and odd counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace {

// The layouts, written out independently of the store's own table, in the
// notation "offset[-last] I2|I4|F8[×count]" joined by "; ".
struct ExpectedLayout {
    const char* name;
    LongInt size;
    const char* fields;
};

const ExpectedLayout kRecordLayouts[] = {
    {"QBLinkRec", 96, "0-3 I2×2; 88 I4"},
    {"LMGlobalAmounts", 16, "0-15 I4×4"},
    {"PaymentRec", 288, "258-279 I2×11; 280-287 I4×2"},
    {"tsIndexRec", 10, "0 I4; 4 I2"},
    {"HMHelpSetRec", 776, "768-771 I2×2"},
    {"HMV1HelpSetRec", 264, "256-259 I2×2"},
    {"NewRegister", 148, "68-87 I4×5; 88-107 I2×10; 108-147 I4×10"},
    {"CWBudgetRec", 100, "32-95 I4×16; 96-99 I2×2"},
    {"ReminderRec", 132, "116-123 I4×2; 124-131 I2×4"},
    {"VCBlock", 110, "34 I4; 38-53 F8×2; 54-61 I4×2; 62-77 F8×2; 78-85 I4×2; 86-101 F8×2; 102-109 I4×2"},
    {"ACHPrefs", 148, "32 I4"},
    {"K7Configure", 72, "0-71 I2×36"},
    {"ReconRec", 70, "52-67 I4×4"},
    {"PensionRegisterRec", 58, "34-57 I4×6"},
    {"VantrellRegister", 66, "0-23 I4×6"},
    {"New1099QueueRec", 8470, "0 I2"},
    {"W2QData", 3634, "3632 I2"},
    {"CPExceptions", 4, "0-3 I2×2"},
    {"DeptOverrideRec", 10, "0-5 I2×3"},
    {"RList", 44, "34 I2; 36 I4"},
    {"FlexPlanRegister", 58, "0-3 I2×2; 4-23 I4×5"},
    {"AmountErrorRec", 20, "0-19 I4×5"},
    {"ErrorCheckRec", 48, "0-3 I2×2; 4 I4"},
    {"TCExchangeRec", 24, "16-23 I4×2"},
    {"TCExchangeRec11", 32, "16-31 I4×4"},
    {"EvalQRec", 20, "0-19 I4×5"},
    {"EvalHistRec", 538, "0-35 I4×9; 348-427 I4×20"},
    {"QuestionRec", 880, "828-879 I4×13"},
    {"ToDoRec", 118, "102-109 I4×2"},
    {"LinkBlock", 72, "68-71 I2×2"},
    {"ZarbRec", 72, "0-3 I2×2"},
    {"RBuilderData", 8, "0-3 I2×2; 4 I4"},
    {"P7TCRec", 24, "0-15 I4×4; 16-23 I2×4"},
    {"FieldDataRec", 376, "0-7 I2×4; 76-79 I2×2; 80-99 I4×5; 100 I2; 136 I2; 200-219 I4×5; 220-225 I2×3; 226-261 I4×9; 262-275 I2×7; 276-319 I4×11; 320 I2; 328-337 I2×5; 372 I4"},
    {"TempDLRec", 200, "34 I2; 70 I4"},
    {"Temp941", 8, "0-3 I2×2; 4 I4"},
    {"COARec", 98, "92 I2"},
    {"NewRecord", 806, "238-241 I2×2; 276-279 I2×2; 280-311 I4×8; 312-335 F8×3; 336-341 I2×3; 342 F8; 758-805 I4×12"},
    {"TSRec", 86, "72-75 I2×2; 76 I4; 80 I2"},
    {"ToDoListDataRec", 112, "0-15 I4×4; 102-107 I2×3"},
    {"BrovikLinkRec", 82, "0-3 I2×2; 74 I4"},
    {"V9Register", 284, "0-19 I4×5; 186-273 I4×22; 274-279 I2×3; 280 I4"},
    {"LiabilityRegister", 62, "0-19 I4×5"},
    {"TemplateRec", 174, "0-7 I2×4; 8 I4; 12 I2; 36 I2; 170 I4"},
    {"CompanyRec", 506, "274 I4; 312 I4; 350 I4; 388 I4; 426 I4; 464 I4; 502 I4"},
    {"DivisionRecord", 56, "52-55 I2×2"},
    {"DefaultBlock", 1216, "674 I2; 676-691 I4×4; 1100-1147 I4×12; 1148-1151 I2×2; 1152-1171 I4×5; 1172-1211 I2×20; 1212 I4"},
    {"OtherRecord", 104, "0 I2; 2 I4; 6-9 I2×2; 10-33 F8×3; 68-103 I4×9"},
    {"YTDRecord", 50, "0-3 I2×2; 4-23 I4×5; 24 I2; 26-49 I4×6"},
    {"QueueRec", 62, "0-47 I4×12; 48-53 I2×3; 54-61 I4×2"},
    {"EZEntryRec", 38, "34 I4"},
    {"IncWithRec", 382, "34-49 F8×2; 50 I4; 54 I2; 346-381 I4×9"},
    {"NewTaxRec", 422, "0-3 I2×2; 4-19 F8×2; 22-421 F8×50"},
    {"FileDefaults", 42, "34 I4; 40 I2"},
    {"longint", 4, "0 I4"},
    {"integer", 2, "0 I2"},
    {"extended", 8, "0 F8"},
};

const ExpectedLayout kHandleLayouts[] = {
    {"QueueIndexHndl", 404, "34-169 I4×34; 374-385 I4×3; 398 I4"},
    {"PaidHolidayCheckHndl", 12, "0-7 I4×2"},
    {"ExternalTEXTAppHndl", 6, "0 I2; 2 I4"},
    {"ACHEmployeeHndl", 46, "38-45 I4×2"},
    {"ReportCacheHndl", 146, "136-141 I2×3"},
    {"VEPrefHndl", 36, "0-7 I4×2; 8-35 I2×14"},
    {"VEAttachedItemHndl", 8, "0-3 I2×2"},
    {"SecurityHndl", 22, "0-19 I4×5"},
    {"version10DataHndl", 88, "0-11 I4×3; 80-87 I4×2"},
    {"MICRBankInfoHndl", 404, "400 I4"},
    {"ReportQueueHndl", 112, "104 I4; 108-111 I2×2"},
    {"AccumulatorHndl", 300, "0-299 I2×150"},
    {"VCHoursHndl", 12, "0-11 I4×3"},
    {"VacationHndl", 138, "102-137 I4×9"},
    {"RegisterConfigHndl", 42, "0-3 I2×2"},
    {"PayChangeHndl", 50, "0-11 I4×3"},
    {"VersionHndl", 2, "0 I2"},
    {"AccDefsHndl", 810, "0 I2; 54 I4; 610-809 I4×50"},
    {"YTDIndexHndl", 212, "0-211 I4×53"},
    {"EZEntryHndl", 38, "34 I4"},
    {"IconRefHndl", 268, "0-11 I2×6"},
    {"HMResourceHndl", 6, "0 I2"},
    {"HMColourArrayHndl", 30, "0-29 I2×15"},
    {"ConfigureHndl", 94, "0 I2; 2 I4; 6-37 F8×4; 38-45 I4×2; 46-77 F8×4; 78-93 I4×4"},
    {"ReportPreviewHndl", 514, "0 I2"},
    {"DocNoteHndl", 348, "336-347 I4×3"},
    {"PSetupHndl", 58, "34-57 I4×6"},
    {"EventHndl", 268, "0-11 I2×6"},
    {"JobAssignHndl", 16, "0-11 I4×3"},
    {"SURectHndl", 16, "0-15 I2×8"},
    {"EZEntryPWHndl", 8, "0-7 I4×2"},
    {"ZarbLinkHndl", 242, "238 I4"},
    {"LabelSetupHndl", 20, "0-19 I4×5"},
    {"CheckStockHndl", 16, "0-15 I4×4"},
    {"TCPrintSetupHndl", 24, "0-23 I4×6"},
    {"BackupPrefHndl", 4, "0 I4"},
    {"BackupIndexHndl", 80, "34 I2; 36-43 I4×2; 44-51 I2×4; 52-79 I4×7"},
    {"PRECHndl", 28, "0-25 I2×13"},
    {"BrovikidxHndl", 62, "52-59 I4×2"},
    {"WSizeHndl", 4, "0-3 I2×2"},
    {"IncludeCriteriaHndl", 136, "6-49 I4×11"},
    {"FindCriteriaHndl", 152, "0-11 I4×3; 114-149 I4×9"},
    {"DefHoursHndl", 8, "0-3 I2×2; 4 I4"},
    {"LMDataHndl", 44, "0-27 I4×7; 28-31 I2×2; 32-43 I4×3"},
    {"LMDetailHndl", 16, "0-11 I4×3"},
    {"PensionPlanHndl", 46, "34 I4; 38-41 I2×2"},
    {"EmpPensionPlanHndl", 16, "0 I4; 4-7 I2×2; 8 I4"},
    {"FlexLinkHndl", 130, "126 I4"},
    {"PendingFlexHndl", 46, "0-11 I4×3"},
    {"JobInfoHndl", 310, "302-309 I4×2"},
    {"IncomeOverrideHndl", 54, "0-23 I4×6; 30-53 I4×6"},
    {"W2EFCompanyInfoHndl", 476, "456 I2; 474 I2"},
    {"W2DefHndl", 74, "0 I2; 2 I4; 72 I2"},
    {"W2MatchHndl", 248, "0 I4; 4-27 I2×12; 36-41 I2×3; 208-247 I2×20"},
    {"XtraPrefHndl", 8, "0-7 I4×2"},
    {"TCDateHndl", 20, "0-7 I2×4; 8-19 I4×3"},
    {"TimeCardHndl", 12, "0-11 I4×3"},
    {"AutoHolidayHndl", 338, "0-29 I2×15; 30-69 I4×10; 290-337 I4×12"},
    {"PointHndl", 4, "0-3 I2×2"},
    {"FlexOptHndl", 70, "66 I4"},
    {"FedFormHndl", 20, "0-19 I4×5"},
    {"AccountantInfoHndl", 422, "0 I4"},
    {"AmountErrorHndl", 20, "0-19 I4×5"},
    {"ErrorCheckHndl", 48, "0-3 I2×2; 4 I4"},
    {"SetUpHndl", 10, "0-9 I2×5"},
    {"myTxSTH", 12, "0 I2; 4-11 I2×4"},
    {"myTxRNH", 4, "0-3 I2×2"},
    {"myTeXTH", 4, "0-3 I2×2"},
    {"EvalHistHndl", 538, "0-35 I4×9; 348-427 I4×20"},
    {"ToDoListPrefsHndl", 10, "0-5 I2×3; 6 I4"},
    {"v17PrintReportHndl", 296, "34 I4; 294 I2"},
    {"VWConfigureHndl", 34, "0 I2; 2-25 F8×3; 26 I4"},
    {"VCConfigureHndl", 94, "0 I2; 2 I4; 6-37 F8×4; 38-45 I4×2; 46-77 F8×4; 78-93 I4×4"},
    {"TipsHndl", 20, "0-3 I2×2; 4-19 I4×4"},
    {"FlexConfigHndl", 162, "0-79 I2×40; 80-159 I4×20; 160 I2"},
    {"CalcHoursHndl", 42, "0 I2; 2-41 I4×10"},
    {"V14HRDataHndl", 20, "0-19 I4×5"},
    {"OTInfoHndl", 24, "0-23 I4×6"},
    {"UInt32Handle", 4, "0 I4"},
    {"LongHandle", 4, "0 I4"},
    {"IntHandle", 2, "0 I2"},
    {"FSSpecHndl", 70, "0 I2; 2 I4"},
    {"POptionsHndl", 260, "0 I4"},
    {"PLinkHndl", 900, "0-19 I4×5; 530-549 I4×5; 890-899 I2×5"},
};

struct Field {
    int offset;
    int width;
};

// Parses the notation above into single fields.
std::vector<Field> ParseExpected(const std::string& text) {
    std::vector<Field> out;
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ';')) {
        item.erase(0, item.find_first_not_of(' '));
        int first = std::stoi(item);
        int last = -1;
        std::size_t dash = item.find('-');
        std::size_t space = item.find(' ');
        if (dash != std::string::npos && dash < space) last = std::stoi(item.substr(dash + 1));
        int width = item[space + 2] - '0';
        int count = 1;
        std::size_t times = item.find("×");
        if (times != std::string::npos) count = std::stoi(item.substr(times + std::string("×").size()));
        if (last >= 0) {
            EXPECT_EQ(last - first + 1, width * count) << text;
        }
        for (int k = 0; k < count; ++k) out.push_back({first + k * width, width});
    }
    return out;
}

// A byte pattern in which no 2-, 4- or 8-byte field reads the same reversed.
std::vector<uint8_t> Pattern(std::size_t n, int seed = 0) {
    std::vector<uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 37 + 11 + seed);
    return b;
}

std::vector<uint8_t> Reversed(std::vector<uint8_t> b, const std::vector<Field>& fields) {
    for (const Field& f : fields)
        if (f.offset + f.width <= int(b.size())) std::reverse(b.begin() + f.offset, b.begin() + f.offset + f.width);
    return b;
}

std::string ReadLinuxFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fixture with the diagnostic log started and one open scratch data file.
class RecordStore : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        PAYROLLVARIABLES_RESETALL();
        PAYROLLVARIABLES_INITCONSOLELOGFILE();
        ASSERT_FALSE(PAYROLLVARIABLES_LOGFILESPEC.name.empty());
        logMark_ = LogText().size();
        SmallInt vRef = 0;
        LongInt dir = 0;
        ASSERT_EQ(FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRef, &dir), noErr);
        FSMakeFSSpec(vRef, dir, "Records", &spec_);
        ASSERT_EQ(FSpCreate(&spec_, FourCC("DivA"), FourCC("PayE"), 0), noErr);
        ASSERT_EQ(FSpOpenDF(&spec_, fsRdWrPerm, &ref_), noErr);
    }
    void TearDown() override {
        FSClose(ref_);
        PAYROLLVARIABLES_RESETALL();
        ScratchHome::TearDown();
    }

    std::string LogText() const { return ReadLinuxFile(platform::PathOfSpec(PAYROLLVARIABLES_LOGFILESPEC)); }
    // The lines the log gained since the last call.
    std::vector<std::string> NewLogLines() {
        std::string all = LogText();
        std::string added = all.substr(std::min(logMark_, all.size()));
        logMark_ = all.size();
        std::vector<std::string> lines;
        std::stringstream s(added);
        for (std::string line; std::getline(s, line);) lines.push_back(line);
        return lines;
    }

    // Replaces the file's contents with bytes, mark at the start.
    void SetFileBytes(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(SetEOF(ref_, 0), noErr);
        ASSERT_EQ(SetFPos(ref_, fsFromStart, 0), noErr);
        LongInt n = LongInt(bytes.size());
        if (n > 0) {
            ASSERT_EQ(FSWrite(ref_, &n, bytes.data()), noErr);
        }
        ASSERT_EQ(SetFPos(ref_, fsFromStart, 0), noErr);
    }
    std::vector<uint8_t> FileBytes() {
        LongInt eof = 0;
        GetEOF(ref_, &eof);
        std::vector<uint8_t> b(static_cast<std::size_t>(eof));
        SetFPos(ref_, fsFromStart, 0);
        if (eof > 0) FSRead(ref_, &eof, b.data());
        return b;
    }
    void Rewind() {
        ASSERT_EQ(SetEOF(ref_, 0), noErr);
        ASSERT_EQ(SetFPos(ref_, fsFromStart, 0), noErr);
    }

    FSSpec spec_{};
    SmallInt ref_ = 0;
    std::size_t logMark_ = 0;
};

using Lines = std::vector<std::string>;

// Every record type and every handle type converts exactly its listed fields,
// in both directions, and leaves every other byte as it stands.
TEST_F(RecordStore, EveryTypeConvertsExactlyItsListedFields) {
    ASSERT_EQ(std::size(kRecordLayouts), recordstore::RecordTypes().size());
    for (const ExpectedLayout& t : kRecordLayouts) {
        SCOPED_TRACE(t.name);
        std::vector<Field> fields = ParseExpected(t.fields);
        for (const Field& f : fields) EXPECT_LE(f.offset + f.width, t.size);
        EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE(t.name), t.size);
        const std::vector<uint8_t> host = Pattern(std::size_t(t.size));
        const std::vector<uint8_t> stored = Reversed(host, fields);
        const bool readOnly = std::string(t.name) == "FieldDataRec";

        // Host to stored.
        Rewind();
        std::vector<uint8_t> record = host;
        LongInt count = t.size;
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, record.data(), t.name), noErr);
        EXPECT_EQ(count, t.size);
        EXPECT_EQ(record, host) << "the caller's record is only read";
        if (readOnly) {
            EXPECT_EQ(FileBytes(), host) << "no writer: the bytes go out as they stand";
            EXPECT_EQ(NewLogLines(), (Lines{"***** Record fell through: ADJWrite *****", t.name, "*****"}));
        } else {
            EXPECT_EQ(FileBytes(), stored);
            EXPECT_EQ(NewLogLines(), Lines{});
        }

        // Stored to host.
        SetFileBytes(stored);
        std::vector<uint8_t> back(std::size_t(t.size), 0);
        count = t.size;
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, back.data(), t.name), noErr);
        EXPECT_EQ(count, t.size);
        EXPECT_EQ(back, host);
        EXPECT_EQ(NewLogLines(), Lines{});
    }

    ASSERT_EQ(std::size(kHandleLayouts), recordstore::HandleTypes().size());
    std::set<std::string> seen;
    for (const ExpectedLayout& t : kHandleLayouts) {
        SCOPED_TRACE(t.name);
        Str255 upper(t.name);
        UpperString(upper, false);
        EXPECT_TRUE(seen.insert(std::string(upper.bytes())).second) << "names are distinct";
        std::vector<Field> fields = ParseExpected(t.fields);
        for (const Field& f : fields) EXPECT_LE(f.offset + f.width, t.size);
        EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE(t.name), t.size);
        // A block longer than the structure: the tail is never touched.
        const std::vector<uint8_t> host = Pattern(std::size_t(t.size) + 6, 5);
        std::vector<uint8_t> stored = host;
        std::vector<uint8_t> head(host.begin(), host.begin() + t.size);
        head = Reversed(head, fields);
        std::copy(head.begin(), head.end(), stored.begin());

        Handle h = NewHandle(Size(host.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, host.data(), host.size());
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, t.name);
        EXPECT_EQ(std::vector<uint8_t>(*h, *h + host.size()), stored);
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, t.name);
        EXPECT_EQ(std::vector<uint8_t>(*h, *h + host.size()), host);
        DisposeHandle(h);
    }
    EXPECT_EQ(NewLogLines(), Lines{});
}

// The per-type routines reach the same table entries as the dispatch.
TEST_F(RecordStore, PerTypeRoutinesMatchTheDispatch) {
    struct Reader {
        const char* caps;
        SmallInt (*read)(SmallInt, LongInt*, void*);
    };
    struct Writer {
        const char* caps;
        SmallInt (*write)(SmallInt, LongInt*, const void*);
    };
    struct Converter {
        const char* caps;
        void (*toHost)(Handle);
        void (*toBig)(Handle);
    };
#define READER(CAPS) Reader{#CAPS, &PAYROLLVARIABLES_READ##CAPS},
#define WRITER(CAPS) Writer{#CAPS, &PAYROLLVARIABLES_WRITE##CAPS},
#define CONVERTER(CAPS) Converter{#CAPS, &PAYROLLVARIABLES_##CAPS##BIGTOHOST, &PAYROLLVARIABLES_##CAPS##HOSTTOBIG},
    const std::vector<Reader> readers = {PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(READER) READER(FIELDDATAREC)};
    const std::vector<Writer> writers = {PAYROLLVARIABLES_WRITABLE_RECORD_TYPES(WRITER)};
    const std::vector<Converter> converters = {PAYROLLVARIABLES_HANDLE_TYPES(CONVERTER)};
#undef READER
#undef WRITER
#undef CONVERTER
    EXPECT_EQ(readers.size(), std::size(kRecordLayouts));
    EXPECT_EQ(writers.size(), std::size(kRecordLayouts) - 1);
    EXPECT_EQ(converters.size(), std::size(kHandleLayouts));

    auto layoutNamed = [](const char* caps, std::span<const ExpectedLayout> table) -> const ExpectedLayout* {
        for (const ExpectedLayout& t : table)
            if (EqualString(caps, t.name, false, false)) return &t;
        return nullptr;
    };
    std::set<std::string> covered;
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.caps);
        const ExpectedLayout* t = layoutNamed(r.caps, kRecordLayouts);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(covered.insert(t->name).second);
        const std::vector<uint8_t> host = Pattern(std::size_t(t->size));
        SetFileBytes(Reversed(host, ParseExpected(t->fields)));
        std::vector<uint8_t> back(host.size());
        LongInt count = t->size;
        EXPECT_EQ(r.read(ref_, &count, back.data()), noErr);
        EXPECT_EQ(back, host);
    }
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.caps);
        const ExpectedLayout* t = layoutNamed(w.caps, kRecordLayouts);
        ASSERT_NE(t, nullptr);
        const std::vector<uint8_t> host = Pattern(std::size_t(t->size));
        Rewind();
        LongInt count = t->size;
        EXPECT_EQ(w.write(ref_, &count, host.data()), noErr);
        EXPECT_EQ(FileBytes(), Reversed(host, ParseExpected(t->fields)));
    }
    covered.clear();
    for (const Converter& c : converters) {
        SCOPED_TRACE(c.caps);
        const ExpectedLayout* found = layoutNamed(c.caps, kHandleLayouts);
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(covered.insert(found->name).second);
        const ExpectedLayout& t = *found;
        const std::vector<uint8_t> host = Pattern(std::size_t(t.size));
        Handle h = NewHandle(t.size);
        std::memcpy(*h, host.data(), host.size());
        c.toBig(h);
        EXPECT_EQ(std::vector<uint8_t>(*h, *h + t.size), Reversed(host, ParseExpected(t.fields)));
        c.toHost(h);
        EXPECT_EQ(std::vector<uint8_t>(*h, *h + t.size), host);
        DisposeHandle(h);
    }
    EXPECT_EQ(NewLogLines(), Lines{});
}

TEST_F(RecordStore, NamesMatchIgnoringCaseAndDiacriticalMarks) {
    for (const char* name : {"QBLinkRec", "qblinkrec", "QBLINKREC", "qBlInKrEc", "QBLînkRéc"}) {
        SCOPED_TRACE(name);
        Rewind();
        const std::vector<uint8_t> host = Pattern(96);
        LongInt count = 96;
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, host.data(), name), noErr);
        EXPECT_EQ(FileBytes(), Reversed(host, {{0, 2}, {2, 2}, {88, 4}}));
        EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE(name), 96);
    }
    EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE("longInt"), 4);
    EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE("ytdindexhndl"), 212);
    EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE("CWLinkFormat"), -1);
    EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE("raw data"), -1);
    EXPECT_EQ(NewLogLines(), Lines{});
}

TEST_F(RecordStore, SingleNumbersHaveTheirGoldenStoredBytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hostValue;
        std::vector<uint8_t> stored;
    };
    auto bytesOf = [](const auto& v) {
        std::vector<uint8_t> b(sizeof v);
        std::memcpy(b.data(), &v, sizeof v);
        return b;
    };
    const Case cases[] = {
        {"longint", bytesOf(LongInt(1)), {0x00, 0x00, 0x00, 0x01}},
        {"longInt", bytesOf(LongInt(-2)), {0xFF, 0xFF, 0xFF, 0xFE}},
        {"integer", bytesOf(SmallInt(-2)), {0xFF, 0xFE}},
        {"extended", bytesOf(1.0), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rewind();
        LongInt count = LongInt(c.hostValue.size());
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, c.hostValue.data(), c.name), noErr);
        EXPECT_EQ(FileBytes(), c.stored);
        SetFPos(ref_, fsFromStart, 0);
        std::vector<uint8_t> back(c.hostValue.size(), 0xEE);
        count = LongInt(back.size());
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, back.data(), c.name), noErr);
        EXPECT_EQ(back, c.hostValue);
    }
    EXPECT_EQ(NewLogLines(), Lines{});
}

// The LongInt at bytes 82-85 of a TSRec is stored as it stands in memory, both
// ways: it reaches the file least significant byte first and reads back as is.
TEST_F(RecordStore, TSRecBytes82To85StandAsTheyAre) {
    std::vector<uint8_t> rec(86, 0);
    const LongInt value = 0x01020304;
    std::memcpy(rec.data() + 82, &value, 4);
    LongInt count = 86;
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, rec.data(), "TSRec"), noErr);
    std::vector<uint8_t> file = FileBytes();
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 82, file.end()), (std::vector<uint8_t>{4, 3, 2, 1}));
    SetFPos(ref_, fsFromStart, 0);
    std::vector<uint8_t> back(86);
    count = 86;
    ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, back.data(), "TSRec"), noErr);
    LongInt readBack = 0;
    std::memcpy(&readBack, back.data() + 82, 4);
    EXPECT_EQ(readBack, value);
}

// A read at the end of the file delivers nothing and converts nothing: the
// caller's record from the read before stays in host order.
TEST_F(RecordStore, ReadAtEndOfFileLeavesTheBufferUntouched) {
    const std::vector<uint8_t> host = Pattern(96);
    SetFileBytes(Reversed(host, {{0, 2}, {2, 2}, {88, 4}}));
    std::vector<uint8_t> buffer(96);
    LongInt count = 96;
    ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, buffer.data(), "QBLinkRec"), noErr);
    ASSERT_EQ(buffer, host);

    count = 96;
    EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, buffer.data(), "QBLinkRec"), eofErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(buffer, host);
    EXPECT_EQ(NewLogLines(), Lines{});
}

// Rows read as one block are converted record by record, the same as one
// read per record; a record cut short ends the block with kShortRecordErr
// (fewer whole records than asked: eofErr), the whole
// records before it kept; a name that is no record type reads each record
// as it stands, with the fall-through lines.
TEST_F(RecordStore, ABlockOfRecordsReadsAsRecordByRecord) {
    const std::vector<Field> fields = {{0, 2}, {2, 2}, {88, 4}};
    struct Row {
        uint8_t bytes[96];
    };
    std::vector<uint8_t> host, stored;
    for (int r = 0; r < 3; ++r) {
        const std::vector<uint8_t> one = Pattern(96, r);
        host.insert(host.end(), one.begin(), one.end());
        const std::vector<uint8_t> rev = Reversed(one, fields);
        stored.insert(stored.end(), rev.begin(), rev.end());
    }
    struct Case {
        const char* name;
        std::size_t fileBytes;
        LongInt count;
        std::size_t rows;
        OSErr result;
    };
    for (const Case& c : {Case{"every row", 3 * 96, 3, 3, noErr}, Case{"the last row cut short", 2 * 96 + 40, 3, 2, kShortRecordErr},
                          Case{"fewer rows than asked", 96, 3, 1, eofErr}}) {
        SCOPED_TRACE(c.name);
        SetFileBytes(std::vector<uint8_t>(stored.begin(), stored.begin() + std::ptrdiff_t(c.fileBytes)));
        NewLogLines();
        std::vector<Row> rows;
        EXPECT_EQ(PayrollReadRecords(ref_, 0, c.count, "QBLinkRec", rows), c.result);
        ASSERT_EQ(rows.size(), c.rows);
        for (std::size_t r = 0; r < c.rows; ++r)
            EXPECT_TRUE(std::equal(rows[r].bytes, rows[r].bytes + 96, host.begin() + std::ptrdiff_t(r * 96))) << r;
    }
    SetFileBytes(stored);
    NewLogLines();
    std::vector<Row> raw;
    EXPECT_EQ(PayrollReadRecords(ref_, 0, 2, "NoSuchRecord", raw), noErr);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_TRUE(std::equal(raw[1].bytes, raw[1].bytes + 96, stored.begin() + 96));
    EXPECT_EQ(NewLogLines().size(), 6u) << "one fall-through report per record";
}

// Short and long reads: the size line when the count asked differs, the
// read-mismatch line when the count read differs, and only the fields whose
// bytes were all delivered are converted.
TEST_F(RecordStore, MismatchedReadsLogAndConvertOnlyWhatWasDelivered) {
    struct Case {
        const char* label;
        const char* name;
        LongInt size;
        std::vector<Field> fields;
        LongInt fileBytes;  // bytes in the file
        LongInt asked;
        OSErr result;
        LongInt read;
        Lines log;
    };
    const Case cases[] = {
        {"asked 94 of a QBLinkRec", "QBLinkRec", 96, {{0, 2}, {2, 2}, {88, 4}}, 96, 94, noErr, 94,
         {"***** Data Size Mismatch in ReadQBLinkRec *****",
          "***** Data Read mismatch in ReadQBLinkRec - expected 96 bytes, but only read 94 *****"}},
        {"file ends after 94 bytes", "qblinkrec", 96, {{0, 2}, {2, 2}, {88, 4}}, 94, 96, kShortRecordErr, 94,
         {"***** Data Read mismatch in ReadQBLinkRec - expected 96 bytes, but only read 94 *****"}},
        {"file ends inside a field", "QBLinkRec", 96, {{0, 2}, {2, 2}, {88, 4}}, 90, 96, kShortRecordErr, 90,
         {"***** Data Read mismatch in ReadQBLinkRec - expected 96 bytes, but only read 90 *****"}},
        {"more than the record", "QBLinkRec", 96, {{0, 2}, {2, 2}, {88, 4}}, 100, 100, noErr, 100,
         {"***** Data Size Mismatch in ReadQBLinkRec *****",
          "***** Data Read mismatch in ReadQBLinkRec - expected 96 bytes, but only read 100 *****"}},
        {"extended cut short", "extended", 8, {{0, 8}}, 4, 8, kShortRecordErr, 4,
         {"***** Data Read mismatch in Readt_extended - expected 8 bytes, but only read 4 *****"}},
        {"extended asked short", "Extended", 8, {{0, 8}}, 8, 4, noErr, 4,
         {"***** Data Size Mismatch in ReadExtended *****",
          "***** Data Read mismatch in Readt_extended - expected 8 bytes, but only read 4 *****"}},
        {"longint asked long", "longint", 4, {{0, 4}}, 6, 6, noErr, 6,
         {"***** Data Size Mismatch in ReadLongint *****",
          "***** Data Read mismatch in ReadLongint - expected 4 bytes, but only read 6 *****"}},
        {"integer at end", "integer", 2, {{0, 2}}, 0, 2, eofErr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<uint8_t> file = Pattern(std::size_t(c.fileBytes));
        SetFileBytes(file);
        const std::size_t bufSize = std::size_t(std::max(c.size, c.asked));
        const std::vector<uint8_t> before = Pattern(bufSize, 99);
        std::vector<uint8_t> buffer = before;
        LongInt count = c.asked;
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, buffer.data(), c.name), c.result);
        EXPECT_EQ(count, c.read);
        // What the read delivered, with every complete field of the record reversed.
        std::vector<uint8_t> delivered(file.begin(), file.begin() + c.read);
        delivered = Reversed(delivered, c.fields);
        std::vector<uint8_t> expected = before;
        std::copy(delivered.begin(), delivered.end(), expected.begin());
        if (c.read > c.size) {
            // Bytes past the record stand as read.
            std::copy(file.begin() + c.size, file.begin() + c.read, expected.begin() + c.size);
        }
        EXPECT_EQ(buffer, expected);
        EXPECT_EQ(NewLogLines(), c.log);
    }
}

TEST_F(RecordStore, MismatchedWritesLogOnceAndKeepTheCallersRecord) {
    const std::vector<uint8_t> host = Pattern(100);
    const std::vector<Field> qb = {{0, 2}, {2, 2}, {88, 4}};
    std::vector<uint8_t> record = host;

    // Short: the first count bytes of the converted record.
    Rewind();
    LongInt count = 90;
    EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, record.data(), "QBLinkRec"), noErr);
    EXPECT_EQ(count, 90);
    std::vector<uint8_t> converted = Reversed(std::vector<uint8_t>(host.begin(), host.begin() + 96), qb);
    EXPECT_EQ(FileBytes(), std::vector<uint8_t>(converted.begin(), converted.begin() + 90));
    EXPECT_EQ(NewLogLines(), Lines{"***** Data Size Mismatch in WriteQBLinkRec *****"});

    // Long: the converted record, then the caller's further bytes as they stand.
    Rewind();
    count = 100;
    EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, record.data(), "QBLinkRec"), noErr);
    EXPECT_EQ(count, 100);
    std::vector<uint8_t> expected = converted;
    expected.insert(expected.end(), host.begin() + 96, host.end());
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_EQ(NewLogLines(), Lines{"***** Data Size Mismatch in WriteQBLinkRec *****"});

    Rewind();
    count = 2;
    LongInt one = 1;
    EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, &one, "LONGINT"), noErr);
    EXPECT_EQ(FileBytes(), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(NewLogLines(), Lines{"***** Data Size Mismatch in WriteLongint *****"});

    EXPECT_EQ(record, host);
}

TEST_F(RecordStore, UnknownNamesFallThroughAndPassThroughNamesAreSilent) {
    const std::vector<uint8_t> bytes = Pattern(40);
    for (const char* name : {"CWLinkFormat", "raw data", "string data", "ACHBlock", "Style", "Zeruvu1099ExchangeBlock",
                             "RAW DATA", "StringHandle"}) {
        SCOPED_TRACE(name);
        const bool known = std::string(name) != "CWLinkFormat" && std::string(name) != "StringHandle";
        Rewind();
        LongInt count = 40;
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref_, &count, bytes.data(), name), noErr);
        EXPECT_EQ(count, 40);
        EXPECT_EQ(FileBytes(), bytes);
        EXPECT_EQ(NewLogLines(),
                  (known ? Lines{} : Lines{"***** Record fell through: ADJWrite *****", name, "*****"}));

        SetFPos(ref_, fsFromStart, 0);
        std::vector<uint8_t> back(40);
        count = 40;
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, back.data(), name), noErr);
        EXPECT_EQ(back, bytes);
        EXPECT_EQ(NewLogLines(),
                  (known ? Lines{} : Lines{"***** Record fell through: ADJRead *****", name, "*****"}));
        // At the end of the file the fall-through lines come all the same.
        count = 40;
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref_, &count, back.data(), name), eofErr);
        EXPECT_EQ(NewLogLines().size(), known ? 0u : 3u);
    }
}

TEST(RecordStoreHelpers, CompoundFieldsAndDoublesReverseTheirBytes) {
    EXPECT_EQ(PAYROLLVARIABLES_ADJEXTENDEDHOSTTOBIG(PAYROLLVARIABLES_ADJEXTENDEDBIGTOHOST(2.5)), 2.5);
    double big = PAYROLLVARIABLES_ADJEXTENDEDHOSTTOBIG(1.0);
    uint8_t b[8];
    std::memcpy(b, &big, 8);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 8)), (std::vector<uint8_t>{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));

    Point p{0x0102, 0x0304};
    PAYROLLVARIABLES_ADJSWAPPOINTHOSTTOBIG(p);
    EXPECT_EQ(p.v, 0x0201);
    EXPECT_EQ(p.h, 0x0403);
    PAYROLLVARIABLES_ADJSWAPPOINTBIGTOHOST(p);
    EXPECT_EQ(p.v, 0x0102);

    Rect r{1, 2, 3, -2};
    PAYROLLVARIABLES_ADJSWAPRECTHOSTTOBIG(r);
    EXPECT_EQ(r.top, 0x0100);
    EXPECT_EQ(r.right, SmallInt(0xFEFF));
    PAYROLLVARIABLES_ADJSWAPRECTBIGTOHOST(r);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 3);
    EXPECT_EQ(r.right, -2);

    RGBColor c{0xFF00, 0x1234, 0x0001};
    PAYROLLVARIABLES_ADJSWAPRGBCOLORHOSTTOBIG(c);
    EXPECT_EQ(c.red, 0x00FF);
    EXPECT_EQ(c.green, 0x3412);
    EXPECT_EQ(c.blue, 0x0100);
    PAYROLLVARIABLES_ADJSWAPRGBCOLORBIGTOHOST(c);
    EXPECT_EQ(c.green, 0x1234);
}

}  // namespace
