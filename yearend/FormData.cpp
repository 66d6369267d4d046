// Year-end forms: the field-to-record mappings, the queue files and the
// routines that put the form on screen into a queue.
#include "yearend/FormData.h"

#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "yearend/W2ReportUtils.h"

TEHandle W2REPORTUTILS_THETEXTS[51] = {};
ControlHandle W2REPORTUTILS_THECHKBXS[9] = {};
SmallInt W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
MenuHandle W2REPORTUTILS_TEMPMENU = nullptr;
SmallInt W2REPORTS_MAINQUEUEPOSITION = -1;
SmallInt V11W2REPORTS_MAINQUEUEPOSITION = -1;
Str255 V11W2REPORTS_TEN99QUEUENAME;

namespace {

void ResetFormDataGlobals() {
    std::fill(std::begin(W2REPORTUTILS_THETEXTS), std::end(W2REPORTUTILS_THETEXTS), nullptr);
    std::fill(std::begin(W2REPORTUTILS_THECHKBXS), std::end(W2REPORTUTILS_THECHKBXS), nullptr);
    W2REPORTUTILS_MAXIMUMFIELDS = yearend::kW2FieldCount;
    W2REPORTUTILS_TEMPMENU = nullptr;
    W2REPORTS_MAINQUEUEPOSITION = -1;
    V11W2REPORTS_MAINQUEUEPOSITION = -1;
    V11W2REPORTS_TEN99QUEUENAME = Str255();
}
const GlobalReset kResetFormData(&ResetFormDataGlobals);

constexpr SmallInt kCompanyDataSlot = 1;

// A stored flag byte (any byte but 0 is set), read as a byte: a file may hold
// values a bool cannot.
bool FlagSet(const Boolean& flag) {
    uint8_t byte = 0;
    std::memcpy(&byte, &flag, 1);
    return byte != 0;
}

LongInt CompanyDataFolder() { return GLOBALVARIABLES_ALTVREFS[kCompanyDataSlot]; }

// Writes `count` records of `size` bytes each (host order) at `position` of
// the queue `name` (-1 appends), in one opening of the file. The platform rewrites the file beside the old one and
// swaps it in at the close, so any failure leaves the queue as it was; a
// queue file this call created is removed again when the write fails.
// With whole set the records become the entire queue (written from its start
// and the file cut after them).
bool WriteQueueRecords(const Str255& name, const void* records, LongInt size, LongInt count, const char* typeName,
                       SmallInt position, bool whole = false) {
    const LongInt folder = CompanyDataFolder();
    if (folder == 0 || position < -1) return false;
    bool created = false;
    FInfo info{};
    OSErr err = HGetFInfo(kVolumeRefNum, folder, name, &info);
    if (err == fnfErr) {
        err = HCreate(kVolumeRefNum, folder, name, yearend::kQueueCreator, yearend::kQueueFileType);
        created = err == noErr;
    }
    if (err != noErr) {
        LogFailure("A year-end queue could not be created", err);
        return false;
    }
    SmallInt ref = 0;
    err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref);
    if (err == noErr) {
        LongInt eof = 0;
        err = GetEOF(ref, &eof);
        // A queue whose length is no whole number of records is left alone:
        // a record written into it would be out of step with the others.
        if (err == noErr && eof % size != 0) err = ioErr;
        const LongInt held = eof / size;
        if (err == noErr && position > held) err = eofErr;
        if (err == noErr) err = SetFPos(ref, fsFromStart, (position == -1 ? held : LongInt(position)) * size);
        for (LongInt k = 0; err == noErr && k < count; ++k) {
            LongInt written = size;
            const char* record = static_cast<const char*>(records) + std::size_t(k) * std::size_t(size);
            err = PAYROLLVARIABLES_ADJWRITE(ref, &written, record, Str255(typeName));
            if (err == noErr && written != size) err = ioErr;
        }
        if (err == noErr && whole) err = SetEOF(ref, count * size);
        if (err == noErr) err = FlushFork(ref);
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err != noErr) {
        LogFailure("A form could not be written to its queue", err);
        if (created) HDelete(kVolumeRefNum, folder, name);
    }
    return err == noErr;
}

bool WriteQueueRecord(const Str255& name, const void* record, LongInt size, const char* typeName,
                      SmallInt position) {
    return WriteQueueRecords(name, record, size, 1, typeName, position);
}

