// The time clock's export of punches into the employees' punch files.
#include "timecards/RemoteTC.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/Dates.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "timecards/ImportEmployees.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kEmployeeFolderSlot = 1;
// No punch lasts longer than a day.
constexpr LongWord kLongestPunch = 24 * 3600;
// The margin ImportExport allows before and after the pay year.
constexpr LongWord kWeek = 7 * 86400;
// The records refused that the Payroll Log names one by one; the rest are counted.
constexpr std::size_t kLoggedRecords = 200;
LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

// Turns the minutes of a clock time into hundredths of an hour, leaving out its hour and seconds:
// 8:45 gives 75.
SmallInt Hundredths(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return SmallInt(UTILITIES_ROUND(double(d.minute) / 60.0 * 100.0));
}

// A key the clock could have written: at most 15 characters of text.
bool ReadableKey(const PStr<15>& key) {
    // The length byte comes from the file and may claim more than the 15 characters the field
    // holds, so it is tested before the text is walked. An empty key passes here, but it can match
    // no employee, because ImportExport keeps no empty keys.
    if (key.len > 15) return false;
    return std::none_of(key.text, key.text + key.len, [](uint8_t c) { return c < 32 || c == 127; });
}

// Only the two times count. A punch whose code, job or hours were changed after an import is still
// recognised and does not come in a second time.
bool SamePunch(const P7TCRec& a, const P7TCRec& b) { return a.timeIn == b.timeIn && a.timeOut == b.timeOut; }

// The social security number of an employee file; false when it cannot be read.
bool KeyOf(const Str255& employee, Str255& key) {
    NewRecord rec{};
    if (!timecard::ReadMasterRecord(employee, rec)) return false;
    key = Str255(rec.ssn);
    return true;
}

// Adds the punches to one punch file, in time-in order after equal times,
// leaving out those it holds already; the file is rewritten beside the old
// one and swapped in. False (nothing changed) when it cannot be read or written.
// Two punches with both times overlap when each begins before the other ends.
bool Overlap(const P7TCRec& a, const P7TCRec& b) {
    // The comparisons are strict, so 8:00 to 12:00 and 12:00 to 17:00 may stand side by side. A
    // punch without a time out overlaps nothing.
    return a.timeOut != 0 && b.timeOut != 0 && a.timeIn < b.timeOut && b.timeIn < a.timeOut;
}

// A punch of the export with its record number, for the messages.
struct Numbered {
    P7TCRec punch;
    long record;
};

// Accepted punches join the vector at once, so later ones of the same export are checked against
// them too, and of two that overlap the first one wins. The counters are raised only at the very
// end, so a failed write adds nothing to them. On success each new line in refused stands for
// exactly one punch, which the caller relies on when it counts.
bool AddToPunchFile(const Str255& employee, const std::vector<Numbered>& punches, int& added, int& already,
                    std::vector<std::string>& refused) {
    std::vector<P7TCRec> all;
    // A punch file that cannot be read whole is left as it is, and named.
    if (std::string why; const OSErr err = timecard::ReadPunches(employee, all, &why)) {
        refused.push_back(
            timecard::PunchFileRefusal(employee, err, why, "so none of its punches were added.").utf8());
        return false;
    }
    int newOnes = 0, old = 0;
    for (const Numbered& numbered : punches) {
        const P7TCRec& p = numbered.punch;
        // Must come before the overlap test: a punch with both times overlaps its own copy, and
        // importing the same export again would otherwise report every old punch as a conflict.
        if (std::any_of(all.begin(), all.end(), [&p](const P7TCRec& e) { return SamePunch(e, p); })) {
            ++old;
            continue;
        }
        // A shift that overlaps one of the punch file is no second shift.
        if (std::any_of(all.begin(), all.end(), [&p](const P7TCRec& e) { return Overlap(e, p); })) {
            Str255 day;
            UTILITIES_DATESTRINGWRAPPER(p.timeIn, 0, day, nullptr);
            refused.push_back("record " + std::to_string(numbered.record) + ": a punch of " + employee.utf8() + " on " +
                              day.utf8() + " overlaps another shift");
            continue;
        }
        // Finds the first punch that begins later, so a new one lands behind those with the same
        // time in. This binary search needs the punches in time-in order, and each insertion keeps
        // that order.
        const auto at = std::upper_bound(all.begin(), all.end(), p.timeIn,
                                         [](LongWord t, const P7TCRec& e) { return t < e.timeIn; });
        all.insert(at, p);
        ++newOnes;
    }
    // With nothing new the file is not rewritten at all.
    if (newOnes > 0) {
        // Converts the records in place to the form they have on disk. From here on the vector is
        // only bytes to write; its times can no longer be compared.
        PayrollToStored(all.data(), LongInt(sizeof(P7TCRec)), LongInt(all.size()), Str255("P7TCRec"));
        FSSpec spec{};
        OSErr err = FSMakeFSSpec(kVolumeRefNum, EmployeeFolder(), timecard::PunchFileName(employee), &spec);
        // FSMakeFSSpec fills in the spec even when it answers fnfErr, so a punch file that does
        // not exist yet can still be written.
        if (err == noErr || err == fnfErr)
            err = carbonsupport::WriteFileBeside(
                spec, std::string_view(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(P7TCRec)),
                kPunchFileCreator, kPunchFileType);
        // Leaves before the counters are touched; the caller then counts all punches of this
        // employee as not added.
        if (err != noErr) return false;
    }
    added += newOnes;
    already += old;
    return true;
}

