// The layout reader for printing: ReadTemplateFile and the freeing of a
// loaded layout.
#include "layout/TemplateFiles.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "layout/LayoutWriter.h"
#include "ledgers/V9CheckEdit.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr int kCheckFormsSlot = 4;
constexpr LongInt kTemplateRecSize = LongInt(sizeof(TemplateRec));
constexpr Size kAccumulatorSize = Size(sizeof(AccumulatorRec));
// The smallest picture: its size word and frame.
constexpr Size kPictureHeaderSize = 10;

// The header as read from the data fork.
struct Header {
    LongInt pageHeight = 0;
    LongInt pageWidth = 0;
    LongInt pageFlags = 0;
    Str31 defaultFontName;
    SmallInt totalAfter = 0;
    SmallInt defaultFontSize = 0;
    int8_t defaultFontStyle = 0;
};

// Why a layout file is refused; empty when it can be used.
struct Damage {
    std::string why;
    bool found() const { return !why.empty(); }
};

// Reads one header field through the record store; false when the read came short.
bool ReadField(SmallInt ref, void* field, LongInt size, const char* typeName) {
    LongInt count = size;
    return PAYROLLVARIABLES_ADJREAD(ref, &count, field, Str255(typeName)) == noErr && count == size;
}

// A text of a stored record whose length byte says more than its field holds.
template <std::size_t N>
bool Overlong(const PStr<N>& text) {
    return text.len > N;
}

// A resource id written as decimal text ("257", "-1"); false for anything else.
bool ResourceIdOf(std::string_view text, ResID& id) {
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 5 || !DigitsOnly(text)) return false;
    long value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return false;
    id = ResID(value);
    return true;
}

// A copy of a resource of the current resource file (the layout's own), or
// nil: a formula or picture is never taken from another open file. The
// resource itself is left where it is and goes when the file closes.
Handle CopyOfResource(ResType type, ResID id) {
    Handle found = Get1Resource(type, id);
    if (!found) return nullptr;
    Handle copy = found;
    if (HandToHand(&copy) != noErr) return nullptr;
    return copy;
}

// The 'Acum' formula of a total field in host order, a full AccumulatorRec
// (terms a short resource does not hold are not in use); nil when missing.
Handle LoadFormula(const TemplateRec& rec) {
    ResID id = 0;
    if (!ResourceIdOf(rec.valueText.bytes(), id)) return nullptr;
    Handle formula = CopyOfResource(kAccumulatorResType, id);
    if (!formula) return nullptr;
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(formula, Str255("AccumulatorHndl"));
    const Size stored = GetHandleSize(formula);
    if (stored < kAccumulatorSize) {
        SetHandleSize(formula, kAccumulatorSize);
        if (MemError() != noErr) {
            DisposeHandle(formula);
            return nullptr;
        }
        std::memset(*formula + stored, 0, std::size_t(kAccumulatorSize - stored));
    }
    return formula;
}

// The 'PICT' of a picture field; nil when missing or too short to have a frame.
PicHandle LoadPicture(const TemplateRec& rec) {
    ResID id = 0;
    if (!ResourceIdOf(rec.valueText.bytes(), id)) return nullptr;
    Handle picture = CopyOfResource(kLayoutPictureResType, id);
    if (picture && GetHandleSize(picture) < kPictureHeaderSize) {
        DisposeHandle(picture);
        picture = nullptr;
    }
    return reinterpret_cast<PicHandle>(picture);
}

