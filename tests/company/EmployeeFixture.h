// A company folder set in a scratch home for the employee-file tests: the
// employees, defaults and item folders, the program defaults in memory, the
// main window's tab-data record, and helpers that write employee files, item
// files and pay histories the way they stand on disk, and read them back raw.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace employeetest {

using Bytes = std::vector<uint8_t>;

// The shift is done on an unsigned 32-bit value, so n must stay below 32. Bit(10) is 1024.
inline LongInt Bit(int n) { return LongInt(uint32_t(1) << n); }

// The item settings of an employee file in folder, in file order (none when
// the file can't be opened).
inline std::vector<OtherRecord> ReadSettings(LongInt folder, const std::string& file) {
    std::vector<OtherRecord> out;
    SmallInt ref = 0;
    if (HOpenDF(0, folder, file, fsRdPerm, &ref) != noErr) return out;
    // The settings lie directly behind the master record, so reading starts at the size of
    // NewRecord. Starting at 0 would take the master record's bytes for settings.
    SetFPos(ref, fsFromStart, LongInt(sizeof(NewRecord)));
    for (;;) {
        OtherRecord o{};
        // The read gets the address of count and may change it, so it is set anew for each record.
        LongInt count = sizeof o;
        // An error or a record shorter than OtherRecord ends the loop before the push, so a torn
        // last record is dropped and not returned half filled.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &o, "OtherRecord") != noErr || count != LongInt(sizeof o)) break;
        out.push_back(o);
    }
    FSClose(ref);
    return out;
}
// The last setting of item index of kind in an employee file; a zeroed
// record when it has none.
inline OtherRecord StoredSetting(LongInt folder, const std::string& file, SmallInt kind, SmallInt index) {
    OtherRecord found{};
    // The loop doesn't stop at the first match. With two records of the same kind and index, the
    // later one overwrites the earlier.
    for (const OtherRecord& o : ReadSettings(folder, file))
        if (o.kind == kind && o.itemIndex == index) found = o;
    return found;
}

// The name in the master record of an employee file in folder changed, as
// the person changes it on the Employees tab after checks were posted.
inline void RenameInRecord(LongInt folder, const std::string& file, const char* name) {
    SmallInt ref = 0;
    // An ASSERT here leaves this helper only. The calling test goes on, with the failure recorded.
    ASSERT_EQ(HOpenDF(0, folder, Str255(file), fsRdWrPerm, &ref), noErr);
    NewRecord rec{};
    LongInt count = sizeof rec;
    ASSERT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "NewRecord"), noErr);
    // The string type is taken from the field itself, so the helper keeps fitting if the width of
    // the name changes.
    rec.name = decltype(rec.name)(name);
    // The read left the file position behind the master record. Without going back to 0 the write
    // would land on the first setting instead of replacing the record.
    ASSERT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
    ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
}

// One posted check of a pay history: its posting date and rows.
struct Check {
    LongWord date;
    std::vector<YTDRecord> rows;
    // This member stands last with a default, so a check can be written as just a date and its
    // rows.
    LongInt checkNumber = 100;
};

// Builds one row from a zeroed record, so the fields that aren't parameters are 0. The amount
// comes before hours and rate, and a plain deduction needs only the first three arguments.
inline YTDRecord Row(SmallInt item, SmallInt kind, LongInt amount, LongInt hours = 0, LongInt rate = 0,
                     LongInt empFlags = 0, LongInt typeWord = 0, LongInt exemption = 0) {
    YTDRecord r{};
    r.item = item;
    r.kind = kind;
    r.amount = amount;
    r.hours = hours;
    r.rate = rate;
    r.empFlags = empFlags;
    r.typeWord = typeWord;
    r.exemption = exemption;
    return r;
}

// Makes the folders and globals the program expects, so a test can write files, run program code
// on them and compare what it left on disk. The writers go through the PAYROLLVARIABLES_ADJ calls,
// and the readers come in two sorts: raw bytes as stored, and records converted back for use in
// memory. Where a helper takes a folder, 0 stands for the employees folder. Many writers use
// ASSERT, which ends the helper and not the test. The globals outlive the fixture, so TearDown has
// to release them.
class EmployeeFixture : public ScratchHome {
protected:
    // The folder ids are 0 until SetUp has made the folders, so the helpers below can't be used
    // before it.
    LongInt emp_ = 0;
    LongInt defaults_ = 0;
    LongInt items_ = 0;
    unsigned long now_ = 0;