// Puts the number before the wording that agrees with it: 1 gives "1 punch was", while 0 and 3
// give "0 punches were" and "3 punches were".
std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

namespace remotetc {

// The division drops an incomplete record at the end, which ImportExport reports through
// tailBytes. The bytes are copied into real records, since a character buffer need not be aligned
// for them, and then converted from their stored form.
std::vector<TCExchangeRec> ParseExport(std::string_view bytes) {
    std::vector<TCExchangeRec> recs(bytes.size() / sizeof(TCExchangeRec));
    if (!recs.empty()) {
        std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TCExchangeRec));
        PayrollToStored(recs.data(), LongInt(sizeof(TCExchangeRec)), LongInt(recs.size()), Str255("TCExchangeRec"));
    }
    return recs;
}

// Checks the times and works out the punch. It knows nothing of the employee or the pay year;
// ImportExport judges those.
bool PunchOf(const TCExchangeRec& rec, P7TCRec& punch) {
    // The order of the times is settled first, because they are unsigned and a time out before the
    // time in would wrap round to a huge length in the next test.
    if (rec.timeIn == 0 || rec.timeOut == 0 || rec.timeOut <= rec.timeIn) return false;
    if (rec.timeOut - rec.timeIn > kLongestPunch) return false;
    // Left-over seconds are dropped. From 8:00:30 to 16:45:15 is 31485 seconds, which makes 524
    // minutes, or 8 hours and 44 minutes, and is kept as 8 hours and 73 hundredths.
    const LongWord minutes = (rec.timeOut - rec.timeIn) / 60;
    if (minutes / 60 > 32767) return false;
    punch = P7TCRec{};
    punch.timeIn = rec.timeIn;
    punch.timeOut = rec.timeOut;
    punch.code = kPunchRegular;
    punch.job = kPunchJobFromWindow;
    LongInt hours = LongInt(minutes / 60);
    LongInt hundredths = UTILITIES_ROUND(double(minutes % 60) / 60.0 * 100.0);
    if (hundredths == 100) {
        ++hours;
        hundredths = 0;
    }
    if (hours > 32767) return false;
    punch.hours = SmallInt(hours);
    punch.hundredths = SmallInt(hundredths);
    // These two come from the clock times themselves, not from the length: in at 8:15 gives 25,
    // out at 16:45 gives 75.
    punch.inPart = Hundredths(rec.timeIn);
    punch.outPart = Hundredths(rec.timeOut);
    return true;
}