// Reads the header and every record of an open data fork. A fork that does
// not hold a whole header and whole records, or a record that no layout
// can hold, is damage; a read that fails otherwise ends the records there.
Damage ReadLayout(SmallInt ref, Header& header, std::vector<TemplateRec>& records) {
    LongInt length = 0;
    if (GetEOF(ref, &length) != noErr) length = 0;
    if (length < kTemplateHeaderSize)
        return {"its data fork holds " + std::to_string(length) + " bytes, less than the " +
                std::to_string(kTemplateHeaderSize) + "-byte header"};
    // More records than a layout may hold is told first: junk after a form
    // is refused by its bound, whatever piece of a record it ends in.
    const LongInt count = (length - kTemplateHeaderSize) / kTemplateRecSize;
    if (count > kMaxTemplateFields)
        return {"it holds " + std::to_string(count) + " field records, more than the " +
                std::to_string(kMaxTemplateFields) + " a layout may hold"};
    const LongInt leftOver = (length - kTemplateHeaderSize) % kTemplateRecSize;
    if (leftOver != 0)
        return {"it ends inside a field record (" + std::to_string(leftOver) + " bytes of " +
                std::to_string(kTemplateRecSize) + ")"};
    if (SetFPos(ref, fsFromStart, 0) != noErr) return {"its data fork cannot be read"};
    const bool headerRead = ReadField(ref, &header.pageHeight, 4, "longint") &&
                            ReadField(ref, &header.pageWidth, 4, "longint") &&
                            ReadField(ref, &header.pageFlags, 4, "longint") &&
                            ReadField(ref, &header.defaultFontName, 32, "string data") &&
                            ReadField(ref, &header.totalAfter, 2, "integer") &&
                            ReadField(ref, &header.defaultFontSize, 2, "integer") &&
                            ReadField(ref, &header.defaultFontStyle, 1, "Style");
    if (!headerRead) return {"its header cannot be read"};
    if (Overlong(header.defaultFontName)) return {"its default font name is longer than its field"};

    records.reserve(std::size_t(count));
    for (LongInt n = 1; n <= count; ++n) {
        TemplateRec rec{};
        LongInt bytes = kTemplateRecSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &bytes, &rec, Str255("TemplateRec")) != noErr || bytes != kTemplateRecSize)
            break;
        if (Overlong(rec.fontName) || Overlong(rec.label) || Overlong(rec.valueText) || Overlong(rec.nameText))
            return {"field " + std::to_string(n) + " holds a text longer than its field"};
        // No editor or writer stores a field of nothing but zeros (not even
        // its kind, place or font): a record overwritten in place reads so,
        // and a check drawn without it would lack what the form shows.
        const auto* stored = reinterpret_cast<const uint8_t*>(&rec);
        if (std::all_of(stored, stored + sizeof rec, [](uint8_t b) { return b == 0; }))
            return {"field " + std::to_string(n) + " is blank (all of its " + std::to_string(kTemplateRecSize) +
                    " bytes are zero)"};
        records.push_back(rec);
    }
    return {};
}

std::vector<RefusedCheckForm> gRefusedCheckForms;
const GlobalReset kResetRefusedCheckForms([] { gRefusedCheckForms.clear(); });

// Keeps a refused check form (or forms folder) by its path, once.
void NoteRefusedCheckForm(const std::string& path, const std::string& why) {
    if (std::none_of(gRefusedCheckForms.begin(), gRefusedCheckForms.end(),
                     [&](const RefusedCheckForm& f) { return f.path == path; }))
        gRefusedCheckForms.push_back({path, why});
}

// Tells the user and the diagnostic log that a layout was refused; a check
// form is kept among the refused ones by its path.
void ReportDamage(const Str255& name, LongInt folderId, const Damage& damage) {
    const std::string quoted = "\"" + name.utf8() + "\"";
    const bool checkForm = folderId != 0 && folderId == GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot];
    const std::string path = folderId != 0 ? platform::PathOfDirID(folderId) + "/" + platform::DiskNameOf(name) : "";
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("The layout " + quoted + " was refused: " + damage.why + "." +
                                         (path.empty() ? "" : "  Its file: " + path)));
    if (checkForm) NoteRefusedCheckForm(path, damage.why);
    const std::string what = checkForm ? "check form " : "layout ";
    utilities::StopMessage(
        Str255("The " + what + quoted + " is damaged or incomplete and cannot be used: " + damage.why + "."));
}

// Appends a node for rec at the end of the loaded list, with its formula or
// picture when the layout's resources are at hand; false when memory ran out.
bool Append(const TemplateRec& rec, bool withResources, TemplateHndl& last, LongInt& formulas) {
    TemplateHndl node = TypedHandle<TemplateNode>(NewHandleClear(Size(sizeof(TemplateNode))));
    if (!node) return false;
    TemplateNode& n = **node;
    n = TemplateNode{};
    n.rec = rec;
    n.rec.nextLink = 0;
    if (rec.kind == kTemplateAccumulator && DigitsOnly(rec.nameText.bytes())) {
        n.formula = withResources ? LoadFormula(rec) : nullptr;
        // The reference to the formula kept in the node: its number among the
        // formulas of this layout, "0" for none.
        const std::string reference = n.formula ? std::to_string(++formulas) : "0";
        n.rec.nameText = PStr<50>(reference);
    } else if (rec.kind == kTemplatePicture) {
        n.picture = withResources ? LoadPicture(rec) : nullptr;
    }
    if (last)
        (**last).next = node;
    else
        GLOBALVARIABLES_FIRSTTEMPLATE = node;
    last = node;
    return true;
}

