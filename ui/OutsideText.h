// The one reader of line-based files that come from outside the program
// (employee files, exchange files, hours files and the like). Whatever the
// file, the reader
//  - refuses a file longer than the reader's bound unread, naming the bound;
//  - reads in pieces of a bounded size, so that no file is held whole;
//  - cuts lines at CR, LF and CR LF (a last line without its line end is
//    handed on marked as cut short);
//  - takes a line of UTF-8 text as UTF-8 (converted to MacRoman) and any
//    other as MacRoman, but refuses a line holding bytes that are no UTF-8
//    text where the file is UTF-8 (a byte-order mark, an earlier UTF-8 line)
//    or that only a malformed UTF-8 text holds (an overlong form, a
//    surrogate, the bytes F5 to FF);
//  - refuses a record split by a line end inside quotes whole (every line
//    of it), where the reader's lines may hold quotes;
//  - refuses NUL and other control bytes in a line, for readers that take
//    names from their lines;
//  - counts the lines refused and names the first few of them;
//  - looks for a stop (^C, SIGTERM) between two lines and ends there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacText.h"
#include "platform/MacTypes.h"

namespace outsidetext {

// What a reader of outside files is: its name (the census of the readers
// knows it by that), its bound, and which checks its lines get.
struct Reader {
    const char* name;         // "employee import", "hours file", ...
    int64_t mostBytes;        // a longer file is refused unread
    bool quotesInRecords;     // a line end inside quotes splits a record
    bool takesNames;          // NUL and control bytes (TAB aside) are refused
    bool etxIsText = true;    // false: ETX ends a field and is no damage
};

// The readers of outside files, each with its bound and checks.
extern const Reader kEmployeeImport;    // the tab-separated employee import and the accounting program's export
extern const Reader kEmployeeExchange;  // the exchange file another program leaves in the defaults folder
extern const Reader kHoursFile;         // the hours files and time reports of Process Payroll's import
extern const Reader kChartFile;         // the charts of accounts (IIF, QIF and the others) that the links read

// Every reader of outside files that reads through this layer.
const std::vector<const Reader*>& Readers();

// A reader of files handed in that reads them by its own routine, records of
// a fixed form rather than lines of this layer (a time-clock export, a punch
// file, a check form, ...): its bound, where its routine is, and the test
// that hands it a file past the bound.
struct RecordReader {
    const char* name;
    int64_t mostBytes;  // a longer file is refused (named) before any of it is taken
    const char* source; // the source file of its reading routine
    const char* test;   // "Suite.Name" of the test of its bound
};
// Every reader of files handed in that does not read through this layer.
const std::vector<RecordReader>& RecordReaders();

inline constexpr int64_t kMostLineBytes = 64 * 1024;  // a longer line is refused, never held
inline constexpr std::size_t kPieceBytes = 64 * 1024;  // what one read takes from the file
inline constexpr std::size_t kNamedDamage = 5;          // the lines refused that a message names

// "line 4", "lines 4 to 6".
std::string LinesText(long first, long last);

// One line handed on: MacRoman text without its line end.
struct Line {
    std::string_view text;
    long number = 0;     // from 1
    bool ended = true;   // false: the end of the file cut it off before its line end
};

// The lines refused: each counted, the first kNamedDamage named.
class Damage {
public:
    void add(long first, long last, const std::string& why);
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // "line 4 (why); line 9 (why) and 3 more", within room characters.
    std::string Named(std::size_t room = 200) const;
    const std::vector<std::string>& first() const { return first_; }
    // Told of each refusal as it is found: its lines and why.
    std::function<void(long first, long last, const std::string& why)> onAdd;

private:
    std::size_t count_ = 0;
    std::vector<std::string> first_;
};

enum class Ending { Read, Unreadable, TooLong, Stopped };

struct Result {
    Ending ending = Ending::Read;
    OSErr err = noErr;
    int64_t length = 0;   // the file's length
    long lines = 0;       // the lines looked at (handed on or refused)
    bool bom = false;     // the file began with a UTF-8 byte-order mark
    // Why nothing (TooLong, Unreadable) or not all (Stopped) was read, naming
    // the file as what (e.g. "The employee file \"a.txt\""); empty for Read.
    std::string message;
};

// Reads the file name of folder line by line: each line that passes the
// reader's checks is handed to each (which answers false to end the
// reading), each refused line is counted in damage. what names the file in
// the messages.
Result ReadFile(LongInt folder, const Str255& name, const Reader& reader, const std::string& what, Damage& damage,
                const std::function<bool(const Line&)>& each);
// The same for bytes already in memory (their length is checked too).
Result ReadBytes(std::string_view bytes, const Reader& reader, const std::string& what, Damage& damage,
                 const std::function<bool(const Line&)>& each);

// Why bytes that are to be a name are no text (the platform's routine, which
// every reader of names uses).
using ::ControlByteWhy;

// Why one line's bytes cannot be taken as text (empty when they can), and
// the line as MacRoman; utf8 tells (and learns) whether the file is UTF-8.
std::string LineText(std::string_view raw, bool& utf8, const Reader& reader, std::string& text);

// What the layer has read and held since the counters were last cleared:
// the most bytes held at once (a piece and the line being put together).
struct Counters {
    uint64_t bytesRead = 0;
    uint64_t mostHeld = 0;
};
Counters ReadCounters();
void ClearCounters();

// Tests: called before each line is looked at (its number), so that a test
// can ask for a stop at the n-th line.
void SetLineHookForTesting(std::function<void(long)> hook);

}  // namespace outsidetext