// Sorts every record into one of three outcomes before any punch file is opened: refused, matching
// no employee, or waiting for its employees. Only then are the files written, one rewrite at most
// for each employee. Trouble with one file does not stop the others, so an import can succeed in
// part, and the result tells how far it came.
Result ImportExport(const FSSpec& file, const std::vector<Str255>& employees) {
    Result result;
    std::string bytes;
    LongInt tooLong = 0;
    if (const OSErr err = carbonsupport::ReadWholeDataFork(file.parID, Str255(file.name), bytes,
                                                           LongInt(kMostExportBytes), &tooLong);
        err != noErr || tooLong > 0) {
        // Both values are handed back, since a file that is too long may come with no read error.
        // The caller has to look at tooLong as well.
        result.readError = err;
        result.tooLong = tooLong;
        result.failed = 1;
        return result;
    }
    // Each employee once, with the key of the master record.
    std::vector<std::pair<Str255, Str255>> keys;
    for (const Str255& name : employees) {
        // A name that appears twice in the list would otherwise collect the same punches twice.
        if (std::any_of(keys.begin(), keys.end(), [&name](const auto& k) { return EqualString(k.first, name, false, false); }))
            continue;
        Str255 key;
        // Employees without a readable master record or without a key are left out, so punches
        // meant for them are reported as matching no employee. Leaving out empty keys also keeps a
        // record with an empty key from matching somebody.
        if (KeyOf(name, key) && key.size() > 0) keys.emplace_back(name, key);
    }
    // Runs parallel to keys: entry k holds the punches for the employee in keys[k].
    std::vector<std::vector<Numbered>> perEmployee(keys.size());
    // The pay year the punches go into, with a week on either side.
    LongWord reference = GLOBALVARIABLES_TODAYSDATE2;
    // With no date set, the Mac's own clock decides the year.
    if (reference == 0) {
        unsigned long now = 0;
        GetDateTime(&now);
        reference = LongWord(now);
    }
    DateTimeRec year{};
    SecondsToDate(reference, &year);
    // Moves the reference date back to midnight on 1 January; raising the year by one then gives
    // the end. With the week on either side, punches from 25 December of the year before up to
    // midnight at the start of 8 January of the next are accepted.
    year.month = 1;
    year.day = 1;
    year.hour = year.minute = year.second = 0;
    unsigned long january = 0, nextJanuary = 0;
    DateToSeconds(&year, &january);
    ++year.year;
    DateToSeconds(&year, &nextJanuary);
    // The test keeps the unsigned subtraction from wrapping below zero, and the 64-bit sum keeps
    // the added week from wrapping at the top of the 32-bit range.
    const uint64_t earliest = january > kWeek ? january - kWeek : 0, latest = uint64_t(nextJanuary) + kWeek;
    const std::vector<TCExchangeRec> recs = ParseExport(bytes);
    result.records = long(recs.size());
    result.tailBytes = long(bytes.size() % sizeof(TCExchangeRec));
    // Holds record numbers, which count from 1, hence the "earlier - 1" when a record is fetched
    // again. Grouping by times means that a key is compared only with records of exactly the same
    // times.
    std::map<std::pair<LongWord, LongWord>, std::vector<long>> seen;  // readable records by their times
    long number = 0;
    for (const TCExchangeRec& rec : recs) {
        ++number;
        const std::string record = "record " + std::to_string(number);
        // A key that is no text of at most 15 characters is no clock's punch
        // (a text file, say): it is refused without being shown.
        if (!ReadableKey(rec.key)) {
            ++result.failed;
            result.refused.push_back(record + " is no punch of a time-clock export (its key is not a social "
                                              "security number)");
            continue;
        }
        const Str255 key(rec.key);
        const std::string named = record + " (" + key.utf8() + ")";
        // The same punch twice in one export is taken once.
        std::vector<long>& sameTimes = seen[{rec.timeIn, rec.timeOut}];
        const auto first = std::find_if(sameTimes.begin(), sameTimes.end(), [&](long earlier) {
            return EqualString(Str255(recs[std::size_t(earlier - 1)].key), key, false, false);
        });
        if (first != sameTimes.end()) {
            ++result.failed;
            result.refused.push_back(named + " repeats record " + std::to_string(*first));
            continue;
        }
        // Entered before the times are judged, so a second copy of a faulty record is reported as
        // a repeat and not with the same fault again.
        sameTimes.push_back(number);
        P7TCRec punch{};
        bool good = PunchOf(rec, punch);
        std::string why;
        // Puts PunchOf's refusals into words and adds the pay-year test, which is made only here.
        // The order matters, because the length is subtracted only once the times are known to be
        // in order. A new reason for refusal in PunchOf needs a clause here too, or the message
        // would end without one.
        if (rec.timeIn == 0 || rec.timeOut == 0) why = "has no time in or no time out";
        else if (rec.timeOut <= rec.timeIn) why = "ends before it begins";
        else if (rec.timeOut - rec.timeIn > kLongestPunch) why = "is longer than 24 hours";
        else if (rec.timeIn < earliest || rec.timeOut > latest) why = "lies outside the pay year";
        if (!why.empty()) good = false;
        bool matched = false;
        // The loop does not stop at the first match, so employees who share a key each receive the
        // punch.
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (!EqualString(keys[k].second, key, false, false)) continue;
            matched = true;
            if (good) perEmployee[k].push_back({punch, number});
        }
        // Matching is asked first: a record with faulty times and an unknown key counts as
        // unmatched and not also as failed.
        if (!matched) {
            ++result.unmatched;
            result.refused.push_back(named + " matches no employee of the list");
        } else if (!good) {
            ++result.failed;
            result.refused.push_back(named + " " + why);
        }
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (perEmployee[k].empty()) continue;
        // Remembered so that the growth of the list gives the number of overlapping punches. When
        // the call returns false that growth is no measure, as one message may stand for all
        // punches, and the whole group is counted instead.
        const std::size_t before = result.refused.size();
        if (!AddToPunchFile(keys[k].first, perEmployee[k], result.added, result.already, result.refused))
            result.failed += int(perEmployee[k].size());
        else
            result.failed += int(result.refused.size() - before);
    }
    return result;
}

}  // namespace remotetc