// Whether a layout opened without its resources has lost them: a fork that
// is there but cannot be read, or fields that name formulas or pictures.
bool ResourcesDamaged(const FSSpec& spec, const std::vector<TemplateRec>& records) {
    std::vector<uint8_t> fork;
    if (platform::ReadResourceFork(spec, fork) != noErr || !fork.empty()) return true;
    for (const TemplateRec& rec : records)
        if ((rec.kind == kTemplatePicture || (rec.kind == kTemplateAccumulator && DigitsOnly(rec.nameText.bytes()))) &&
            !rec.valueText.empty() && DigitsOnly(rec.valueText.bytes()) && rec.valueText != "0")
            return true;
    return false;
}

// The name and folder of the layout ReadTemplateFile loaded last.
Str255 gLoadedName;
LongInt gLoadedFolder = 0;
const GlobalReset kResetLoadedName([] {
    gLoadedName = Str255();
    gLoadedFolder = 0;
});

// The variables of a check that a check must show.
enum : SmallInt { kClassCheck = 4, kClassIncomeSlots = 11 };
enum : LongInt {
    kVarGrossPay = 6,
    kVarAmountInFigures = 7,
    kVarAmountInWords = 8,
    kVarNetPay = 13,
    kVarFirstDetailColumn = 14,
    kVarLastDetailColumn = 19,
};

// A field of the loaded form with its number (from 1, in stored order).
struct NumberedField {
    int number = 0;
    TemplateRec rec{};
};

// Whether a field of this kind is drawn as text on a check (a prompt draws its answer).
bool DrawnAsText(SmallInt kind) { return kind >= 0 && kind <= kTemplateFixedText2 && kind != kTemplatePrompt; }

bool IsAmountInWords(const TemplateRec& r) {
    return r.group == kClassCheck && r.itemNumber == kVarAmountInWords && DrawnAsText(r.kind);
}
// This check's net pay in figures: variable 7 of a current field, or variable 13.
bool IsNetPayInFigures(const TemplateRec& r) {
    if (r.group != kClassCheck) return false;
    if (r.itemNumber == kVarAmountInFigures) return r.kind == kTemplateCurrent;
    return r.itemNumber == kVarNetPay && DrawnAsText(r.kind) && r.kind != kTemplateAccumulator;
}
bool IsStubField(const TemplateRec& r) {
    return (r.group == kClassCheck && r.itemNumber >= kVarFirstDetailColumn && r.itemNumber <= kVarLastDetailColumn) ||
           r.group == kClassIncomeSlots;
}

std::string FieldName(int number) { return "field " + std::to_string(number); }

// Why a field that must be seen is not: off the form's page, or in a size no
// layout takes; empty when it is drawn where it can be read.
std::string Unseen(const NumberedField& f, const char* what) {
    const TemplateRec& r = f.rec;
    const double height = 72.0 * GLOBALVARIABLES_PAGEHT, width = 72.0 * GLOBALVARIABLES_PAGEWD;
    const bool onPage = r.top >= 0 && r.left >= 0 && (height <= 0 || r.top < height) && (width <= 0 || r.left < width);
    const std::string name = FieldName(f.number) + " (" + what + ")";
    if (!onPage)
        return name + " lies off the form's page, at " + std::to_string(r.top) + ", " + std::to_string(r.left);
    if (r.fontSize < 0 || r.fontSize > kMaxLayoutFontSize)
        return name + " is set in a size of " + std::to_string(r.fontSize) + " points, not 0 to " +
               std::to_string(kMaxLayoutFontSize);
    return {};
}

