/*
 * Keeps survey forms and the evaluations made from them. A form is a flat file of fixed-size rows;
 * deleted rows stay in place with a flag, so a row position and a question number are different
 * counts. StartAnswers makes one answer per undeleted question, APPRAISER_SCOREEMPLOYEE turns the
 * answers into three totals, and the save dialog hands both to AppendEvaluation. That puts the
 * rows in the data fork of the employee's file and a history record with their byte range in its
 * resource fork. Answers match questions by order alone, so the current form must not change
 * between start and save.
 */
#include "hr/AppraisalUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "hr/Appraiser.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

PStr<32> APPRAISALUTILS_APPRAISALFILE;
std::vector<EvalQInMemRec> APPRAISALUTILS_FIRSTQUESTION;
MenuRef APPRAISALUTILS_MENUOFFORMS = nullptr;
LongInt APPRAISALUTILS_EVALTOTAL = 0;
LongInt APPRAISALUTILS_EVALOUTOF = 0;
LongInt APPRAISALUTILS_EVALSKIPPED = 0;
SmallInt APPRAISALUTILS_MAXQUESTIONS = 0;

namespace {

// The menu of forms went with the platform's menus: it is only forgotten.
void Reset() {
    APPRAISALUTILS_APPRAISALFILE = PStr<32>();
    APPRAISALUTILS_FIRSTQUESTION.clear();
    APPRAISALUTILS_MENUOFFORMS = nullptr;
    APPRAISALUTILS_EVALTOTAL = APPRAISALUTILS_EVALOUTOF = APPRAISALUTILS_EVALSKIPPED = 0;
    APPRAISALUTILS_MAXQUESTIONS = 0;
}
const GlobalReset kResetAppraisalUtils(&Reset);

// One fixed name serves all employees: ClearEvaluations deletes any file that bears it, builds a
// new one and renames that over the ".EVAL" file.
constexpr const char* kEvalTempName = "Evaltemp48984";
constexpr const char* kNewFormPrompt = "Please provide a name to save the survey form as before continuing.";
// Item numbers of dialog 615; they have to agree with the order of items in its resource.
enum : DialogItemIndex { kNewFormOK = 1, kNewFormCancel = 2, kNewFormMessage = 3, kNewFormLabel = 4, kNewFormName = 5 };
enum : DialogItemIndex { kClearCancel = 1, kClearOK = 2, kClearAll = 4, kClearKeepLatest = 5, kClearDated = 6,
                         kClearDate = 7 };

// Stored numbers are big-endian whatever the host is, so they are put together byte by byte: 00 00
// 01 90 gives 400. The bytes are widened to unsigned first, so that a top byte of 80 or more is
// not shifted into the sign of an int.
LongInt Big32(const uint8_t* p) {
    return LongInt(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
// The reverse of Big32, for changing a number inside a block of stored bytes that is then written
// out as it is.
void PutBig32(uint8_t* p, LongInt v) {
    const auto u = uint32_t(v);
    p[0] = uint8_t(u >> 24);
    p[1] = uint8_t(u >> 16);
    p[2] = uint8_t(u >> 8);
    p[3] = uint8_t(u);
}

LongInt FormsFolder() { return GLOBALVARIABLES_ALTVREFS[0]; }
LongInt EmployeesFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }
Str255 EvalName(const Str255& employee) { return Str255(employee) + kEvaluationSuffix; }

// Points come from a file: sums stop at the ends of a LongInt.
void AddPoints(LongInt& total, LongInt points) {
    // The sum is made in a wider type and then clamped, so 2147483647 plus 5 stays 2147483647
    // instead of wrapping to a negative score.
    const long long sum = static_cast<long long>(total) + points;
    total = LongInt(std::clamp<long long>(sum, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
}

// Tests the top bit only; other flag bits do not matter here. Code that counts questions must skip
// these rows, while code that works with row positions must count them.
bool Deleted(const QuestionRec& q) { return (q.flags & kQuestionDeleted) != 0; }

// The position is a row index, not a byte offset: row 2 starts at byte 1760. The row is handed
// over in host form under its type name, unlike the raw writes of CopyLatest.
OSErr WriteQuestion(SmallInt ref, LongInt position, const QuestionRec& q) {
    OSErr err = SetFPos(ref, fsFromStart, position * kQuestionSize);
    if (err != noErr) return err;
    LongInt count = kQuestionSize;
    return PAYROLLVARIABLES_ADJWRITE(ref, &count, &q, "QuestionRec");
}

// The whole data fork of an open file.
OSErr ReadAll(SmallInt ref, std::vector<uint8_t>& bytes) {
    LongInt eof = 0;
    OSErr err = GetEOF(ref, &eof);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    // The buffer is sized even after an error, so the caller has to test the result and not
    // whether bytes came back.
    bytes.assign(std::size_t(eof > 0 ? eof : 0), 0);
    LongInt count = LongInt(bytes.size());
    if (err == noErr && count > 0) err = FSRead(ref, &count, bytes.data());
    return err;
}

OSErr WriteAll(SmallInt ref, const void* bytes, LongInt size) {
    LongInt count = size;
    OSErr err = size > 0 ? FSWrite(ref, &count, bytes) : OSErr(noErr);
    // A write that reports success but took fewer bytes counts as an I/O error, so a cut-off copy
    // is not mistaken for a complete one.
    if (err == noErr && count != size) err = ioErr;
    return err;
}

// A fresh copy of the stored bytes of a resource of the current file.
bool RawCopy(ResType type, ResID id, std::vector<uint8_t>& bytes) {
    // Get1Resource looks in the current resource file alone, so the caller must select the right
    // one with UseResFile first.
    Handle h = Get1Resource(type, id);
    if (!h) return false;
    // The bytes are copied out before the release, because the handle is no longer usable after
    // it.
    bytes.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + GetHandleSize(h));
    ReleaseResource(h);
    return true;
}

// Adds stored bytes as a resource of the current file and writes it.
OSErr AddRaw(ResType type, ResID id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!h) return memFullErr;
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, type, id, Str255());
    OSErr err = ResError();
    // Until AddResource succeeds the handle still belongs to this function and has to be disposed
    // of here. Afterwards it belongs to the resource file and must not be disposed of.
    if (err != noErr) {
        DisposeHandle(h);
        return err;
    }
    WriteResource(h);
    return ResError();
}

// Copies the latest evaluation of the open ".EVAL" file (data ref, resources
// current) into the temporary file (data tempRef, resources tempRes).
OSErr CopyLatest(SmallInt ref, SmallInt evalRes, SmallInt tempRef, SmallInt tempRes) {
    UseResFile(evalRes);
    const SmallInt n = Count1Resources(kEvaluationResType);
    // A file without evaluations is no error: the temporary file simply stays empty.
    if (n <= 0) return noErr;
    std::vector<uint8_t> hist;
    // Ids run from 128 without gaps, as AppendEvaluation hands them out, so the count gives the
    // latest: with 3 records it is 130. A record of another size is refused, because the offsets
    // below would not fit it.
    if (!RawCopy(kEvaluationResType, ResID(127 + n), hist) || hist.size() != sizeof(EvalHistRec)) return resNotFound;
    const LongInt start = Big32(&hist[offsetof(EvalHistRec, start)]);
    const LongInt end = Big32(&hist[offsetof(EvalHistRec, end)]);
    std::vector<uint8_t> data;
    OSErr err = ReadAll(ref, data);
    if (err != noErr) return err;
    // The range comes from the file and is checked before it is used as an index: it must lie
    // inside the data fork and hold a whole number of 20-byte rows. This also keeps the loop below
    // from reading past the end.
    if (start < 0 || end < start || std::size_t(end) > data.size() || (end - start) % LongInt(sizeof(EvalQRec)) != 0)
        return eofErr;
    std::vector<std::pair<ResID, std::vector<uint8_t>>> texts;
    for (LongInt at = start; at < end; at += LongInt(sizeof(EvalQRec))) {
        // Only a free-form row keeps a resource id in its answer; in the other types the same
        // field holds response bits.
        if (Big32(&data[std::size_t(at) + offsetof(EvalQRec, type)]) != kQuestionFreeForm) continue;
        const ResID id = ResID(Big32(&data[std::size_t(at) + offsetof(EvalQRec, answer)]));
        std::vector<uint8_t> text;
        // A text that cannot be found is left out, and the rest of the evaluation is still copied.
        if (RawCopy(kEvalAnswerResType, id, text)) texts.emplace_back(id, std::move(text));
    }
    err = WriteAll(tempRef, data.data() + start, end - start);
    if (err != noErr) return err;
    UseResFile(tempRes);
    // The texts keep their ids, because the copied rows refer to them by id.
    for (const auto& [id, text] : texts)
        if ((err = AddRaw(kEvalAnswerResType, id, text)) != noErr) return err;
    // The rows now start at the front of the new data fork, so the range is shifted: 400 to 500
    // becomes 0 to 100. The record itself becomes 128, the first id, so that the next evaluation
    // appended gets 129.
    PutBig32(&hist[offsetof(EvalHistRec, start)], 0);
    PutBig32(&hist[offsetof(EvalHistRec, end)], end - start);
    return AddRaw(kEvaluationResType, 128, hist);
}

}  // namespace

