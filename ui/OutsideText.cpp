/*
 * Cuts outside files or byte strings into checked lines and hands them to a callback. ReadFile and
 * ReadBytes compare the length with the reader's bound first, then feed pieces to a LineCutter,
 * whose Feed finds the line ends and whose EndLine checks one line at a time. A refused line goes
 * to the caller's Damage and the reading goes on; a stop request, a callback answering false or a
 * read error ends it early. Finished comes last, as it flushes an unended last line and turns the
 * cutter's state into the Result. The counters and the line hook are shared by all readings.
 */
#include "ui/OutsideText.h"

#include <algorithm>
#include <utility>

#include "app/TEditor.h"
#include "layout/TemplateFiles.h"
#include "platform/AppleDouble.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "platform/StopSignals.h"
#include "taxtables/BracketTables.h"
#include "timecards/RemoteTC.h"
#include "timecards/TimeCard.h"
#include "yearend/Import1099.h"
#include "ui/AlertText.h"
#include "ui/GroupedCount.h"
#include "ui/Utilities.h"

namespace outsidetext {

// Thousands of employees' rows: read a line at a time, so the bound is the
// time an import takes, not memory.
const Reader kEmployeeImport{"employee import", int64_t(1) << 20, true, true};
const Reader kEmployeeExchange{"employee exchange file", int64_t(1) << 20, true, true};

// Hours files and time reports: up to 16 MB. Their readers split a line at
// an ETX and look at the employee name's bytes themselves.
const Reader kHoursFile{"hours file", int64_t(16) << 20, true, false};

// Charts of accounts: up to 1 MB (tens of thousands of accounts). Their
// reader cuts a line at an ETX too, as the accounting programs end lines.
const Reader kChartFile{"chart of accounts", int64_t(1) << 20, true, true, false};

const std::vector<const Reader*>& Readers() {
    static const std::vector<const Reader*> all{&kEmployeeImport, &kEmployeeExchange, &kHoursFile, &kChartFile};
    return all;
}

// The bounds are worked out from constants and record sizes, so they follow a changed record
// layout. The source and test names are plain strings the compiler cannot check, so a renamed file
// or test has to be renamed here by hand.
const std::vector<RecordReader>& RecordReaders() {
    static const std::vector<RecordReader> all{
        {"time-clock export", remotetc::kMostExportBytes, "timecards/RemoteTC.cpp",
         "RemoteImport.AnExportLongerThanItsBoundIsRefusedUnreadByName"},
        // A pay history's companion, and the tax-table file's tables in its companion.
        {"companion", int64_t(platform::appledouble::kMostCompanionBytes), "platform/AppleDouble.cpp",
         "AppleDoubleFile.ACompanionLongerThanItsBoundIsRefusedAndJunkAfterItsEntriesIsNotTaken"},
        {"punch file", int64_t(kMaxPunches) * int64_t(sizeof(P7TCRec)), "timecards/TimeCard.cpp",
         "PunchFile.ADamagedPunchFileIsRefusedWholeNamingThePunch"},
        {"check form", int64_t(kTemplateHeaderSize) + int64_t(kMaxTemplateFields) * int64_t(sizeof(TemplateRec)),
         "layout/TemplateFiles.cpp", "TemplateFiles.DamagedLayoutIsRefusedWithAMessage"},
        {"1099 exchange file", int64_t(yearend::kMost1099Forms) * int64_t(sizeof(Zeruvu1099ExchangeBlock)),
         "yearend/Import1099.cpp", "Import1099.AFileThatIsNotFormsIsRefusedWholeBeforeAnythingIsQueued"},
        {"session script", int64_t(platform::ScriptedUser::kMaxScriptBytes), "platform/ScriptedUser.cpp",
         "ScriptedUserTest.FoldersEndlessAndOversizedScriptsAreRefusedByName"},
        {"notes file", teditor::kNotesMostBytes, "app/TEditor.cpp",
         "NotesEditor.ANotesFileLongerThanItsBoundIsRefusedByName"},
        // The table editor's file chosen, and the tables an item's calculation reads.
        {"look-up table file", kMostTableFileBytes, "taxtables/BracketTables.cpp",
         "LookupTables.AFileThatIsNotWholeTablesOrLongerThanItsBoundIsRefusedWholeByName"},
    };
    return all;
}

namespace {

Counters gCounters;
std::function<void(long)> gLineHook;

void NoteHeld(std::size_t bytes) { gCounters.mostHeld = std::max<uint64_t>(gCounters.mostHeld, bytes); }

// Cuts bytes into lines and hands each on; holds one line at a time.
class LineCutter {
public:
    // Keeps references to its arguments, so they must outlive the cutter. One cutter serves one
    // reading, as its line numbers and what it learned of the encoding carry on from line to line.
    LineCutter(const Reader& reader, Damage& damage, const std::function<bool(const Line&)>& each)
        : reader_(reader), damage_(damage), each_(each) {}