// What a field of the check class near the amount in words prints instead
// of the check's net pay in figures; empty for any other field.
std::string PrintedInstead(const TemplateRec& r) {
    if (r.group != kClassCheck) return {};
    if (r.itemNumber == kVarGrossPay && DrawnAsText(r.kind)) return "the gross pay";
    if (r.itemNumber != kVarAmountInFigures && r.itemNumber != kVarNetPay) return {};
    if (!DrawnAsText(r.kind)) return "nothing (it is no text field)";
    if (r.kind == kTemplateYTD || r.kind == kTemplateFYTD) return "a year-to-date net pay";
    if (r.kind == kTemplateAccumulator) return "a total of other fields";
    return "the check's hours";
}

// Whether a check form is a voucher form, whose checks come with their
// stubs: the forms list and the company's settings know a form only by its
// name, and a voucher form says so in it ("Voucher Check").
bool IsVoucherForm(const Str255& name) {
    std::string text = name.utf8();
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text.find("voucher") != std::string::npos;
}

// Why the loaded form cannot print a check; empty when it can.
std::string WhatTheCheckLacks() {
    std::vector<NumberedField> fields;
    int number = 0;
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) fields.push_back({++number, (**f).rec});

    std::vector<const NumberedField*> words;
    for (const NumberedField& f : fields)
        if (IsAmountInWords(f.rec)) words.push_back(&f);
    if (words.size() > 1)
        return FieldName(words[0]->number) + " and " + FieldName(words[1]->number) + " both print the amount in words";
    if (words.empty()) {
        for (const NumberedField& f : fields)
            if (f.rec.group == kClassCheck && f.rec.itemNumber == kVarAmountInWords)
                return FieldName(f.number) + " (the amount in words) is no text field";
        return "no field prints the amount in words";
    }
    const NumberedField& said = *words.front();
    if (std::string why = Unseen(said, "the amount in words"); !why.empty()) return why;

    const auto nearWords = [&](const TemplateRec& r) { return std::abs(long(r.top) - long(said.rec.top)) < kCheckReach; };
    std::vector<const NumberedField*> figures;
    for (const NumberedField& f : fields)
        if (IsNetPayInFigures(f.rec) && nearWords(f.rec)) figures.push_back(&f);
    if (figures.size() > 1)
        return FieldName(figures[0]->number) + " and " + FieldName(figures[1]->number) +
               " both print the net pay in figures on the check";
    if (figures.empty()) {
        for (const NumberedField& f : fields)
            if (nearWords(f.rec))
                if (const std::string instead = PrintedInstead(f.rec); !instead.empty())
                    return FieldName(f.number) + " prints " + instead + " where the check's net pay in figures belongs";
        for (const NumberedField& f : fields)
            if (IsNetPayInFigures(f.rec))
                if (std::string why = Unseen(f, "the amount in figures"); !why.empty()) return why;
        return "no field prints the check's net pay in figures beside the amount in words (" +
               FieldName(said.number) + ")";
    }
    if (std::string why = Unseen(*figures.front(), "the amount in figures"); !why.empty()) return why;

    for (const NumberedField& f : fields) {
        if (!IsStubField(f.rec)) continue;
        if (!DrawnAsText(f.rec.kind)) return FieldName(f.number) + " (a column of the stub) is no text field";
        if (std::string why = Unseen(f, "a column of the stub"); !why.empty()) return why;
    }
    if (IsVoucherForm(gLoadedName) &&
        std::none_of(fields.begin(), fields.end(), [](const NumberedField& f) { return IsStubField(f.rec); }))
        return "it is a voucher form and no field prints its stub (the detail columns or the income slots)";
    return {};
}

void RestoreArrow() {
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
}

}  // namespace