void APPRAISER_BUILDMENUOFFORMS_DOWNLOADEFILES(LongInt dirID) {
    // The sort list is shared, so it is set up before the scan and cleaned up after the menu is
    // filled. Folder entries are read by index from 1 until GetCatInfo reports an error, which is
    // how the end is found.
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1;; ++index) {
        CatInfo info{};
        if (GetCatInfo(0, dirID, index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == kFormFileType) FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    FILESORTUTILS_POPULATEFILEMENU(APPRAISALUTILS_MENUOFFORMS);
    FILESORTUTILS_CLEANUPFILESORT();
}

void APPRAISER_BUILDMENUOFFORMS() {
    // Any earlier menu goes first, so building twice does not leave the old one in the menu list
    // with nothing pointing to it.
    APPRAISER_DISPOSEMENUOFFORMS();
    APPRAISALUTILS_MENUOFFORMS = GetMenu(kFormsMenu);
    if (!APPRAISALUTILS_MENUOFFORMS) return;
    InsertMenu(APPRAISALUTILS_MENUOFFORMS, -1);
    APPRAISER_BUILDMENUOFFORMS_DOWNLOADEFILES(FormsFolder());
}

void APPRAISER_DISPOSEMENUOFFORMS() {
    if (!APPRAISALUTILS_MENUOFFORMS) return;
    // The menu leaves the menu list before its memory is released, or the list would hold a dead
    // handle. Clearing the variable makes a second call harmless and tells
    // APPRAISALUTILS_SAVENEWREVIEW that there is no menu to extend.
    DeleteMenu(kFormsMenu);
    DisposeMenu(APPRAISALUTILS_MENUOFFORMS);
    APPRAISALUTILS_MENUOFFORMS = nullptr;
}

std::string APPRAISALUTILS_NEWFORMNAMEPROBLEM(const Str255& name) {
    FInfo info{};
    const std::string shown(name.bytes());
    // The test for an existing file comes first, so a name that is both taken and too long is
    // reported as taken.
    if (!name.empty() && HGetFInfo(0, FormsFolder(), name, &info) == noErr)
        return "A file with the name \"" + shown + "\" already exists!  Please provide a different name.";
    if (name.empty()) return kNewFormPrompt;
    // The message gives the excess: a name of 28 characters is 3 too long.
    if (name.size() > kFormNameMax)
        return "The name \"" + shown + "\" is " + std::to_string(name.size() - kFormNameMax) +
               " characters too long to be used.  Please shorten it.";
    if (!platform::IsGoodFileName(name)) return "The name \"" + shown + "\" cannot be used for a file.  Please change it.";
    return {};
}

bool APPRAISALUTILS_SAVENEWREVIEW() {
    DialogPtr dialog = GetNewDialog(kNewFormDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kNewFormOK);
    SetWTitle(GetDialogWindow(dialog), Str255("New Survey"));
    utilities::SetDialogItemString(dialog, kNewFormMessage, Str255(kNewFormPrompt));
    utilities::SetDialogItemString(dialog, kNewFormLabel, Str255("Save form as:"));
    utilities::SetDialogItemString(dialog, kNewFormName, Str255());
    // The name takes no more than a survey form's name holds, while it is typed.
    platform::SetDialogItemLimit(dialog, kNewFormName, SmallInt(kFormNameMax));
    SelectDialogItemText(dialog, kNewFormName, 0, 32767);
    bool created = false;
    // A refused name shows its problem both in the dialog and as a stop message, and the loop goes
    // on with the typed name still in the field. Only Cancel or an accepted name ends it.
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kNewFormCancel) break;
        if (item != kNewFormOK) continue;
        const Str255 name = utilities::DialogItemString(dialog, kNewFormName);
        const std::string problem = APPRAISALUTILS_NEWFORMNAMEPROBLEM(name);
        if (!problem.empty()) {
            utilities::SetDialogItemString(dialog, kNewFormMessage, Str255(problem));
            utilities::StopMessage(Str255(problem));
            continue;
        }
        if (APPRAISALUTILS_MENUOFFORMS) {
            // AppendMenu gives some characters, such as a semicolon or a slash, a special meaning.
            // The item is therefore appended with a plain text and then renamed, since
            // SetMenuItemText takes the name literally.
            AppendMenu(APPRAISALUTILS_MENUOFFORMS, Str255("Deruvud"));
            SetMenuItemText(APPRAISALUTILS_MENUOFFORMS, CountMenuItems(APPRAISALUTILS_MENUOFFORMS), name);
        }
        KeepTheErr(HCreate(0, FormsFolder(), name, FourCC("DivA"), kFormFileType));
        created = true;
        break;
    }
    DisposeDialog(dialog);
    return created;
}