    // False when the reading ends here (a stop, or the reader's answer).
    bool Feed(std::string_view piece) {
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            // The CR has already ended the line, so the LF of a CR LF is dropped. The flag is a
            // member because the pair may fall across two pieces.
            if (afterCR_ && c == '\n') {
                afterCR_ = false;
                continue;
            }
            afterCR_ = false;
            if (c == '\r' || c == '\n') {
                afterCR_ = c == '\r';
                if (!EndLine(true)) return false;
                continue;
            }
            any_ = true;
            ++lineLength_;
            // Past the bound bytes are counted but not stored: a line of 70,000 bytes keeps 65,536
            // here while lineLength_ reaches 70,000, so EndLine can name its true length.
            if (lineLength_ <= kMostLineBytes) current_ += c;
            NoteHeld(piece.size() + current_.size());
        }
        return true;
    }
    bool Finish() {
        // any_ is false right after a line end, so a file ending in one gets no extra empty line.
        // The flush comes before the quote test because the unended last line may itself open or
        // close a quoted record.
        if (any_ && !EndLine(false)) return false;
        if (quoteOpenedAt_ > 0)
            damage_.add(quoteOpenedAt_, line_,
                        "a line end inside quotes splits its record, and the file ends before the quotes close");
        return true;
    }
    long lines() const { return line_; }
    bool stopped() const { return stopped_; }
    bool bom() const { return bom_; }

private:
    bool EndLine(bool ended) {
        ++line_;
        const long number = line_;
        // Taking the line out and resetting before the early returns lets the next line start
        // empty whatever becomes of this one.
        std::string raw = std::move(current_);
        current_.clear();
        const int64_t length = lineLength_;
        lineLength_ = 0;
        any_ = false;
        // The hook runs before the stop test, so a stop it asks for at line n takes effect at line
        // n.
        if (gLineHook) gLineHook(number);
        if (platform::StopRequested()) {
            stopped_ = true;
            return false;
        }
        std::string_view bytes(raw);
        if (number == 1 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.remove_prefix(3);
            bom_ = utf8_ = true;
        }
        // A record whose quotes a line end splits: every line of it is refused, as one.
        if (reader_.quotesInRecords) {
            const bool odd = std::count(bytes.begin(), bytes.end(), '"') % 2 == 1;
            if (quoteOpenedAt_ > 0) {
                if (odd) {
                    damage_.add(quoteOpenedAt_, number, "a line end inside quotes splits its record");
                    quoteOpenedAt_ = 0;
                }
                return true;
            }
            if (odd) {
                quoteOpenedAt_ = number;
                return true;
            }
        }
        if (length > kMostLineBytes) {
            damage_.add(number, number, "it holds " + utilities::GroupedCount(length) + " bytes, more than the " +
                                            utilities::GroupedCount(kMostLineBytes) + " a line may hold");
            return true;
        }
        std::string text;
        if (const std::string why = LineText(bytes, utf8_, reader_, text); !why.empty()) {
            damage_.add(number, number, why);
            return true;
        }
        // The view points into the local string, so it holds only during the call; a callback that
        // keeps the line must copy it.
        return each_(Line{text, number, ended});
    }

    const Reader& reader_;
    Damage& damage_;
    const std::function<bool(const Line&)>& each_;
    std::string current_;
    int64_t lineLength_ = 0;
    long line_ = 0;
    // 0 means that no quotes are open, which works because lines are numbered from 1.
    long quoteOpenedAt_ = 0;
    bool any_ = false, afterCR_ = false, utf8_ = false, bom_ = false, stopped_ = false;
};

Result Finished(LineCutter& cutter, Result result, const std::string& what, bool complete) {
    // After a stop or a callback's false the unfinished line and any open quotes are left
    // unreported. A callback's false still leaves the ending as Read.
    if (complete) cutter.Finish();
    result.lines = cutter.lines();
    result.bom = cutter.bom();
    if (cutter.stopped()) {
        result.ending = Ending::Stopped;
        result.message = what + " was read only up to line " + std::to_string(std::max(cutter.lines() - 1, 0L)) +
                         ": the program was asked to stop";
    }
    return result;
}

Result TooLong(Result result, const Reader& reader, const std::string& what) {
    result.ending = Ending::TooLong;
    result.message = utilities::FileTooLongText(what, result.length, reader.mostBytes);
    return result;
}

}  // namespace