    void SetUp() override {
        // The base comes first, because the folders made below belong in its scratch home.
        ScratchHome::SetUp();
        now_ = platform::MacSeconds(2024, 6, 15, 12, 0, 0);
        // The clock is held at noon on 15 June 2024, so results that depend on the time are the
        // same on each run.
        platform::SetClockForTesting(now_);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Defaults", &defaults_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Files", &emp_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Items", &items_), noErr);
        // Program code finds its folders through this table: slot 0 is the defaults, 1 the
        // employees and 18 the items.
        GLOBALVARIABLES_ALTVREFS[0] = defaults_;
        GLOBALVARIABLES_ALTVREFS[1] = emp_;
        GLOBALVARIABLES_ALTVREFS[18] = items_;
        // The block is cleared, so a default that isn't set below is empty or 0. It has to exist
        // before TheDefaults() is used to fill it.
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        DefaultBlock& d = TheDefaults();
        d.fileNames[kFileEmployeeList] = PStr<33>("Master List");
        d.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        d.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        d.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
        GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
        // The program's date is 14 June, a day before the clock's 15 June. A date taken from these
        // globals therefore differs from one read from the clock.
        GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2024, 6, 14));
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2;
    }

    void TearDown() override {
        DISKUTILS_NEWCLOSEFILE();
        // SetUp allocates just the first two of these. The others are released if something set
        // them during the test, and each is nulled so that the next test in the process doesn't
        // meet a handle already disposed.
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_EZDATAHANDLE, &GLOBALVARIABLES_EMPLOYEEVACATION,
                          &GLOBALVARIABLES_CURRENTVACATION, &GLOBALVARIABLES_G_VERSION10DATA,
                          &GLOBALVARIABLES_G_EMPLOYEEACHDATA, &DISKUTILS_CURRENTOT, &DISKUTILS_G_V14HRDATA}) {
            if (*h) DisposeHandle(*h);
            *h = nullptr;
        }
        ScratchHome::TearDown();
    }

    // ---- Writing ------------------------------------------------------------------

    // An item file of the kind with one record per title (item n's position is n).
    void WriteItems(SmallInt kind, const std::vector<std::string>& titles) {
        // A kind that is neither income nor deduction gets the employer contributions name, so a
        // wrong kind isn't reported here.
        const char* name = kind == kItemIncome ? kIncomeSourcesName
                           : kind == kItemDeduction ? kDeductionTypesName
                                                    : kEmployerContributionsName;
        std::vector<IncWithRec> items;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            IncWithRec item{};
            item.title = PStr<32>(titles[i]);
            item.position = SmallInt(i);
            // Set explicitly, because the zeroed record would otherwise hold table 0 and not -1.
            item.taxTableID = -1;
            items.push_back(item);
        }
        WriteItemRecords(name, kIncomeItemsFileType, items);
    }
    // An item file of the items folder holding these records in order.
    void WriteItemRecords(const char* name, OSType type, const std::vector<IncWithRec>& items) {
        // Creating a file that is already there is an error, so a test can write each item file
        // once.
        ASSERT_EQ(HCreate(0, items_, name, kItemFileCreator, type), noErr);
        // Adds an empty resource map to the file just created, so that it can be opened as a
        // resource file later.
        HCreateResFile(0, items_, name);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, items_, name, fsRdWrPerm, &ref), noErr);
        for (const IncWithRec& item : items) {
            LongInt count = sizeof item;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // An employee list file of the employees folder naming these employees.
    void WriteEmployeeList(const std::string& name, const std::vector<std::string>& employees) {
        // List files get no resource map here. Their content is just the entries, one behind
        // another.
        ASSERT_EQ(HCreate(0, emp_, name, kEmployeeListCreator, kEmployeeListFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, emp_, name, fsRdWrPerm, &ref), noErr);
        for (const std::string& e : employees) {
            EZEntryRec entry{};
            entry.name = PStr<32>(e);
            entry.dirID = emp_;
            LongInt count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, "EZEntryRec"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // An employee file: the master record and the settings, with an empty resource map.
    void WriteEmployee(const std::string& name, const NewRecord& rec, const std::vector<OtherRecord>& settings,
                       LongInt folder = 0, OSType type = kEmployeeFileType) {
        // Folder 0 means the employees folder; a test passes another id to put the file elsewhere.
        const LongInt in = folder ? folder : emp_;
        ASSERT_EQ(HCreate(0, in, name, kEmployeeFileCreator, type), noErr) << name;
        HCreateResFile(0, in, name);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, in, name, fsRdWrPerm, &ref), noErr);
        LongInt count = sizeof rec;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
        // The settings follow the master record without a gap, which is the layout ReadSettings
        // counts on.
        for (const OtherRecord& o : settings) {
            count = sizeof o;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &o, "OtherRecord"), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }

    // Adds (or replaces) a resource of a file, stored through the record store's type name.
    void PutRes(const std::string& file, LongInt folder, ResType type, ResID id, const void* data, Size size,
                const char* typeName) {
        // The file must already have a resource map, as WriteEmployee and WriteRecs give it.
        // Otherwise the open fails and the ASSERT ends the helper.
        const SmallInt ref = HOpenResFile(0, folder, file, fsRdWrPerm);
        ASSERT_GT(ref, 0) << file;
        // RemoveResource takes the old resource out of the map but leaves its memory to the
        // caller, hence the dispose. Without the removal two resources would share one type and
        // id.
        if (Handle old = Get1Resource(type, id)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        Handle h = NewHandle(size);
        std::memcpy(*h, data, std::size_t(size));
        // From here the handle belongs to the resource file. CloseResFile releases it, so it must
        // not be disposed here.
        AddResource(h, type, id, Str255());
        ASSERT_EQ(ResError(), noErr);
        // typeName names the record layout of the data and must be the one later given to
        // ResRecord for the same resource.
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
        WriteResource(h);
        CloseResFile(ref);
    }
    // Takes the size from T and copies its bytes as they stand, so T must be a plain record. The
    // file is looked for in the employees folder.
    template <typename T>
    void PutRes(const std::string& file, ResType type, ResID id, const T& value, const char* typeName) {
        PutRes(file, emp_, type, id, &value, sizeof value, typeName);
    }

    // A pay history: the checks' rows one after another and one index per check (ids from 1).
    void WriteRecs(const std::string& employee, const std::vector<Check>& checks, LongInt folder = 0) {
        const LongInt in = folder ? folder : emp_;
        const std::string name = employee + ".RECS";
        ASSERT_EQ(HCreate(0, in, name, kEmployeeFileCreator, FourCC("Pr08")), noErr);
        HCreateResFile(0, in, name);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, in, name, fsRdWrPerm, &ref), noErr);
        std::vector<YTDIndexRec> indexes;
        // The running byte offset in the data fork. A check's end is the first byte behind its
        // rows and so the next check's start: with 2 and then 3 rows of size S, the indexes hold 0
        // to 2S and 2S to 5S. A check without rows has start equal to end.
        LongInt at = 0;
        for (const Check& c : checks) {
            YTDIndexRec ix{};
            ix.start = at;
            for (const YTDRecord& r : c.rows) {
                LongInt count = sizeof r;
                ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "YTDRecord"), noErr);
                at += LongInt(sizeof r);
            }
            ix.end = at;
            ix.postingDate = c.date;
            ix.checkNumber = c.checkNumber;
            // One day of seconds behind the posting date, so a test can tell the two date fields
            // apart.
            ix.otherDate = c.date + 86400;
            // These values and the 77 below are the same for each check. They are nonzero so that
            // losing them when an index is rewritten shows.
            ix.hours[0] = YTDHoursGroup{1, 2, 3, 4};
            ix.reserved92[5] = 77;
            indexes.push_back(ix);
        }
        // The indexes were gathered in memory and are stored after the data fork is closed, since
        // PutRes opens and closes the file itself for each one.
        ASSERT_EQ(FSClose(ref), noErr);
        for (std::size_t i = 0; i < indexes.size(); ++i)
            PutRes(name, in, kYTDIndexType, ResID(i + 1), &indexes[i], sizeof indexes[i], "YTDIndexHndl");
    }

    // ---- Reading raw ------------------------------------------------------------------

    Bytes DataForkBytes(const std::string& name, LongInt folder = 0) {
        SmallInt ref = 0;
        // A missing file gives the same empty result as an empty one. FileExists tells them apart.
        if (HOpenDF(0, folder ? folder : emp_, name, fsRdPerm, &ref) != noErr) return {};
        LongInt length = 0;
        GetEOF(ref, &length);
        Bytes b(static_cast<std::size_t>(length));
        LongInt count = length;
        if (length > 0) FSRead(ref, &count, b.data());
        FSClose(ref);
        return b;
    }

    // The master record stored in an employee file, through the record store.
    NewRecord StoredNewRecord(const std::string& name, LongInt folder = 0) {
        NewRecord r{};
        SmallInt ref = 0;
        // When the file can't be opened the caller gets a zeroed record and no failure, so a check
        // on the name then sees an empty string.
        if (HOpenDF(0, folder ? folder : emp_, name, fsRdPerm, &ref) != noErr) return r;
        LongInt count = sizeof r;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &r, "NewRecord");
        FSClose(ref);
        return r;
    }

    // The stored bytes of a resource; nothing when missing.
    std::optional<Bytes> ResBytes(const std::string& name, ResType type, ResID id, LongInt folder = 0) {
        const SmallInt ref = HOpenResFile(0, folder ? folder : emp_, name, fsRdPerm);
        if (ref <= 0) return std::nullopt;
        std::optional<Bytes> result;
        if (Handle h = Get1Resource(type, id)) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
            // The bytes are copied while the file is open, because closing it releases the handle.
            // A resource of length 0 gives an empty vector, not nullopt.
            result = Bytes(p, p + GetHandleSize(h));
        }
        CloseResFile(ref);
        return result;
    }

    // Gives -1 when the file can't be opened as a resource file, which keeps that apart from 0, a
    // file without resources of the type.
    SmallInt CountRes(const std::string& name, ResType type, LongInt folder = 0) {
        const SmallInt ref = HOpenResFile(0, folder ? folder : emp_, name, fsRdPerm);
        if (ref <= 0) return -1;
        const SmallInt n = Count1Resources(type);
        CloseResFile(ref);
        return n;
    }

    // A stored record read back through the record store.
    template <typename T>
    std::optional<T> ResRecord(const std::string& name, ResType type, ResID id, const char* typeName, LongInt folder = 0) {
        std::optional<Bytes> b = ResBytes(name, type, id, folder);
        // A resource shorter than T counts as missing. A longer one is accepted and its tail
        // ignored.
        if (!b || b->size() < sizeof(T)) return std::nullopt;
        // The conversion works in place on a handle, so the bytes are put into a new one that
        // belongs to this function.
        Handle h = NewHandle(Size(b->size()));
        std::memcpy(*h, b->data(), b->size());
        PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, Str255(typeName));
        T value{};
        std::memcpy(&value, *h, sizeof value);
        DisposeHandle(h);
        return value;
    }

    bool FileExists(const std::string& name, LongInt folder = 0) {
        FInfo info{};
        return HGetFInfo(0, folder ? folder : emp_, name, &info) == noErr;
    }

    // Fills the record by hand, so the file needn't exist. The volume stays 0, as in the other
    // calls here.
    FSSpec SpecOf(const std::string& name, LongInt folder = 0) {
        FSSpec spec{};
        spec.parID = folder ? folder : emp_;
        spec.name = Str63(name);
        return spec;
    }

    // A plain master record: an hourly or salaried employee with a hire date.
    NewRecord Employee(const char* typedName, double rate, SmallInt period, bool hourly) {
        NewRecord r{};
        r.name = PStr<40>(typedName);
        r.group = 255;
        r.department = 255;
        r.filingStatus = 1;
        r.payPeriod = period;
        // The opened flag is set for both sorts of employee; hourly adds a second bit.
        r.flags = Bit(efOpened) | (hourly ? Bit(efHourly) : 0);
        r.hireDate = LongWord(platform::MacSeconds(2019, 3, 1));
        r.secondDate = r.hireDate;
        r.payRate = rate;
        // These are the names WriteItems gives its files, so an item index in this employee's
        // settings refers to the titles written there.
        r.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
        r.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
        r.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
        return r;
    }

    // The settings needed most come as parameters. The tax item is set to -1, since a zeroed
    // record would name item 0.
    static OtherRecord Setting(SmallInt kind, SmallInt index, double amount, LongInt typeWord, LongInt methodWord = Bit(10)) {
        OtherRecord o{};
        o.kind = kind;
        o.itemIndex = index;
        o.amount = amount;
        o.typeWord = typeWord;
        o.methodWord = methodWord;
        o.taxItemID = -1;
        return o;
    }

    // Counts from 0, so n of 0 gives the head itself. Running past the end gives null and not the
    // last record.
    static RecInMemHndl Nth(RecInMemHndl head, int n) {
        while (head && n-- > 0) head = (**head).next;
        return head;
    }
    // Counts until a null next, so an empty list is 0 and a list linked into a ring would never
    // end.
    static int Length(RecInMemHndl head) {
        int n = 0;
        for (; head; head = (**head).next) ++n;
        return n;
    }
    // Needs a record in GLOBALVARIABLES_MAINBLOCK, as the handle is followed without a test. The
    // reference lasts only as long as that block stays in place, so fetch it again after a call
    // that may replace it.
    static NewRecord& Loaded() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }
};

}  // namespace employeetest