OSErr appraisal::OpenForm(SignedByte permission, SmallInt& ref) {
    ref = 0;
    // The name may come from an evaluation file: it never names a path.
    const Str255 name(APPRAISALUTILS_APPRAISALFILE);
    if (!platform::IsGoodFileName(name)) return bdNamErr;
    return HOpenDF(0, FormsFolder(), name, permission, &ref);
}

OSErr appraisal::WriteFormQuestion(LongInt position, const QuestionRec& question) {
    SmallInt ref = 0;
    OSErr err = OpenForm(fsRdWrPerm, ref);
    // A missing form is created only for an append. Writing to a given position of a missing form
    // fails with fnfErr, because there is no row to replace.
    if (err == fnfErr && position < 0) {
        err = HCreate(0, FormsFolder(), Str255(APPRAISALUTILS_APPRAISALFILE), FourCC("DivA"), kFormFileType);
        if (err == noErr) err = OpenForm(fsRdWrPerm, ref);
    }
    if (err == noErr) {
        if (position < 0) {
            LongInt end = 0;
            err = GetEOF(ref, &end);
            // The division rounds down, so an incomplete row at the end is overwritten: with 2000
            // bytes the new row becomes number 2, at byte 1760. That keeps the rows aligned.
            position = end / kQuestionSize;
        }
        if (err == noErr) err = WriteQuestion(ref, position, question);
        // The file is closed even after a failed write, and the close error counts only when
        // nothing failed before it, so the first cause is the one reported.
        const OSErr closeErr = FSClose(ref);
        if (err == noErr) err = closeErr;
    }
    KeepTheErr(err);
    return err;
}