bool DigitsOnly(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void FreeTemplateList(TemplateHndl& head) {
    while (head) {
        TemplateHndl node = head;
        head = (**node).next;
        if ((**node).formula) DisposeHandle((**node).formula);
        if ((**node).picture) KillPicture((**node).picture);
        DisposeHandle(reinterpret_cast<Handle>(node));
    }
}

const AccumulatorRec* LoadedFormula(TemplateHndl field) {
    if (!field || !(**field).formula) return nullptr;
    const TemplateRec& rec = (**field).rec;
    if (rec.nameText.empty() || !DigitsOnly(rec.nameText.bytes()) || rec.nameText == "0") return nullptr;
    return reinterpret_cast<const AccumulatorRec*>(*(**field).formula);
}

void ReadTemplateFile(const Str255& requested, LongInt folderId) {
    Str255 name = requested;
    // 1. No name: the user chooses the current check form.
    if (name.empty()) {
        name = ReturnOptionalTempFile(false);
        folderId = GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot];
        if (GLOBALVARIABLES_THEDEFAULTS) {
            DefaultBlock& defaults = TheDefaults();
            defaults.fileNames[kFileCheckForm] = PStr<33>(name);
            defaults.fileDirIDs[kFileCheckForm] = folderId;
        }
    }

    // 2. The layout loaded before goes.
    FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
    gLoadedName = name;
    gLoadedFolder = folderId;

    // 3, 4. Both forks of the file; its resources come first in the search.
    DISKUTILS_CONVERTTEMPFILE(name, folderId);
    SmallInt dataRef = 0;
    // Only a plain file name of the folder is opened, never a path to elsewhere.
    if (!platform::IsGoodFileName(name) || HOpenDF(0, folderId, name, fsRdPerm, &dataRef) != noErr) {
        RestoreArrow();
        return;
    }
    const SmallInt previous = CurResFile();
    FSSpec spec{};
    const bool alreadyOpen = FSMakeFSSpec(0, folderId, name, &spec) == noErr && platform::OpenResFileRefNum(spec) > 0;
    const SmallInt resRef = HOpenResFile(0, folderId, name, fsRdPerm);
    const bool haveResources = resRef > 0;

    // 5, 6. The header and the records.
    Header header;
    std::vector<TemplateRec> records;
    Damage damage = ReadLayout(dataRef, header, records);
    FSClose(dataRef);
    // A check printed without its formulas or pictures is not the check the
    // layout describes: a fork that cannot be read refuses the layout.
    if (!damage.found() && !haveResources && ResourcesDamaged(spec, records))
        damage = {"its resource fork (pictures and formulas) cannot be read"};
    // Nothing is printed on a page without a height or width (a header
    // overwritten with zeros reads so); the editor opens such a layout with
    // its page clamped, to be given one.
    if (!damage.found() && (header.pageHeight <= 0 || header.pageWidth <= 0))
        damage = {"its page is " + std::to_string(header.pageHeight) + " by " + std::to_string(header.pageWidth) +
                  " hundredths of an inch, not a page"};
    if (!damage.found()) {
        GLOBALVARIABLES_PAGEHT = header.pageHeight / 100.0;
        GLOBALVARIABLES_PAGEWD = header.pageWidth / 100.0;
        GLOBALVARIABLES_PAGEFLAG = header.pageFlags;
        GLOBALVARIABLES_TOTALON = header.totalAfter;
        if (haveResources) UseResFile(resRef);
        TemplateHndl last = nullptr;
        LongInt formulas = 0;
        // Without the file's own resources, none are looked for elsewhere.
        for (const TemplateRec& rec : records)
            if (!Append(rec, haveResources, last, formulas)) break;
    }

    // 7. Both forks closed.
    if (haveResources && !alreadyOpen) CloseResFile(resRef);
    if (previous > 0 && previous != resRef) UseResFile(previous);
    DISKUTILS_CONVERTPOSITIONS();
    RestoreArrow();
    if (damage.found()) ReportDamage(name, folderId, damage);
}

namespace {

std::vector<uint8_t> BytesOf(Handle h) {
    if (!h) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(bytes, bytes + GetHandleSize(h));
}

template <typename T>
T Clamped(T value, T low, T high) {
    return std::min(std::max(value, low), high);
}

}  // namespace