// Every whole record of the queue `name`.
template <class Rec>
bool ReadQueue(const Str255& name, const char* typeName, std::vector<Rec>& out, bool keepPartial = false) {
    out.clear();
    const LongInt folder = CompanyDataFolder();
    if (folder == 0) return false;
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, folder, name, fsRdPerm, &ref) != noErr) return false;
    LongInt eof = 0;
    OSErr err = GetEOF(ref, &eof);
    const LongInt count = err == noErr ? eof / LongInt(sizeof(Rec)) : 0;
    for (LongInt i = 0; err == noErr && i < count; ++i) {
        Rec rec{};
        LongInt bytes = LongInt(sizeof rec);
        err = PAYROLLVARIABLES_ADJREAD(ref, &bytes, &rec, Str255(typeName));
        if (err == noErr && bytes != LongInt(sizeof rec)) err = eofErr;
        if (err == noErr) out.push_back(rec);
    }
    FSClose(ref);
    if (keepPartial) return true;
    if (err != noErr) out.clear();
    return err == noErr;
}

// Adds record to the queue `name` as its person's form of its year: in place
// of the first form queued for the same person and year (same(queued) true),
// any later ones of them taken out; appended when there is none. A queue
// that cannot be read is appended to, as before.
template <class Rec, class Same>
bool AddOnePerPerson(const Str255& name, const char* typeName, LongInt size, const Rec& record, Same same) {
    std::vector<Rec> queued;
    ReadQueue(name, typeName, queued);
    std::vector<Rec> kept;
    bool placed = false;
    for (const Rec& q : queued) {
        if (q.year != record.year || !same(q)) {
            kept.push_back(q);
        } else if (!placed) {
            kept.push_back(record);
            placed = true;
        }
    }
    if (!placed) return WriteQueueRecords(name, &record, size, 1, typeName, -1);
    return WriteQueueRecords(name, kept.data(), size, LongInt(kept.size()), typeName, 0, true);
}

// Record `record` (from 1) of the current 1099 queue.
bool Read1099Record(SmallInt record, yearend::New1099QueueRec& rec) {
    const LongInt folder = CompanyDataFolder();
    if (folder == 0 || record < 1) return false;
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, folder, V11W2REPORTS_TEN99QUEUENAME, fsRdPerm, &ref) != noErr) return false;
    OSErr err = SetFPos(ref, fsFromStart, yearend::kNew1099QueueRecBytes * (LongInt(record) - 1));
    if (err == noErr) {
        LongInt bytes = yearend::kNew1099QueueRecBytes;
        err = PAYROLLVARIABLES_ADJREAD(ref, &bytes, &rec, Str255("New1099QueueRec"));
        if (err == noErr && bytes != yearend::kNew1099QueueRecBytes) err = eofErr;
    }
    FSClose(ref);
    return err == noErr;
}

void QueueWriteFailed(const Str255& queueName) {
    Str255 text("This form was not added to the queue ");
    text += utilities::Quoted(queueName);
    text += ": the queue file could not be written. The queue is as it was.";
    utilities::StopMessage(text);
}

}  // namespace