QuestionRec appraisal::NumberedQuestion(const std::vector<QuestionRec>& rows, LongInt n) {
    LongInt count = 0;
    for (const QuestionRec& q : rows)
        if (!Deleted(q) && ++count == n) return q;
    return QuestionRec{};
}

ControlHandle appraisal::ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
}

Rect appraisal::ItemRect(DialogPtr dialog, DialogItemIndex item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &type, &h, &r);
    return r;
}

void appraisal::EnableControl(DialogPtr dialog, DialogItemIndex item, bool on) {
    // HiliteControl takes 255 for a dimmed control and 0 for an active one; an item that is no
    // control is passed over.
    if (ControlHandle c = ItemControl(dialog, item)) HiliteControl(c, on ? 0 : 255);
}

DialogItemIndex appraisal::NextItemDrawnBy(DialogPtr dialog, const utilities::ModalEventOptions& options,
                                           void (*draw)(DialogPtr)) {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 0, nullptr);
    WindowPtr own = GetDialogWindow(dialog);
    // Only an update of this dialog's own window is handled here; other events go to the common
    // modal handler, which supplies the item number.
    if (event.what != updateEvt || EventWindow(event) != own)
        return utilities::HandleModalDialogEvent(dialog, event, options);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(own);
    // BeginUpdate and EndUpdate clear the area waiting to be redrawn. Without them the same update
    // event would keep coming back. The caller's port is put back afterwards, and 0 tells the
    // caller's loop that no item was hit.
    BeginUpdate(own);
    draw(dialog);
    EndUpdate(own);
    SetPort(saved);
    return 0;
}

bool appraisal::SelectedRow(ListHandle list, SmallInt& row) {
    // With true as its first argument LGetSelect searches onward from the given cell, so starting
    // at the top finds the first selected row.
    Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    return true;
}

void appraisal::AddRow(ListHandle list, const Str255& text) {
    const SmallInt row = LAddRow(1, LRowCount(list), list);
    LSetCell(text.bytes().data(), SmallInt(text.size()), Cell{row, 0}, list);
}

LongWord appraisal::OneMonthAhead() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    d.month = SmallInt(d.month + 1);
    // The carry into the next year is done by hand before the date is turned back into seconds:
    // month 12 becomes 13, then 1 with the year one higher. The day and time are passed on
    // unchanged.
    if (d.month > 12) {
        d.month = 1;
        d.year = SmallInt(d.year + 1);
    }
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

std::vector<QuestionRec> appraisal::ParseForm(const void* bytes, std::size_t size) {
    std::vector<QuestionRec> rows;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (std::size_t at = 0; at + kQuestionSize <= size; at += kQuestionSize) {
        QuestionRec q{};
        // The whole row is copied first, which settles the text fields; the numbers are then
        // decoded again from the source bytes, because they are stored big-endian. A file of 2000
        // bytes gives 2 rows and leaves 240 bytes unused.
        std::memcpy(&q, p + at, kQuestionSize);
        for (int i = 0; i < 10; ++i) q.points[i] = Big32(p + at + offsetof(QuestionRec, points) + 4 * std::size_t(i));
        q.flags = Big32(p + at + offsetof(QuestionRec, flags));
        q.id = Big32(p + at + offsetof(QuestionRec, id));
        q.type = Big32(p + at + offsetof(QuestionRec, type));
        rows.push_back(q);
    }
    return rows;
}