// Asks for the export, hands it to ImportExport with the names of the employee list and reports
// the outcome. Cancelling the file dialog ends it silently. Without an employee list the import
// still runs, but its readable records then match nobody.
void RemoteTimeCard() {
    FSSpec file{};
    const OSType types[] = {kTimeClockExportType};
    if (!CARBONSUPPORT_MYGETFILE(0, types, 1, Str255("Select the TimeCard export:"), file)) return;
    std::vector<Str255> employees;
    if (ListHandle list = GLOBALVARIABLES_EZEMPLIST) {
        for (SmallInt row = 0; row < LRowCount(list); ++row) {
            Str255 text;
            UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, text);
            std::string_view s = text.bytes();
            // A row may begin with one of these control characters, which is not part of the name.
            // Left in place, it would spoil the look-up of the master record.
            if (!s.empty() && (s[0] == 13 || s[0] == 3 || s[0] == 9)) s.remove_prefix(1);
            employees.push_back(Str255::fromBytes(s));
        }
    }
    const remotetc::Result r = remotetc::ImportExport(file, employees);
    InitCursor();
    const std::string name = utilities::Quoted(Str255(file.name)).utf8();
    // Must be asked before the record count: a file that was too long also has 0 records and would
    // otherwise be described as empty.
    if (r.tooLong > 0) {
        utilities::StopMessage(Str255(utilities::FileTooLongText("The time-clock export " + name, r.tooLong,
                                                                 remotetc::kMostExportBytes) +
                                      ", so nothing was imported."));
        return;
    }
    if (r.readError != noErr) {
        utilities::StopMessage(Str255("The time-clock export " + name + " could not be read (error #" +
                                      std::to_string(r.readError) + "), so nothing was imported."));
        return;
    }
    // Also reached by a file shorter than one record, since such a file yields no whole record.
    if (r.records == 0) {
        utilities::NoteMessage(Str255("The file " + name + " holds no punches: it is empty or is no time-clock " +
                                      "export.  Nothing was imported."));
        return;
    }
    // The message, then what was added and refused; the Payroll Log names each record refused.
    std::string imported, counts, notes;
    if (r.added > 0)
        imported = "Your records have been imported!  Select \"TimeCard\" from the Activities menu if you wish to "
                   "review these records.  ";
    // Builds, for example, "2 punches were added, 1 was imported before, 0 matched no employee of
    // the list and 1 could not be added." The part about earlier imports appears only when there
    // were some.
    counts = Count(r.added, "punch was", "punches were") + " added";
    if (r.already > 0) counts += ", " + Count(r.already, "was", "were") + " imported before";
    counts += ", " + Count(r.unmatched, "matched", "matched") + " no employee of the list and " +
              Count(r.failed, "could", "could") + " not be added.";
    if (r.tailBytes > 0) {
        const std::string tail = "the last " + Count(int(r.tailBytes), "byte", "bytes") + " of " + name +
                                 " are no whole record and were not read";
        V11LOGGER_ADDTOLOGFILE(Str255("Time clock import: " + tail));
        notes += "  The file " + name + " ends in a piece of a record (its last " +
                 Count(int(r.tailBytes), "byte", "bytes") + "), which was not read.";
    }
    // The first records refused are named in the alert, the others counted.
    if (!r.refused.empty()) {
        const std::size_t shown = std::min<std::size_t>(r.refused.size(), 5);
        const std::vector<std::string> first(r.refused.begin(), r.refused.begin() + std::ptrdiff_t(shown));
        // A Pascal string holds 255 bytes, so the room left is measured in MacRoman, where an
        // accented letter takes one byte and not the two or more of UTF-8. The 2 stands for the
        // spaces put in front, and the comparison below keeps the unsigned difference from
        // wrapping.
        const std::size_t used = Utf8ToMacRoman(notes).size() + 2;
        notes += "  " + utilities::NamesWithin("Not added from " + name + ": ", first,
                                               ".  The Payroll Log names each record not added.",
                                               used < 255 ? 255 - used : 0, "; ", r.refused.size() - shown);
    }
    std::size_t logged = 0;
    for (const std::string& why : r.refused) {
        // The count is raised before the test, so the 201st message brings the closing line
        // instead of its own. Of 260 refusals, 200 are named and the last line speaks of 60 more.
        if (++logged > kLoggedRecords) {
            V11LOGGER_ADDTOLOGFILE(Str255("Time clock import: " + std::to_string(r.refused.size() - kLoggedRecords) +
                                          " more records were not added"));
            break;
        }
        V11LOGGER_ADDTOLOGFILE(Str255("Time clock import refused " + why));
    }
    // ParamText supplies the texts that the alert puts into its placeholders, so it has to come
    // before NoteAlert.
    ParamText(Str255(imported), Str255(counts), Str255(notes), Str255());
    NoteAlert(utilities::kMessageAlert, nullptr);
}