std::string LinesText(long first, long last) {
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

void Damage::add(long first, long last, const std::string& why) {
    // The count goes on after the names stop: after 7 refusals first_ holds 5, and Named passes on
    // 2 as the number left unnamed.
    ++count_;
    const std::string named = LinesText(first, last) + " (" + why + ")";
    if (first_.size() < kNamedDamage) first_.push_back(named);
    if (onAdd) onAdd(first, last, why);
}

std::string Damage::Named(std::size_t room) const {
    return utilities::NamesWithin("", first_, "", room, "; ", count_ - first_.size());
}

std::string LineText(std::string_view raw, bool& utf8, const Reader& reader, std::string& text) {
    text.clear();
    if (reader.takesNames)
        if (std::string why = ControlByteWhy(raw, reader.etxIsText ? std::string_view("\t") : std::string_view("\t\x03"));
            !why.empty())
            return why;
    bool nonAscii = false, valid = true, malformed = false;
    for (std::size_t i = 0; i < raw.size();) {
        if (static_cast<unsigned char>(raw[i]) < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        bool bad = false;
        const std::size_t n = Utf8CharLength(raw, i, bad);
        malformed = malformed || bad;
        if (n == 0) {
            valid = false;
            ++i;
        } else {
            i += n;
        }
    }
    // ASCII reads the same in both encodings, so such a line needs no conversion and tells nothing
    // about the file; utf8 stays as it was.
    if (!nonAscii) {
        text.assign(raw);
        return {};
    }
    if (valid) {
        // This binds later lines only: a line already taken as MacRoman stays handed on, but from
        // here a line with bytes that are not UTF-8 is refused.
        utf8 = true;
        text = Utf8ToMacRoman(raw);
        return {};
    }
    if (utf8 || malformed) return "it holds bytes that are no UTF-8 text";
    text.assign(raw);  // MacRoman
    return {};
}

Result ReadBytes(std::string_view bytes, const Reader& reader, const std::string& what, Damage& damage,
                 const std::function<bool(const Line&)>& each) {
    Result result;
    result.length = int64_t(bytes.size());
    if (result.length > reader.mostBytes) return TooLong(result, reader, what);
    LineCutter cutter(reader, damage, each);
    bool complete = true;
    for (std::size_t at = 0; at < bytes.size() && complete; at += kPieceBytes)
        complete = cutter.Feed(bytes.substr(at, kPieceBytes));
    return Finished(cutter, result, what, complete);
}

Result ReadFile(LongInt folder, const Str255& name, const Reader& reader, const std::string& what, Damage& damage,
                const std::function<bool(const Line&)>& each) {
    Result result;
    SmallInt ref = 0;
    if (const OSErr err = HOpenDF(kVolumeRefNum, folder, name, fsRdPerm, &ref); err != noErr) {
        result.ending = Ending::Unreadable;
        result.err = err;
        result.message = what + " cannot be read (error #" + std::to_string(err) + ")";
        return result;
    }
    LongInt length = 0;
    OSErr err = GetEOF(ref, &length);
    result.length = length;
    if (err == noErr && result.length > reader.mostBytes) {
        FSClose(ref);
        return TooLong(result, reader, what);
    }
    LineCutter cutter(reader, damage, each);
    std::string piece(kPieceBytes, '\0');
    bool complete = true;
    int64_t read = 0;
    while (err == noErr && complete && read < result.length) {
        LongInt count = LongInt(std::min<int64_t>(int64_t(kPieceBytes), result.length - read));
        err = FSRead(ref, &count, piece.data());
        // A short read at the end of the file still brought bytes, so they are used. If the file
        // has shrunk below length, the next read brings none, eofErr stands and the ending is
        // Unreadable.
        if (err == eofErr && count > 0) err = noErr;
        if (err != noErr) break;
        gCounters.bytesRead += uint64_t(count);
        read += count;
        complete = cutter.Feed(std::string_view(piece.data(), std::size_t(count)));
    }
    FSClose(ref);
    // A failure partway skips Finished: lines already handed on stay so, and the line in progress
    // is dropped. A caller that wants all or nothing must wait for the ending before it keeps
    // anything.
    if (err != noErr) {
        result.ending = Ending::Unreadable;
        result.err = err;
        result.message = what + " cannot be read (error #" + std::to_string(err) + ")";
        return result;
    }
    return Finished(cutter, result, what, complete);
}

Counters ReadCounters() { return gCounters; }
void ClearCounters() { gCounters = Counters{}; }
void SetLineHookForTesting(std::function<void(long)> hook) { gLineHook = std::move(hook); }

}  // namespace outsidetext