// Reads the file on each call and caches nothing, so a row just written by WriteFormQuestion is
// seen by the next lookup.
std::vector<QuestionRec> APPRAISALUTILS_READFORM() {
    SmallInt ref = 0;
    OSErr err = appraisal::OpenForm(fsRdPerm, ref);
    std::vector<uint8_t> bytes;
    if (err == noErr) {
        err = ReadAll(ref, bytes);
        FSClose(ref);
    }
    KeepTheErr(err);
    if (err != noErr) return {};
    return appraisal::ParseForm(bytes.data(), bytes.size());
}

LongInt APPRAISALUTILS_GETQID() {
    static std::minstd_rand draw(20240901u);
    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    for (;;) {
        // The remainder is 0 to 65534, so candidates run from -32767 to 32767 and fit a SmallInt.
        // The generator has a fixed seed and repeats its sequence in each run; uniqueness comes
        // from the check against the rows, deleted ones included.
        const auto candidate = LongInt(SmallInt(LongInt(draw() % 65535u) - 32767));
        bool used = false;
        for (const QuestionRec& q : rows) used = used || q.id == candidate;
        if (!used) return candidate;
    }
}

QuestionRec APPRAISALUTILS_GETQUESTIONFROMQID(LongInt id) {
    for (const QuestionRec& q : APPRAISALUTILS_READFORM())
        if (q.id == id) return q;
    return QuestionRec{};
}

LongInt APPRAISALUTILS_GETQTYPE(SmallInt n) {
    LongInt type = 0;
    SmallInt count = 0;
    for (const QuestionRec& q : APPRAISALUTILS_READFORM()) {
        type = q.type;
        // Deleted rows do not raise the count, so the loop stops at the n-th undeleted row, whose
        // type was stored just before. An empty form gives 0.
        if (!Deleted(q) && ++count >= n) break;
    }
    return type;
}

void APPRAISALUTILS_MOVEITUPMOVEITDOWN(SmallInt position, bool down) {
    const std::vector<QuestionRec> rows = APPRAISALUTILS_READFORM();
    const LongInt other = down ? position + 1 : position - 1;
    // Positions count deleted rows too. A move past either end does nothing: row 0 cannot go up,
    // and the last row cannot go down.
    if (position < 0 || other < 0 || std::size_t(std::max<LongInt>(position, other)) >= rows.size()) return;
    SmallInt ref = 0;
    OSErr err = appraisal::OpenForm(fsRdWrPerm, ref);
    if (err == noErr) {
        // Both rows come from the copy read at the start, so the first write does not spoil the
        // source of the second.
        err = WriteQuestion(ref, position, rows[std::size_t(other)]);
        if (err == noErr) err = WriteQuestion(ref, other, rows[std::size_t(position)]);
        FSClose(ref);
    }
    KeepTheErr(err);
}

// Skips deleted rows in the same way as the scoring does, which keeps answer n lined up with
// question n + 1 of the form.
std::vector<EvalQInMemRec> appraisal::StartAnswers(const std::vector<QuestionRec>& form) {
    std::vector<EvalQInMemRec> answers;
    for (const QuestionRec& q : form) {
        if (Deleted(q)) continue;
        EvalQInMemRec a;
        a.id = q.id;
        switch (q.type) {
        case kQuestionFreeForm: a.text = Str255(q.defaultAnswer); break;
        case kQuestionChoice:
        case kQuestionYesNo:
        case kQuestionTrueFalse: {
            // Bit 1 is set, so the first response starts out chosen. One response counts here, so
            // the possible points are the highest single value, and never below 0 because the
            // maximum starts there. Yes/no and true/false look at the first two values only.
            a.answer = 2;
            const int last = q.type == kQuestionChoice ? 10 : 2;
            for (int i = 0; i < last; ++i) a.possible = std::max(a.possible, q.points[i]);
            break;
        }
        case kQuestionChoices:
            // Several responses may be ticked together, so the possible points are the sum over
            // the responses that have a text. Nothing is ticked at the start.
            for (int i = 0; i < 10; ++i)
                if (!q.responses[i].empty()) AddPoints(a.possible, q.points[i]);
            break;
        default: break;
        }
        answers.push_back(a);
    }
    return answers;
}