namespace yearend {

int FieldCountOf1099(int kind) { return kind == k1099Div ? 20 : kind == k1099Int ? 15 : 25; }

const char* QueueNameOf1099(int kind) {
    return kind == k1099Div ? kDivQueueName : kind == k1099Int ? kIntQueueName : kMiscQueueName;
}

W2QData W2QDataFromForm(const FormTexts& form) {
    W2QData record{};
    const int last = std::min(form.fieldCount, kW2FieldCount);
    for (int n = 1; n <= last; ++n) {
        const int k = yearend::W2LongStringOf(n);
        if (k >= 0)
            record.longs[k] = Str255(form.text[std::size_t(n)]);
        else
            record.slots[n - 1] = PStr<51>(form.text[std::size_t(n)]);
    }
    for (int n = 1; n <= 8; ++n) record.flags[n - 1] = form.check[std::size_t(n)];
    record.year = form.year;
    return record;
}

std::string W2QField(const W2QData& record, int field) {
    if (field < 1 || field > 50) return {};
    const int k = yearend::W2LongStringOf(field);
    return k >= 0 ? record.longs[k].utf8() : record.slots[field - 1].utf8();
}

FormTexts FormFromW2QData(const W2QData& record) {
    FormTexts form;
    form.fieldCount = kW2FieldCount;
    for (int n = 1; n <= kW2FieldCount; ++n) form.text[std::size_t(n)] = W2QField(record, n);
    for (int n = 1; n <= 8; ++n) form.check[std::size_t(n)] = FlagSet(record.flags[n - 1]);
    form.year = record.year;
    return form;
}

New1099QueueRec Rec1099FromForm(const FormTexts& form) {
    New1099QueueRec record{};
    record.year = form.year;
    const int last = std::min(form.fieldCount, k1099MaxFields);
    for (int n = 1; n <= last; ++n) record.strings[n - 1] = Str255(form.text[std::size_t(n)]);
    for (int n = 1; n <= 8; ++n) record.flags[n - 1] = form.check[std::size_t(n)];
    return record;
}

std::string Rec1099Field(const New1099QueueRec& record, int field) {
    return field >= 1 && field <= k1099MaxFields ? record.strings[field - 1].utf8() : std::string();
}

bool WriteW2QueueRecord(const W2QData& record, SmallInt position) {
    return WriteQueueRecord(Str255(kW2QueueName), &record, kW2QDataBytes, "W2QData", position);
}

bool Write1099QueueRecord(const std::string& queueName, const New1099QueueRec& record, SmallInt position) {
    return WriteQueueRecord(Str255(queueName), &record, kNew1099QueueRecBytes, "New1099QueueRec", position);
}

bool Append1099QueueRecords(const std::string& queueName, const std::vector<New1099QueueRec>& records) {
    return WriteQueueRecords(Str255(queueName), records.data(), kNew1099QueueRecBytes, LongInt(records.size()),
                             "New1099QueueRec", -1);
}

bool ReadBoxCents(std::string_view text, int64_t& cents) {
    return utilities::ReadFieldNumber(Str255::fromBytes(text), 2, cents, 0, kLargestBoxCents);
}

int64_t BoxCents(std::string_view text) {
    int64_t cents = 0;
    return utilities::ReadFixedPoint(Str255::fromBytes(text), 2, cents, -kLargestBoxCents, kLargestBoxCents) ? cents : 0;
}

std::optional<int64_t> ExactCents(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    std::string_view s = text.substr(a, b - a);
    if (s.empty()) return 0;
    bool negative = false;
    if (s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (!s.empty() && s.front() == '$') s.remove_prefix(1);
    if (!negative && !s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (fraction.size() > 2) return std::nullopt;
    for (char ch : fraction)
        if (ch < '0' || ch > '9') return std::nullopt;
    // The whole part: digits, or groups of three after a first of one to three when commas are used.
    int64_t cents = 0;
    int digits = 0, group = 0, groups = 0;
    for (const char ch : whole) {
        if (ch == ',') {
            if (group == 0 || group > 3 || (groups > 0 && group != 3)) return std::nullopt;
            ++groups;
            group = 0;
            continue;
        }
        if (ch < '0' || ch > '9' || ++digits > 15) return std::nullopt;
        ++group;
        cents = cents * 10 + (ch - '0');
    }
    if (groups > 0 && group != 3) return std::nullopt;
    cents *= 100;
    if (!fraction.empty()) cents += (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    return negative ? -cents : cents;
}

bool ReadW2Queue(std::vector<W2QData>& out) { return ReadQueue(Str255(kW2QueueName), "W2QData", out); }

bool ReadW2QueueFile(const Str255& name, std::vector<W2QData>& out) {
    return ReadQueue(name, "W2QData", out, true);
}

int W2LongStringOf(int field) {
    switch (field) {
    case kW2Employer: return 0;
    case kW2EmployeeAddress: return 1;
    case kW2Box14: return 2;
    case kW2Box12aAmount: return 3;
    default: return -1;
    }
}

bool Read1099Queue(const std::string& queueName, std::vector<New1099QueueRec>& out) {
    return ReadQueue(Str255(queueName), "New1099QueueRec", out);
}

bool QueueExists(const std::string& queueName) {
    FInfo info{};
    const LongInt folder = CompanyDataFolder();
    return folder != 0 && HGetFInfo(kVolumeRefNum, folder, Str255(queueName), &info) == noErr;
}

FormTexts FormFromScreen(SmallInt year) {
    FormTexts form;
    form.fieldCount = std::clamp<int>(W2REPORTUTILS_MAXIMUMFIELDS, 0, 50);
    form.year = year;
    for (int n = 1; n <= form.fieldCount; ++n) {
        Str255 text;
        W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], text, true);
        form.text[std::size_t(n)] = text.utf8();
    }
    for (int n = 1; n <= 8; ++n) {
        ControlHandle box = W2REPORTUTILS_THECHKBXS[n];
        form.check[std::size_t(n)] = box != nullptr && GetControlValue(box) == 1;
    }
    return form;
}

void FormToScreen(const FormTexts& form) {
    const int last = std::clamp<int>(W2REPORTUTILS_MAXIMUMFIELDS, 0, 50);
    for (int n = 1; n <= last; ++n) {
        Str255 text(form.text[std::size_t(n)]);
        W2REPORTS_W2STRINGFIELD(W2REPORTUTILS_THETEXTS[n], text, false);
    }
    for (int n = 1; n <= 8; ++n)
        if (ControlHandle box = W2REPORTUTILS_THECHKBXS[n]) SetControlValue(box, form.check[std::size_t(n)] ? 1 : 0);
}

}  // namespace yearend

void W2REPORTS_W2STRINGFIELD(TEHandle field, Str255& text, Boolean get) {
    if (get) {
        text = field ? Str255::fromBytes(platform::TEText(field)) : Str255();
        return;
    }
    if (!field) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if ((**field).inPort) SetPort((**field).inPort);
    TESetText(text.bytes().data(), long(text.size()), field);
    const Rect view = (**field).viewRect;
    EraseRect(&view);
    TEUpdate(&view, field);
    SetPort(saved);
}

void V11W2REPORTS_W2STRINGFIELD(TEHandle field, Str255& text, Boolean get) { W2REPORTS_W2STRINGFIELD(field, text, get); }

Boolean W2REPORTS_ADDTOW2QUEUE(Boolean /*formFlag*/) {
    const yearend::W2QData record = yearend::W2QDataFromForm(yearend::FormFromScreen(W2REPORTUTILS_THEW2DATA.year));
    // An employee has one W-2 of a year in the queue: a form added again for
    // the same person (social security number and name) takes the place of
    // the one queued, and any further copies a queue holds already are taken
    // out, so that the queue, its printout, the W-3 and the filing file count
    // him once.
    const SmallInt position = W2REPORTS_MAINQUEUEPOSITION;
    auto same = [&](const yearend::W2QData& q) {
        for (int field : {yearend::kW2SSN, yearend::kW2LastName, yearend::kW2FirstName})
            if (yearend::W2QField(q, field) != yearend::W2QField(record, field)) return false;
        return true;
    };
    const bool written = position == -1 ? AddOnePerPerson(Str255(yearend::kW2QueueName), "W2QData",
                                                          yearend::kW2QDataBytes, record, same)
                                        : yearend::WriteW2QueueRecord(record, position);
    if (!written) {
        QueueWriteFailed(Str255(yearend::kW2QueueName));
        return false;
    }
    // The queue exists now: the form window's "View/Print Queue…" opens it.
    if (W2REPORTS_MAINQUEUEPOSITION == -1 && W2REPORTUTILS_TEMPMENU)
        EnableMenuItem(W2REPORTUTILS_TEMPMENU, kViewQueueMenuItem);
    return true;
}

Boolean V11W2REPORTS_ADDTOW2QUEUE(Boolean /*formFlag*/) { return V11W2REPORTS_PUTDATAINFILE(); }

Boolean V11W2REPORTS_PUTDATAINFILE() {
    const yearend::New1099QueueRec record = yearend::Rec1099FromForm(yearend::FormFromScreen(W2REPORTUTILS_THEW2DATA.year));
    // As the W-2: one form of a kind and year per recipient (identification
    // number, name and account number) in its queue; adding it again replaces it.
    auto same = [&](const yearend::New1099QueueRec& q) {
        for (int field : {yearend::k1099RecipientID, yearend::k1099RecipientName, yearend::k1099Account})
            if (yearend::Rec1099Field(q, field) != yearend::Rec1099Field(record, field)) return false;
        return true;
    };
    const std::string queue = V11W2REPORTS_TEN99QUEUENAME.utf8();
    const bool written = V11W2REPORTS_MAINQUEUEPOSITION == -1
                             ? AddOnePerPerson(Str255(queue), "New1099QueueRec", yearend::kNew1099QueueRecBytes,
                                               record, same)
                             : yearend::Write1099QueueRecord(queue, record, V11W2REPORTS_MAINQUEUEPOSITION);
    if (!written) {
        QueueWriteFailed(V11W2REPORTS_TEN99QUEUENAME);
        return false;
    }
    return true;
}

Str255 V11W2REPORTS_RETURNDATAFROMFILE(SmallInt field, SmallInt record) {
    yearend::New1099QueueRec rec{};
    if (field < 1 || field > yearend::k1099MaxFields || !Read1099Record(record, rec)) return Str255();
    return Str255(rec.strings[field - 1]);
}

Str255 V11W2REPORTS_RETURNCHECKFROMFILE(SmallInt flag, SmallInt record) {
    yearend::New1099QueueRec rec{};
    if (flag < 1 || flag > 20 || !Read1099Record(record, rec)) return Str255();
    return FlagSet(rec.flags[flag - 1]) ? Str255("X") : Str255();
}