// Reads the file that gImportHoursSpec names and fills in quantities for one employee, whose
// income items must already be loaded in the GLOBALVARIABLES_FIRSTINCOME chain. Rows of other
// employees are passed over without a message.
void REMOTETC_READHOURSFROMQUICKBOOKS(const Str255& employeeName) {
    const FSSpec& spec = processpayroll::gImportHoursSpec;
    std::string bytes;
    if (!importemployees::ReadHoursFile("time report", spec, bytes)) return;
    const std::vector<importemployees::Row> rows = importemployees::ParseRows(bytes);
    if (rows.empty()) return;
    // The first row decides the columns: an empty first field moves them all one to the right.
    const std::size_t shift = rows.front().fields[1].size() == 0 ? 1 : 0;
    // The employee's rows of one title add up, and their sum replaces the
    // default and current quantity the check was loaded with.
    std::vector<std::pair<RecInMemHndl, double>> sums;
    // Line numbers of this employee's rows that could not be used, kept apart by reason for the
    // closing message.
    std::vector<long> unmatched, bad, negative;
    for (const importemployees::Row& row : rows) {
        // Without a shift the name, title and quantity are fields 2, 3 and 4; when the first row
        // begins with an empty field they are 3, 4 and 5.
        if (!EqualString(row.fields[2 + shift], employeeName, false, false)) continue;
        const Str255& title = row.fields[3 + shift];
        double hours = 0;
        if (!importemployees::ReadNumber(row.fields[4 + shift], hours)) {
            bad.push_back(row.lineNumber);
            continue;
        }
        // Only quantities below zero are set aside. A zero is accepted, and if it is all an item
        // gets, it replaces the loaded quantity with 0.
        if (hours < 0) {
            negative.push_back(row.lineNumber);
            continue;
        }
        bool credited = false;
        // Goes through the whole chain, so several items with the same title are each credited
        // with the full hours.
        for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next) {
            if (!EqualString(Str255((**i).title), title, false, false)) continue;
            // Sums are kept by item, not by title. Rows of 8 and 4.5 hours for one item make 12.5.
            auto sum = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == i; });
            // Insertion may move the vector's storage, so the iterator is taken anew from its
            // result.
            if (sum == sums.end()) sum = sums.insert(sums.end(), {i, 0.0});
            sum->second += hours;
            credited = true;
        }
        if (!credited) unmatched.push_back(row.lineNumber);
    }
    // The values are set and not added to, so reading the same file again gives the same
    // quantities. Items that no row named are not in sums and keep what they were loaded with.
    for (const auto& [item, hours] : sums) {
        (**item).rec.extra = hours;
        (**item).entryValue = hours;
    }
    // Comes after the sums are stored: unusable rows are reported but do not hold back the good
    // ones.
    importemployees::TellUnusedLines("time report", spec, unmatched, bad, negative);
}