std::string appraisal::Percentage(LongInt score, LongInt outOf) {
    if (outOf == 0) return {};
    // Works in hundredths of a percent and cuts off the rest: 2 of 3 gives 6666 and so "66.66",
    // not "66.67".
    const auto hundredths = static_cast<long long>(static_cast<double>(score) / outOf * 10000.0);
    const long long whole = hundredths / 100, part = hundredths % 100;
    // The sign is added by hand when the whole part is 0, since to_string(0) would lose it: -1 of
    // 256 gives -39 and so "-0.39". The fraction is made positive for the same reason, as its
    // remainder carries the sign too.
    std::string text = (hundredths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + ".";
    const long long cents = part < 0 ? -part : part;
    text += char('0' + cents / 10);
    text += char('0' + cents % 10);
    return text;
}

void APPRAISER_SCOREEMPLOYEE() {
    APPRAISALUTILS_EVALTOTAL = APPRAISALUTILS_EVALOUTOF = APPRAISALUTILS_EVALSKIPPED = 0;
    // Holds pointers into the form read below, which is not changed and lives until the function
    // returns.
    std::vector<const QuestionRec*> numbered;
    const std::vector<QuestionRec> form = APPRAISALUTILS_READFORM();
    for (const QuestionRec& q : form)
        if (!Deleted(q)) numbered.push_back(&q);
    for (std::size_t n = 0; n < APPRAISALUTILS_FIRSTQUESTION.size(); ++n) {
        EvalQInMemRec& a = APPRAISALUTILS_FIRSTQUESTION[n];
        a.earned = 0;
        // Bit 0 marks a question as not applicable. Its possible points go to the skipped total
        // and not to the "out of" total, so it does not lower the percentage.
        if (a.answer & 1) {
            AddPoints(APPRAISALUTILS_EVALSKIPPED, a.possible);
            continue;
        }
        if (n < numbered.size()) {
            const QuestionRec& q = *numbered[n];
            // The number of point values that count for the type. Free-form questions have 0, so
            // they earn nothing.
            const int last = q.type == kQuestionChoice || q.type == kQuestionChoices ? 10
                             : q.type == kQuestionYesNo || q.type == kQuestionTrueFalse ? 2
                                                                                        : 0;
            for (int i = 1; i <= last; ++i)
                if (a.answer & (LongInt(1) << i)) AddPoints(a.earned, q.points[i - 1]);
            AddPoints(APPRAISALUTILS_EVALTOTAL, a.earned);
        }
        AddPoints(APPRAISALUTILS_EVALOUTOF, a.possible);
    }
}

// Takes hist by value, so the start and end filled in here do not reach the caller's copy. The
// order is rows and texts first, history record last: after a failed row no record is written, and
// nothing refers to the incomplete rows.
bool appraisal::AppendEvaluation(const Str255& employee, EvalHistRec hist, const std::vector<EvalQInMemRec>& answers,
                                 SmallInt* savedID) {
    const Str255 name = EvalName(employee);
    const LongInt folder = EmployeesFolder();
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, folder, name, fsRdWrPerm, &ref);
    // The first evaluation of an employee creates the file. The data fork is opened first, so the
    // file exists by the time its resource fork is opened or made.
    if (err == fnfErr) {
        err = HCreate(0, folder, name, FourCC("DivA"), kEvalFileType);
        if (err == noErr) err = HOpenDF(0, folder, name, fsRdWrPerm, &ref);
    }
    if (err != noErr) return KeepTheErr(err), false;
    SmallInt res = HOpenResFile(0, folder, name, fsRdWrShPerm);
    if (res == -1) {
        HCreateResFile(0, folder, name);
        res = HOpenResFile(0, folder, name, fsRdWrShPerm);
    }
    if (res == -1) {
        KeepTheErr(ResError());
        FSClose(ref);
        return false;
    }
    const SmallInt previous = CurResFile();
    UseResFile(res);
    LongInt start = 0;
    // New rows go after everything already in the data fork. Five answers added at byte 200 give a
    // start of 200 and an end of 300.
    err = GetEOF(ref, &start);
    if (err == noErr) err = SetFPos(ref, fsFromStart, start);
    for (std::size_t n = 0; err == noErr && n < answers.size(); ++n) {
        const EvalQInMemRec& a = answers[n];
        // The type is looked up in the current form by question number, so the answers must come
        // from that form and be in its order.
        EvalQRec row{a.id, a.answer, a.earned, 0, APPRAISALUTILS_GETQTYPE(SmallInt(n + 1))};
        if (row.type == kQuestionFreeForm) {
            const ResID id = Unique1ID(kEvalAnswerResType);
            // A free-form text is stored as a whole Str255 block in its own resource, and the row
            // keeps the id of that resource in place of response bits.
            std::vector<uint8_t> block(sizeof(Str255));
            std::memcpy(block.data(), &a.text, sizeof(Str255));
            if ((err = AddRaw(kEvalAnswerResType, id, block)) != noErr) break;
            row.answer = id;
            row.earned = 0;
        }
        LongInt count = sizeof row;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, "EvalQRec");
    }
    if (err == noErr) err = GetFPos(ref, &hist.end);
    hist.start = start;
    // Ids follow on from 128, so a file with three evaluations gives the new one 131. CopyLatest
    // relies on this to find the latest.
    const auto id = SmallInt(128 + Count1Resources(kEvaluationResType));
    if (err == noErr)
        err = newprefs::PutResource(kEvaluationResType, id, "", &hist, Size(sizeof hist), "EvalHistHndl");
    // The id is handed back even after an error, so the caller must look at the result before
    // using it.
    if (savedID) *savedID = id;
    // Closing the resource file can still fail while writing, so its error is taken as well before
    // success is reported.
    CloseResFile(res);
    if (err == noErr) err = ResError();
    UseResFile(previous);
    const OSErr closeErr = FSClose(ref);
    if (err == noErr) err = closeErr;
    KeepTheErr(err);
    return err == noErr;
}

