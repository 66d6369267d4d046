#include "layout/LayoutWriter.h"

#include <cstring>
#include <string>

#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"

namespace {

struct VersionStamp {
    SmallInt version;
};

// A name for a scratch file beside target that no entry of its folder uses yet.
OSErr ScratchBeside(const FSSpec& target, FSSpec* scratch) {
    for (int n = 1; n < 10000; ++n) {
        const Str255 name("~Layout " + std::to_string(n));
        const OSErr err = FSMakeFSSpec(target.vRefNum, target.parID, name, scratch);
        if (err == fnfErr) return noErr;
        if (err != noErr) return err;
    }
    return dupFNErr;
}

// Adds a resource with a copy of bytes to the current resource file,
// converted to stored order by typeName (nullptr: raw bytes).
OSErr AddCopy(ResType type, ResID id, const void* bytes, std::size_t size, const char* typeName) {
    Handle h = NewHandle(Size(size));
    if (!h) return memFullErr;
    if (size) std::memcpy(*h, bytes, size);
    AddResource(h, type, id, Str255());
    const OSErr err = ResError();
    if (err != noErr) {
        DisposeHandle(h);
        return err;
    }
    if (typeName) PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255(typeName));
    return noErr;
}

// The resource fork of the new file, and the records as they are to be
// stored (valueText of formulas and pictures set to their resource ids).
OSErr WriteResources(const FSSpec& file, const LayoutDocument& doc, std::vector<TemplateRec>& records) {
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&file, fsRdWrPerm);
    if (ref <= 0) return ResError() != noErr ? ResError() : OSErr(ioErr);
    UseResFile(ref);

    const VersionStamp stamp{1};
    OSErr err = AddCopy(kLayoutVersionResType, kLayoutVersionResID, &stamp, sizeof stamp, "VersionHndl");
    if (err == noErr)
        err = AddCopy(kLayoutDataFileResType, kLayoutDataFileResID, &doc.dataFile, sizeof doc.dataFile, "EZEntryHndl");
    if (err == noErr && !doc.background.empty())
        err = AddCopy(kLayoutPictureResType, kBackgroundPictureResID, doc.background.data(), doc.background.size(),
                      nullptr);

    ResID nextFormula = kLastReservedLayoutResID + 1;
    ResID nextPicture = kLastReservedLayoutResID + 1;
    for (const LayoutField& field : doc.fields) {
        TemplateRec rec = field.rec;
        rec.nextLink = 0;
        if (err == noErr && rec.kind == kTemplateAccumulator && field.formula && DigitsOnly(rec.nameText.bytes())) {
            const ResID id = nextFormula++;
            err = AddCopy(kAccumulatorResType, id, &*field.formula, sizeof(AccumulatorRec), "AccumulatorHndl");
            rec.valueText = PStr<50>(std::to_string(id));
        } else if (err == noErr && rec.kind == kTemplatePicture && !field.picture.empty()) {
            const ResID id = nextPicture++;
            err = AddCopy(kLayoutPictureResType, id, field.picture.data(), field.picture.size(), nullptr);
            rec.valueText = PStr<50>(std::to_string(id));
        } else if ((rec.kind == kTemplateAccumulator && DigitsOnly(rec.nameText.bytes())) ||
                   rec.kind == kTemplatePicture) {
            // A formula or picture that went missing names no resource: its
            // old id could be one given to another field here.
            rec.valueText = PStr<50>();
        }
        records.push_back(rec);
    }
    CloseResFile(ref);
    if (err == noErr) err = ResError();
    if (previous > 0 && previous != ref) UseResFile(previous);
    return err;
}

OSErr WriteField(SmallInt ref, const void* field, LongInt size, const char* typeName) {
    LongInt count = size;
    const OSErr err = PAYROLLVARIABLES_ADJWRITE(ref, &count, field, Str255(typeName));
    if (err != noErr) return err;
    return count == size ? OSErr(noErr) : OSErr(ioErr);
}

OSErr WriteDataFork(const FSSpec& file, const LayoutPage& page, const std::vector<TemplateRec>& records) {
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&file, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    const Str31 fontName = page.defaultFontName;
    if (err == noErr) err = WriteField(ref, &page.pageHeight, 4, "longint");
    if (err == noErr) err = WriteField(ref, &page.pageWidth, 4, "longint");
    if (err == noErr) err = WriteField(ref, &page.pageFlags, 4, "longint");
    if (err == noErr) err = WriteField(ref, &fontName, 32, "string data");
    if (err == noErr) err = WriteField(ref, &page.totalAfter, 2, "integer");
    if (err == noErr) err = WriteField(ref, &page.defaultFontSize, 2, "integer");
    if (err == noErr) err = WriteField(ref, &page.defaultFontStyle, 1, "Style");
    for (const TemplateRec& rec : records)
        if (err == noErr) err = WriteField(ref, &rec, LongInt(sizeof rec), "TemplateRec");
    LongInt end = 0;
    if (err == noErr) err = GetFPos(ref, &end);
    if (err == noErr) err = SetEOF(ref, end);
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

}  // namespace

OSErr WriteLayoutFile(const Str255& name, LongInt folderId, OSType fileType, const LayoutDocument& doc) {
    if (!platform::IsGoodFileName(name)) return bdNamErr;
    FSSpec target{};
    const OSErr existing = FSMakeFSSpec(0, folderId, name, &target);
    if (existing != noErr && existing != fnfErr) return existing;

    FSSpec scratch{};
    OSErr err = ScratchBeside(target, &scratch);
    if (err != noErr) return err;
    err = FSpCreate(&scratch, kLayoutCreator, fileType, 0);
    if (err != noErr) return err;
    FSpCreateResFile(&scratch, kLayoutCreator, fileType, 0);
    err = ResError();
    std::vector<TemplateRec> records;
    records.reserve(doc.fields.size());
    if (err == noErr) err = WriteResources(scratch, doc, records);
    if (err == noErr) err = WriteDataFork(scratch, doc.page, records);
    // The finished file takes the old one's place in one step: the name
    // holds the old file or the new one, never nothing.
    if (err == noErr) err = platform::RenameOver(scratch, existing == noErr ? Str255(target.name) : name);
    if (err != noErr) FSpDelete(&scratch);
    return err;
}