OSErr ReadLayoutFile(const Str255& name, LongInt folderId, LayoutDocument& doc, std::string* why) {
    doc = LayoutDocument{};
    SmallInt dataRef = 0;
    if (!platform::IsGoodFileName(name) || HOpenDF(0, folderId, name, fsRdPerm, &dataRef) != noErr) return fnfErr;
    Header header;
    std::vector<TemplateRec> records;
    const Damage damage = ReadLayout(dataRef, header, records);
    FSClose(dataRef);
    if (damage.found()) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("The layout \"" + name.utf8() + "\" was refused: " + damage.why + "."));
        if (why) *why = damage.why;
        return ioErr;
    }
    doc.page.pageHeight = Clamped<LongInt>(header.pageHeight, 0, kMaxLayoutPageSide);
    doc.page.pageWidth = Clamped<LongInt>(header.pageWidth, 0, kMaxLayoutPageSide);
    doc.page.pageFlags = header.pageFlags;
    doc.page.defaultFontName = header.defaultFontName;
    doc.page.totalAfter = Clamped<SmallInt>(header.totalAfter, 0, kMaxTotalAfter);
    doc.page.defaultFontSize = Clamped<SmallInt>(header.defaultFontSize, 1, kMaxLayoutFontSize);
    doc.page.defaultFontStyle = header.defaultFontStyle;

    // The file's own resources only: nothing is taken from another open file.
    const SmallInt previous = CurResFile();
    FSSpec spec{};
    const bool alreadyOpen = FSMakeFSSpec(0, folderId, name, &spec) == noErr && platform::OpenResFileRefNum(spec) > 0;
    const SmallInt resRef = HOpenResFile(0, folderId, name, fsRdPerm);
    const bool haveResources = resRef > 0;
    if (haveResources) {
        UseResFile(resRef);
    } else {
        // No fork at all is a layout without resources, unless its fields
        // name some; a fork that is there but cannot be read is damage.
        doc.resourcesDamaged = ResourcesDamaged(spec, records);
        if (doc.resourcesDamaged)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("The resource fork of the layout \"" + name.utf8() + "\" cannot be read."));
    }
    for (TemplateRec rec : records) {
        rec.nextLink = 0;
        rec.fontSize = Clamped<SmallInt>(rec.fontSize, 0, kMaxLayoutFontSize);
        LayoutField field;
        field.rec = rec;
        if (haveResources && rec.kind == kTemplateAccumulator && DigitsOnly(rec.nameText.bytes())) {
            if (Handle formula = LoadFormula(rec)) {
                field.formula = *reinterpret_cast<const AccumulatorRec*>(*formula);
                DisposeHandle(formula);
            }
        } else if (haveResources && rec.kind == kTemplatePicture) {
            if (PicHandle picture = LoadPicture(rec)) {
                field.picture = BytesOf(reinterpret_cast<Handle>(picture));
                KillPicture(picture);
            }
        }
        doc.fields.push_back(std::move(field));
    }
    if (haveResources) {
        if (Handle background = Get1Resource(kLayoutPictureResType, kBackgroundPictureResID))
            doc.background = BytesOf(background);
        if (Handle dataFile = Get1Resource(kLayoutDataFileResType, kLayoutDataFileResID)) {
            if (GetHandleSize(dataFile) >= Size(sizeof(EZEntryRec))) {
                Handle copy = dataFile;
                if (HandToHand(&copy) == noErr) {
                    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255("EZEntryHndl"));
                    std::memcpy(&doc.dataFile, *copy, sizeof doc.dataFile);
                    if (doc.dataFile.name.len > 32) doc.dataFile.name = PStr<32>();
                    DisposeHandle(copy);
                }
            }
        }
        if (!alreadyOpen) CloseResFile(resRef);
    }
    if (previous > 0 && previous != resRef) UseResFile(previous);
    return noErr;
}

const std::vector<RefusedCheckForm>& RefusedCheckForms() { return gRefusedCheckForms; }

std::string NoCheckFormsText() {
    std::string company = INITUTILS_COMPANYFOLDER.utf8();
    if (!company.empty() && company.back() == ':') company.pop_back();
    const std::string path = platform::PathOfDirID(GLOBALVARIABLES_ORIGINALVREFNUM) + "/" +
                             (company.empty() ? "" : company + "/") + kCheckFormsFolderName;
    NoteRefusedCheckForm(path, "it holds no check form");
    return std::string("There are no check forms in the folder \"") + kCheckFormsFolderName + "\"" +
           (company.empty() ? "" : " of the company folder \"" + company + "\"") +
           ".  You can't print until there is a form in there that I can use.";
}

bool LoadedCheckFormShowsACheck() {
    const std::string why = WhatTheCheckLacks();
    if (why.empty()) return true;
    ReportDamage(gLoadedName, gLoadedFolder, Damage{why});
    return false;
}