// The old file is opened for reading only, and the swap at the end is the one step that replaces
// it. Without keepLatest the new file is left empty and swapped in as it is.
bool appraisal::ClearEvaluations(const Str255& employee, bool keepLatest) {
    const Str255 name = EvalName(employee);
    const Str255 temp(kEvalTempName);
    const LongInt folder = EmployeesFolder();
    // A temporary file left by an interrupted clear is never reused.
    OSErr err = HDelete(0, folder, temp);
    // Having nothing to delete is the normal case. Another delete error stops the work, since the
    // old temporary file may still be there.
    if (err == fnfErr) err = noErr;
    if (err == noErr) err = HCreate(0, folder, temp, FourCC("DivA"), kEvalFileType);
    if (err == noErr) {
        HCreateResFile(0, folder, temp);
        err = ResError();
    }
    if (err == noErr && keepLatest) {
        // A ref of 0 means not opened; the closing code below tests for it, so each failure path
        // closes just what was opened.
        SmallInt ref = 0, tempRef = 0;
        // Remembered before the two opens, because opening a resource file makes it the current
        // one.
        const SmallInt previous = CurResFile();
        const SmallInt evalRes = HOpenResFile(0, folder, name, fsRdPerm);
        const SmallInt tempRes = HOpenResFile(0, folder, temp, fsRdWrPerm);
        err = HOpenDF(0, folder, name, fsRdPerm, &ref);
        if (err == noErr) err = HOpenDF(0, folder, temp, fsRdWrPerm, &tempRef);
        // The fallback code ensures that a fork that did not open is reported as an error even
        // when ResError no longer holds one.
        if (err == noErr && (evalRes == -1 || tempRes == -1)) err = ResError() != noErr ? ResError() : OSErr(resFNotFound);
        if (err == noErr) err = CopyLatest(ref, evalRes, tempRef, tempRes);
        if (tempRes != -1) {
            CloseResFile(tempRes);
            if (err == noErr) err = ResError();
        }
        if (evalRes != -1) CloseResFile(evalRes);
        UseResFile(previous);
        if (tempRef != 0) {
            const OSErr closeErr = FSClose(tempRef);
            if (err == noErr) err = closeErr;
        }
        if (ref != 0) FSClose(ref);
    }
    if (err == noErr) {
        // Reached with all forks closed, so the rename replaces the old file with one that is
        // completely written.
        FSSpec spec{};
        err = FSMakeFSSpec(0, folder, temp, &spec);
        if (err == noErr) err = platform::RenameOver(spec, name);
    }
    // The result is kept before the temporary file is deleted, so that the message shown later
    // tells why the clear failed.
    KeepTheErr(err);
    if (err != noErr) {
        HDelete(0, folder, temp);
        return false;
    }
    return true;
}

namespace {

enum : DialogItemIndex { kSaveOK = 1, kSaveCancel = 2, kSaveComments = 5, kSaveFollowUp = 6, kSaveFollowUpDate = 7,
                         kSaveEvaluator = 9, kSavePrint = 10 };

// ParamText strings are shared by all dialogs. They are set again after a stop message, in case it
// replaced the scores that this dialog shows.
void SetScoreTexts(const Str255& employee) {
    ParamText(employee, Str255(std::to_string(APPRAISALUTILS_EVALTOTAL)), Str255(std::to_string(APPRAISALUTILS_EVALOUTOF)),
              Str255(std::to_string(APPRAISALUTILS_EVALSKIPPED)));
}

}  // namespace

bool APPRAISER_SAVEEVALUATION(const Str255& employee) {
    // Scoring comes first, because the dialog texts and the history record both take their numbers
    // from the totals it sets.
    APPRAISER_SCOREEMPLOYEE();
    SetScoreTexts(employee);
    DialogPtr dialog = GetNewDialog(kSaveEvalDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kSaveOK);
    platform::SetDialogItemLimit(dialog, kSaveEvaluator, 20);  // what the history keeps
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(appraisal::OneMonthAhead(), 0, text, nullptr);
    utilities::SetDialogItemString(dialog, kSaveFollowUpDate, text);
    SelectDialogItemText(dialog, kSaveComments, 0, 32767);
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::OK;
    LongWord followUp = 0;
    DialogItemIndex item = 0;
    for (;;) {
        item = utilities::NextModalDialogItem(dialog, options);
        if (item == kSaveCancel) break;
        if (item == kSaveFollowUp || item == kSavePrint) {
            utilities::SetCheckBox(dialog, item, !utilities::CheckBoxOn(dialog, item));
            continue;
        }
        if (item != kSaveOK) continue;
        // Reset on each press of OK. An earlier press may have stored a date and then failed on
        // the blank name, and the user may have unticked the follow-up since. 0 means no
        // follow-up.
        followUp = 0;
        if (utilities::CheckBoxOn(dialog, kSaveFollowUp)) {
            DateTimeRec d{};
            if (!UTILITIES_MYSTRINGTODATE(utilities::DialogItemString(dialog, kSaveFollowUpDate), d)) {
                utilities::StopMessage(Str255("I can't understand the date you entered.  Please use the MM/DD/YY format."));
                SetScoreTexts(employee);
                continue;
            }
            unsigned long secs = 0;
            DateToSeconds(&d, &secs);
            followUp = LongWord(secs);
        }
        if (utilities::DialogItemString(dialog, kSaveEvaluator).empty()) {
            utilities::StopMessage(Str255("The \"Your name or initials\" field cannot be left blank."));
            SetScoreTexts(employee);
            continue;
        }
        break;
    }
    if (item == kSaveCancel) {
        DisposeDialog(dialog);
        return false;
    }
    EvalHistRec hist{};
    unsigned long now = 0;
    GetDateTime(&now);
    hist.date = LongWord(now);
    hist.followUp = followUp;
    hist.score = APPRAISALUTILS_EVALTOTAL;
    hist.outOf = APPRAISALUTILS_EVALOUTOF;
    hist.skipped = APPRAISALUTILS_EVALSKIPPED;
    hist.evaluator = PStr<20>(utilities::DialogItemString(dialog, kSaveEvaluator));
    hist.form = APPRAISALUTILS_APPRAISALFILE;
    hist.comments = utilities::DialogItemString(dialog, kSaveComments);
    // The fields and this check box are read before the dialog is disposed of, because its items
    // are gone afterwards.
    const bool print = utilities::CheckBoxOn(dialog, kSavePrint);
    DisposeDialog(dialog);
    if (followUp != 0) APPRAISER_ADDREVUEREMINDER(followUp, employee, employee);
    SmallInt id = 0;
    if (!appraisal::AppendEvaluation(employee, hist, APPRAISALUTILS_FIRSTQUESTION, &id)) {
        utilities::StopMessage(Str255("The evaluation of " + std::string(employee.bytes()) +
                                      " could not be saved (error " + std::to_string(GLOBALVARIABLES_THEERR) + ")."));
        return false;
    }
    // Printing comes after the save, since it needs the id that AppendEvaluation gave the stored
    // evaluation.
    if (print) APPRAISER_PRINTREVIEW(employee, id);
    return true;
}

bool APPRAISER_CLEAREVALFILE(const Str255& employee) {
    ParamText(employee, Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kClearEvalDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    // Cancel is the default button, so pressing Return does not delete anything.
    SetDialogDefaultItem(dialog, kClearCancel);
    // These two items are hidden, as the loop below offers just the two choices "all" and "keep
    // latest".
    HideDialogItem(dialog, kClearDated);
    HideDialogItem(dialog, kClearDate);
    utilities::SetCheckBox(dialog, kClearAll, true);
    utilities::SetCheckBox(dialog, kClearKeepLatest, false);
    DialogItemIndex item = 0;
    do {
        item = utilities::NextModalDialogItem(dialog);
        if (item == kClearAll || item == kClearKeepLatest) {
            // The two check boxes act as radio buttons: a click sets the one clicked and clears
            // the other, so exactly one is on when the loop ends.
            utilities::SetCheckBox(dialog, kClearAll, item == kClearAll);
            utilities::SetCheckBox(dialog, kClearKeepLatest, item == kClearKeepLatest);
        }
    } while (item != kClearCancel && item != kClearOK);
    const bool keepLatest = utilities::CheckBoxOn(dialog, kClearKeepLatest);
    DisposeDialog(dialog);
    if (item == kClearCancel) return false;
    if (appraisal::ClearEvaluations(employee, keepLatest)) return true;
    utilities::StopMessage(Str255("The evaluations of " + std::string(employee.bytes()) +
                                  " could not be cleared (error " + std::to_string(GLOBALVARIABLES_THEERR) +
                                  "); the file is left as it was."));
    return false;
}
