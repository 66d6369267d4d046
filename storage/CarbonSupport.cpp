/*
 * Rebuilds the classic Carbon helpers on the platform layer: file wrappers, whole-file copies,
 * path walking, byte order, printing, dialogs, window erasing and list and control helpers. The
 * file wrappers first turn a name, volume and folder into an FSSpec and stop if that fails;
 * whole-file copies and byte writes go through a scratch file beside the target. Printing shares
 * one session and page format, and expects begin document, pages, then end document. The open and
 * save file dialogs leave the chosen file in CARBONSUPPORT_G_MOSTRECENTFSSPEC, which the
 * text-program dialog later works on. GlobalReset objects register the functions that restore the
 * shared globals.
 */
#include "storage/CarbonSupport.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Appearance.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/PrintedPages.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Seal.h"
#include "storage/PayrollVariables.h"

// Volume used by CARBONSUPPORT_OPENRF and CARBONSUPPORT_COPYRESFORK. The other short forms that
// take no volume pass 0 instead, so a nonzero value here would move only those two to another
// volume.
SmallInt CARBONSUPPORT_ORIGINALVOLUME = 0;
bool CARBONSUPPORT_G_IMRUNNINGUNDEROSX = true;

// Clears the write hook along with the globals, so a failure simulated for one test cannot carry
// over into copies made after the reset.
void CARBONSUPPORT_RESETGLOBALS() {
    CARBONSUPPORT_ORIGINALVOLUME = 0;
    CARBONSUPPORT_G_IMRUNNINGUNDEROSX = true;
    carbonsupport::SetCopyWriteHookForTesting(nullptr);
}

namespace {

constexpr SmallInt kSystemScript = 0;
// The result of a copy routine that could not get any copy buffer.
constexpr SmallInt kNoCopyBuffer = 108;
// Block sizes tried for the copy buffer, largest first.
constexpr LongInt kCopyBufferSizes[] = {10000, 5000, 1000};

// When set, CopyOpenFork calls it after each successful write with the number of bytes requested,
// and treats a result other than noErr as if that write had failed. Null, the starting value,
// means no call is made.
carbonsupport::CopyWriteHook gCopyWriteHook = nullptr;

// ---- Raw fork I/O through the record store ---------------------------------

OSErr ReadRaw(SmallInt refNum, LongInt* count, void* buffer) {
    // The count works in both directions: bytes wanted on entry, bytes moved on return.
    // CopyOpenFork depends on the returned figure to size the last, short block and to notice a
    // write that fell short.
    return PAYROLLVARIABLES_ADJREAD(refNum, count, buffer, Str255("raw data"));
}

OSErr WriteRaw(SmallInt refNum, LongInt* count, const void* buffer) {
    return PAYROLLVARIABLES_ADJWRITE(refNum, count, buffer, Str255("raw data"));
}

// The one block every copy goes through; released when it goes out of scope.
class CopyBuffer {
public:
    // Takes the first size that can be allocated: 10000 bytes, then 5000, then 1000. When all
    // three fail, the pointer stays null and ok() is false, so a user of the buffer must test ok()
    // before copying; a size of 0 would make no progress.
    CopyBuffer() {
        for (LongInt size : kCopyBufferSizes) {
            ptr_ = NewPtr(size);
            if (ptr_) {
                size_ = size;
                return;
            }
        }
    }
    ~CopyBuffer() {
        if (ptr_) DisposePtr(ptr_);
    }
    // The object owns its block, so a copy would lead to two DisposePtr calls on the same pointer.
    // Pass it by reference, as the copy routines do.
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;

    bool ok() const { return ptr_ != nullptr; }
    Ptr data() const { return ptr_; }
    LongInt size() const { return size_; }

private:
    Ptr ptr_ = nullptr;
    LongInt size_ = 0;
};

// Copies from the mark of `from` to its end onto `to` at its mark, one buffer
// at a time. The bytes of the last (short or empty) read are written too.
// Returns noErr, or the first failing read or write code; *written counts the
// bytes that reached `to`.
OSErr CopyOpenFork(SmallInt from, SmallInt to, CopyBuffer& buffer, LongInt* written) {
    *written = 0;
    for (;;) {
        // Must be set again on every pass, because the read and the write below both replace it
        // with what they actually moved.
        LongInt count = buffer.size();
        OSErr readErr = ReadRaw(from, &count, buffer.data());
        // Reaching the end is not a failure here, since eofErr can arrive together with the last
        // bytes. With a 10000-byte buffer, a 25000-byte fork gives 10000, 10000, then 5000 with
        // eofErr, and those 5000 must still be written.
        if (readErr != noErr && readErr != eofErr) return readErr;
        LongInt wanted = count;
        OSErr writeErr = WriteRaw(to, &count, buffer.data());
        if (writeErr == noErr && gCopyWriteHook) writeErr = gCopyWriteHook(wanted);
        if (writeErr != noErr) return writeErr;
        // A write can report success and yet move fewer bytes than asked. Without this test the
        // copy would lose the difference silently and still be accepted as complete.
        if (count != wanted) return ioErr;
        *written += count;
        // The end of the source is acted on only now, after its last block has been written and
        // counted.
        if (readErr == eofErr) return noErr;
    }
}

// Both branches open the fork as a plain byte stream, so a resource fork is copied as raw bytes,
// map included, without going through the Resource Manager.
OSErr OpenFork(const FSSpec& spec, bool resourceFork, SignedByte permission, SmallInt* refNum) {
    return resourceFork ? FSpOpenRF(&spec, permission, refNum) : FSpOpenDF(&spec, permission, refNum);
}

// Copies one whole fork of `from` onto the same fork of the fresh file `to`
// and cuts `to` at the copied length (a resource fork that copied nothing keeps
// the empty resource map it was created with).
OSErr CopyForkToFreshFile(const FSSpec& from, const FSSpec& to, bool resourceFork, CopyBuffer& buffer) {
    SmallInt fromRef = 0;
    SmallInt toRef = 0;
    OSErr err = OpenFork(from, resourceFork, fsRdPerm, &fromRef);
    if (err != noErr) return err;
    err = OpenFork(to, resourceFork, fsRdWrPerm, &toRef);
    if (err != noErr) {
        // The source fork is already open at this point, so it has to be closed before leaving;
        // the same holds for every early exit after the first open.
        FSClose(fromRef);
        return err;
    }
    LongInt written = 0;
    err = CopyOpenFork(fromRef, toRef, buffer, &written);
    // Must come before the close, while the reference is still valid. For a data fork the length
    // is set even at 0. For a resource fork with nothing copied it is skipped, because cutting to
    // 0 would remove the map that FSpCreateResFile wrote.
    if (err == noErr && (written > 0 || !resourceFork)) err = SetEOF(toRef, written);
    FSClose(fromRef);
    OSErr closeErr = FSClose(toRef);
    // The earlier error wins because it names the real cause. A close error still counts when all
    // else went well, as closing can be the moment when written data fails to reach the disk.
    return err != noErr ? err : closeErr;
}

// A name for a scratch file in the folder of `beside` that no entry uses yet.
OSErr MakeScratchSpec(const FSSpec& beside, FSSpec* scratch) {
    // Tries "~Copy 1", "~Copy 2" and so on up to 9999. Only a free name is found; nothing is
    // created, so the caller must create the file before asking again or it will get the same
    // name.
    for (int n = 1; n < 10000; ++n) {
        Str255 name("~Copy ");
        Str255 number;
        NumToString(n, number);
        name += number;
        OSErr err = FSMakeFSSpec(beside.vRefNum, beside.parID, name, scratch);
        // "File not found" is the wanted answer: the folder is valid, the name is unused, and
        // FSMakeFSSpec has still filled in the spec. Any other error, such as a missing folder,
        // ends the search, since a higher number would not help.
        if (err == fnfErr) return noErr;
        if (err != noErr) return err;
    }
    return dupFNErr;
}

// Copies both forks, the type and the creator of a file into (dstVRefNum,
// dstDirID, dstName). The copy is made in a scratch file beside the
// destination and takes the destination's place only when it is complete, so
// a failure leaves an existing destination as it was, and copying a file onto
// itself leaves it intact.
SmallInt CopyWholeFile(SmallInt srcVRefNum, LongInt srcDirID, const Str255& srcName, SmallInt dstVRefNum,
                       LongInt dstDirID, const Str255& dstName) {
    CopyBuffer buffer;
    // Checked before the disk is touched, so this result means that neither file was changed.
    if (!buffer.ok()) return kNoCopyBuffer;

    FSSpec source;
    OSErr err = FSMakeFSSpec(srcVRefNum, srcDirID, srcName, &source);
    if (err != noErr) return err;
    FInfo info{};
    err = FSpGetFInfo(&source, &info);
    if (err != noErr) return err;

    FSSpec destination;
    OSErr destinationState = FSMakeFSSpec(dstVRefNum, dstDirID, dstName, &destination);
    // The state is kept for later: noErr means a file must be removed before the rename, fnfErr
    // means the name is free. Anything else gives no usable spec for the destination and stops the
    // copy before a scratch file exists.
    if (destinationState != noErr && destinationState != fnfErr) return destinationState;

    FSSpec scratch;
    err = MakeScratchSpec(destination, &scratch);
    if (err != noErr) return err;
    err = FSpCreate(&scratch, info.fdCreator, info.fdType, kSystemScript);
    if (err != noErr) return err;
    // Adds an empty resource map to the file just created. FSpCreateResFile returns nothing, so
    // its outcome has to be fetched with ResError before another resource call replaces it.
    FSpCreateResFile(&scratch, info.fdCreator, info.fdType, kSystemScript);
    err = ResError();
    if (err == noErr) err = CopyForkToFreshFile(source, scratch, true, buffer);
    if (err == noErr) err = CopyForkToFreshFile(source, scratch, false, buffer);
    // The old destination goes only after both forks have been copied and closed. This order also
    // makes a copy onto itself work, because the source has been read in full before it is deleted
    // as the destination.
    if (err == noErr && destinationState == noErr) err = FSpDelete(&destination);
    if (err != noErr) {
        FSpDelete(&scratch);
        return err;
    }
    // Where a file stood, the finished copy is all there is now: on failure
    // it stays under its scratch name rather than being thrown away. Where
    // none stood, nothing of a failed copy stays.
    err = FSpRename(&scratch, destination.name);
    if (err != noErr && destinationState != noErr) FSpDelete(&scratch);
    return err;
}

bool HostIsLittleEndian() { return std::endian::native == std::endian::little; }

// Works on an unsigned copy because shifting a negative signed value right would drag the sign
// bits into the result. For example 0x1234 becomes 0x3412, and 0x00FF becomes 0xFF00, which is
// -256 as a SmallInt.
SmallInt Swap16(SmallInt v) {
    uint16_t u = uint16_t(v);
    return SmallInt(uint16_t((u >> 8) | (u << 8)));
}

void SwapPoint(Point* p) {
    // On a big-endian host the stored and the native order agree, so nothing is swapped. A null
    // pointer is accepted and ignored, here and in SwapRect.
    if (!p || !HostIsLittleEndian()) return;
    p->v = Swap16(p->v);
    p->h = Swap16(p->h);
}

void SwapRect(Rect* r) {
    if (!r || !HostIsLittleEndian()) return;
    r->top = Swap16(r->top);
    r->left = Swap16(r->left);
    r->bottom = Swap16(r->bottom);
    r->right = Swap16(r->right);
}

// Splits a colon path into its parts ("A:B:" gives A, B; an empty part
// between two colons stands for the parent folder).
std::vector<Str255> PathParts(std::string_view path) {
    std::vector<Str255> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = path.find(':', start);
        if (colon == std::string_view::npos) {
            // Text after the last colon counts as a part only when there is some, so "A:B" and
            // "A:B:" give the same two parts. An empty path gives no parts at all.
            if (start < path.size()) parts.push_back(Str255::fromBytes(path.substr(start)));
            return parts;
        }
        // An empty stretch is kept on purpose: "A::B" gives "A", "" and "B", and WalkFolders reads
        // the middle one as a step up. Dropping it would change which folder the path names.
        parts.push_back(Str255::fromBytes(path.substr(start, colon - start)));
        start = colon + 1;
    }
}

// Follows folder names down from dirID; an empty name goes up to the parent.
OSErr WalkFolders(SmallInt vRefNum, LongInt dirID, const std::vector<Str255>& parts, std::size_t first,
                  LongInt* result) {
    // Walks on a local variable and stores the result only at the end, so the caller's value is
    // untouched when a step fails. With no parts to follow, the starting folder itself is the
    // answer.
    LongInt dir = dirID;
    for (std::size_t i = first; i < parts.size(); ++i) {
        CatInfo info;
        if (parts[i].empty()) {
            // Index -1 asks for the folder with this ID itself and ignores the name; that is how
            // its parent ID is obtained.
            OSErr err = GetCatInfo(vRefNum, dir, -1, Str255(), &info);
            if (err != noErr) return err;
            // The root folder has no parent a path may enter, so a step above it is reported as a
            // folder not found.
            if (dir == fsRtDirID || info.parID < fsRtDirID) return dirNFErr;
            dir = info.parID;
            continue;
        }
        OSErr err = GetCatInfo(vRefNum, dir, 0, parts[i], &info);
        // A missing entry is turned into "directory not found", so callers see one code whether
        // the name is absent or, as tested below, belongs to a file.
        if (err == fnfErr) return dirNFErr;
        if (err != noErr) return err;
        if (!info.isFolder) return dirNFErr;
        dir = info.dirID;
    }
    *result = dir;
    return noErr;
}

}  // namespace

namespace carbonsupport {
// Passing null switches the hook off again.
void SetCopyWriteHookForTesting(CopyWriteHook hook) { gCopyWriteHook = hook; }

// Reads the data fork to its end and throws the bytes away; only the result matters. SealDamageOf
// uses it to make the platform go over the whole file, so that damage anywhere in it has a chance
// to be noticed.
OSErr ReadThroughDataFork(LongInt dirID, const Str255& name) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, dirID, name, fsRdPerm, &ref);
    if (err != noErr) return err;
    std::vector<char> buffer(64 * 1024);
    do {
        LongInt count = LongInt(buffer.size());
        err = FSRead(ref, &count, buffer.data());
    } while (err == noErr);
    FSClose(ref);
    // The loop can leave only with an error, and eofErr is the one that means every byte was read.
    // It is therefore turned into success, while other codes go back to the caller.
    return err == eofErr ? OSErr(noErr) : err;
}

// Returns a phrase for a message, or nullopt when seals are off, when the file reads without
// error, or when the recorded damage is absent or belongs to another file. A read that fails for
// some other reason therefore also gives nullopt.
std::optional<std::string> SealDamageOf(LongInt dirID, const Str255& name) {
    if (!platform::seal::Enabled()) return std::nullopt;
    // The damage record is shared by the whole platform layer, so it is emptied first. Otherwise
    // an earlier file's damage could be taken for the result of this read.
    platform::seal::ForgetDamage();
    if (ReadThroughDataFork(dirID, name) == noErr) return std::nullopt;
    const std::optional<platform::seal::Damage> d = platform::seal::LastDamage();
    if (!d) return std::nullopt;
    // Only the last path component is compared, and against the name as it is stored on disk,
    // which can differ from the Mac name passed in.
    const std::size_t slash = d->path.rfind('/');
    if ((slash == std::string::npos ? d->path : d->path.substr(slash + 1)) != platform::DiskNameOf(name))
        return std::nullopt;
    if (d->lengthWrong) return std::string("its length");
    // Blocks are counted from 0 internally and shown from 1, and `to` is one past the last bad
    // byte. Block 1 with from 4096 and to 8192 reads "block 2, bytes 4096-8191". An empty range
    // shows its start twice instead of an end before the start.
    return "block " + std::to_string(d->block + 1) + ", bytes " + std::to_string(d->from) + "-" +
           std::to_string(d->to > d->from ? d->to - 1 : d->from);
}
}  // namespace carbonsupport

// ---- File wrappers ----------------------------------------------------------

SmallInt CARBONSUPPORT_MFFSOPEN(const Str255& name, SmallInt vRefNum, LongInt dirID, SmallInt* refNum) {
    // FSMakeFSSpec returns fnfErr for a name that does not exist, so opening a missing file ends
    // here and refNum keeps its old value. The wrappers below for opening, deleting, renaming and
    // file info share this pattern.
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    if (err != noErr) return err;
    return FSpOpenDF(&spec, fsRdWrPerm, refNum);
}

SmallInt CARBONSUPPORT_FSOPEN(const Str255& name, LongInt dirID, SmallInt* refNum) {
    return CARBONSUPPORT_MFFSOPEN(name, 0, dirID, refNum);
}

SmallInt CARBONSUPPORT_MFOPENRF(const Str255& name, SmallInt vRefNum, LongInt dirID, SmallInt* refNum) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    if (err != noErr) return err;
    return FSpOpenRF(&spec, fsRdWrPerm, refNum);
}

SmallInt CARBONSUPPORT_OPENRF(const Str255& name, LongInt dirID, SmallInt* refNum) {
    return CARBONSUPPORT_MFOPENRF(name, CARBONSUPPORT_ORIGINALVOLUME, dirID, refNum);
}

SmallInt CARBONSUPPORT_MFFSDELETE(const Str255& name, SmallInt vRefNum, LongInt dirID) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    if (err != noErr) return err;
    return FSpDelete(&spec);
}

SmallInt CARBONSUPPORT_FSDELETE(const Str255& name, LongInt dirID) { return CARBONSUPPORT_MFFSDELETE(name, 0, dirID); }

SmallInt CARBONSUPPORT_MFGETFINFO(const Str255& name, SmallInt vRefNum, LongInt dirID, FInfo* info) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    if (err != noErr) return err;
    return FSpGetFInfo(&spec, info);
}

SmallInt CARBONSUPPORT_GETFINFO(const Str255& name, LongInt dirID, FInfo* info) {
    return CARBONSUPPORT_MFGETFINFO(name, 0, dirID, info);
}

SmallInt CARBONSUPPORT_SETFINFO(const Str255& name, LongInt dirID, const FInfo* info) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(0, dirID, name, &spec);
    if (err != noErr) return err;
    return FSpSetFInfo(&spec, info);
}

SmallInt CARBONSUPPORT_SETFINFO(const Str255& name, LongInt dirID, const FInfo& info) {
    // Passing the address selects the pointer overload above; passing the reference itself would
    // make this function call itself without end.
    return CARBONSUPPORT_SETFINFO(name, dirID, &info);
}

SmallInt CARBONSUPPORT_MFRENAME(const Str255& oldName, SmallInt vRefNum, LongInt dirID, const Str255& newName) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, oldName, &spec);
    if (err != noErr) return err;
    return FSpRename(&spec, newName);
}

SmallInt CARBONSUPPORT_RENAME(const Str255& oldName, LongInt dirID, const Str255& newName) {
    return CARBONSUPPORT_MFRENAME(oldName, 0, dirID, newName);
}

SmallInt CARBONSUPPORT_MFCREATE(const Str255& name, SmallInt vRefNum, LongInt dirID, OSType creator,
                                OSType fileType) {
    FSSpec spec;
    OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
    // Creator and type are then not applied, so a caller that needs them on an existing file must
    // set them with CARBONSUPPORT_SETFINFO.
    if (err == noErr) return noErr;  // the file exists: leave it as it is
    if (err != fnfErr) return err;   // no usable file spec (missing folder, bad name)
    // A failure of the data fork alone is not reported when the map can be made.
    FSpCreate(&spec, creator, fileType, kSystemScript);
    FSpCreateResFile(&spec, creator, fileType, kSystemScript);
    return ResError();
}

SmallInt CARBONSUPPORT_CREATE(const Str255& name, LongInt dirID, OSType creator, OSType fileType) {
    return CARBONSUPPORT_MFCREATE(name, 0, dirID, creator, fileType);
}

// Returns a reference number and not an error code, so the reason for a failure is lost: 0 when no
// spec could be made, -1 when the file has no resource fork that opens.
// CARBONSUPPORT_MYCLOSERESFILE accepts both values.
SmallInt CARBONSUPPORT_MFMYOPENRFPERM(const Str255& name, SmallInt vRefNum, LongInt dirID, SignedByte permission) {
    FSSpec spec;
    if (FSMakeFSSpec(vRefNum, dirID, name, &spec) != noErr) return 0;
    return FSpOpenResFile(&spec, permission);
}

SmallInt CARBONSUPPORT_MYOPENRFPERM(const Str255& name, LongInt dirID, SignedByte permission) {
    return CARBONSUPPORT_MFMYOPENRFPERM(name, 0, dirID, permission);
}

void CARBONSUPPORT_MYCLOSERESFILE(SmallInt refNum) {
    // 0 (missing file) and -1 (no resource file) are what a failed open gives.
    if (refNum != 0 && refNum != -1) CloseResFile(refNum);
}

// ---- Copies -------------------------------------------------------------------

SmallInt CARBONSUPPORT_COPYRESFORK(const Str255& name, const Str255& newName, LongInt dirID) {
    CopyBuffer buffer;
    if (!buffer.ok()) return kNoCopyBuffer;
    FSSpec source;
    OSErr err = FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, dirID, name, &source);
    if (err != noErr) return err;
    SmallInt fromRef = 0;
    err = FSpOpenRF(&source, fsRdPerm, &fromRef);
    if (err != noErr) return err;
    SmallInt toRef = 0;
    // newName has to exist already, since opening does not create it. It is looked up on the same
    // volume and in the same folder as the source.
    err = CARBONSUPPORT_OPENRF(newName, dirID, &toRef);
    if (err != noErr) {
        FSClose(fromRef);
        return err;
    }
    // Written from the start of newName's fork, which is not shortened.
    LongInt written = 0;
    err = CopyOpenFork(fromRef, toRef, buffer, &written);
    FSClose(fromRef);
    OSErr closeErr = FSClose(toRef);
    return err != noErr ? err : closeErr;
}

SmallInt CARBONSUPPORT_MFFSCOPYFILE(const Str255& name, SmallInt srcVRefNum, LongInt srcDirID, SmallInt dstVRefNum,
                                    LongInt dstDirID) {
    // The same folder on the same volume means the file would be copied onto itself, so success is
    // returned at once, without checking that the file exists. The volume numbers are compared as
    // given: two different numbers for one volume do not match here.
    if (srcVRefNum == dstVRefNum && srcDirID == dstDirID) return noErr;
    return CopyWholeFile(srcVRefNum, srcDirID, name, dstVRefNum, dstDirID, name);
}

SmallInt CARBONSUPPORT_FSCOPYFILE(const Str255& name, LongInt srcDirID, LongInt dstDirID) {
    return CARBONSUPPORT_MFFSCOPYFILE(name, 0, srcDirID, 0, dstDirID);
}

SmallInt CARBONSUPPORT_MYFSCOPYFILE(const Str255& name, LongInt srcDirID, LongInt dstDirID) {
    return CARBONSUPPORT_FSCOPYFILE(name, srcDirID, dstDirID);
}

OSErr carbonsupport::CopyScratchSpec(const FSSpec& destination, FSSpec* scratch) {
    return MakeScratchSpec(destination, scratch);
}

SmallInt CARBONSUPPORT_FSDUPLICATE(const Str255& name, const Str255& newName, LongInt dirID) {
    // Source and copy share a folder and differ only in name. If newName is taken, that file is
    // replaced once the copy is complete.
    return CopyWholeFile(0, dirID, name, 0, dirID, newName);
}

SmallInt CARBONSUPPORT_CMCOPYFILE(const Str255& name, LongInt srcDirID, LongInt dstDirID, SmallInt srcVRefNum,
                                  SmallInt dstVRefNum) {
    // Unlike CARBONSUPPORT_MFFSCOPYFILE there is no shortcut for equal folders; such a call makes
    // a full copy, which then takes the place of the original.
    return CopyWholeFile(srcVRefNum, srcDirID, name, dstVRefNum, dstDirID, name);
}

// ---- Paths and folders --------------------------------------------------------

SmallInt CARBONSUPPORT_RETURNPATHNAME(Str255& path, LongInt dirID, SmallInt vRefNum) {
    path = Str255();
    LongInt dir = dirID;
    // Each step climbs one folder; the bound only guards against a broken catalog.
    for (int depth = 0; depth < 256; ++depth) {
        CatInfo info;
        // A failed lookup ends the climb but is not reported: the function still returns noErr,
        // with whatever part of the path was built so far, which is empty if the first lookup
        // fails.
        if (GetCatInfo(vRefNum, dir, -1, Str255(), &info) != noErr) break;
        Str255 name(info.name);
        // The root folder stands for the volume, so when the catalog gives it no name of its own,
        // the volume name becomes the first part of the path.
        if (dir == fsRtDirID && name.empty()) GetVolumeName(vRefNum, name);
        Str255 longer(name);
        // Each name is put in front of what is already there. For Sub inside Folder on Disk the
        // path grows as "Sub:", "Folder:Sub:", "Disk:Folder:Sub:". The closing colon is always
        // present, so a caller can append a name directly.
        longer += ":";
        longer += path;
        path = longer;
        if (dir == fsRtDirID || info.parID < fsRtDirID) break;
        dir = info.parID;
    }
    return noErr;
}

Str255 CARBONSUPPORT_INITPATH(LongInt dirID, SmallInt vRefNum) {
    Str255 path;
    CARBONSUPPORT_RETURNPATHNAME(path, dirID, vRefNum);
    return path;
}

SmallInt CARBONSUPPORT_GETDIRIDFROMPATH(const Str255& path, LongInt* dirID) {
    *dirID = 0;
    std::vector<Str255> parts = PathParts(path.bytes());
    // A full path starts with a volume name. An empty string or one with a leading colon, which
    // marks a partial path, is refused here.
    if (parts.empty() || parts.front().empty()) return bdNamErr;  // no volume name
    Str255 volumeName;
    OSErr err = GetVolumeName(0, volumeName);
    if (err != noErr) return err;
    // Only the default volume can be named, and the comparison ignores case and diacritical marks.
    // Part 0 is used up by this test, which is why the walk below starts at index 1 from the root
    // folder.
    if (!EqualString(parts.front(), volumeName, false, false)) return nsvErr;
    LongInt found = 0;
    err = WalkFolders(0, fsRtDirID, parts, 1, &found);
    if (err == noErr) *dirID = found;
    return err;
}

SmallInt CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(const Str255& partialPath, LongInt* dirID, LongInt parentDirID) {
    *dirID = 0;
    std::string_view text = partialPath.bytes();
    // One leading colon only marks the path as relative. If it stayed, PathParts would yield an
    // empty first part and the walk would begin by climbing. So ":Sub" goes down into Sub, "::Sub"
    // goes up once first, and an empty path gives parentDirID itself.
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    LongInt found = 0;
    OSErr err = WalkFolders(0, parentDirID, PathParts(text), 0, &found);
    if (err == noErr) *dirID = found;
    return err;
}

SmallInt CARBONSUPPORT_CREATEFOLDER(const Str255& name, LongInt parentDirID, LongInt* newDirID) {
    LongInt created = 0;
    OSErr err = DirCreate(0, parentDirID, name, &created);
    // newDirID is written only on success, so the caller's value survives a failure, including the
    // one for a name that is already taken.
    if (err == noErr) *newDirID = created;
    return err;
}

// The result is noErr in every case, so callers must look at the values instead. Both are 0 when
// there is no Documents folder; a nonzero volume with a dirID of 0 means Documents was found but
// the payroll folder in it was not.
SmallInt CARBONSUPPORT_RETURNBASEVOLUME(LongInt* dirID, SmallInt* vRefNum) {
    *dirID = 0;
    *vRefNum = 0;
    SmallInt documentsVRefNum = 0;
    LongInt documentsDirID = 0;
    if (FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &documentsVRefNum, &documentsDirID) != noErr)
        return noErr;
    Str255 path;
    CARBONSUPPORT_RETURNPATHNAME(path, documentsDirID, documentsVRefNum);
    // The path from CARBONSUPPORT_RETURNPATHNAME ends in a colon, so the folder name can be added
    // without a separator.
    path += "Zeruvu Varezev";
    LongInt payrollDirID = 0;
    CARBONSUPPORT_GETDIRIDFROMPATH(path, &payrollDirID);
    *dirID = payrollDirID;
    *vRefNum = documentsVRefNum;
    return noErr;
}

SmallInt CARBONSUPPORT_DIRIDTOREFNUM(LongInt, SmallInt) { return 0; }

// ---- Bits, words and byte order -------------------------------------------------

bool CARBONSUPPORT_BTST(LongInt value, SmallInt bit) { return ((LongWord(value) >> (bit & 31)) & 1u) != 0; }

// For 0x12345678 this gives 0x1234, and CARBONSUPPORT_LOWRD gives 0x5678.
Word CARBONSUPPORT_HIWRD(LongWord value) { return Word(value >> 16); }

Word CARBONSUPPORT_LOWRD(LongWord value) { return Word(value & 0xFFFFu); }

// Both directions call the same routine because exchanging two bytes is its own inverse. A value
// must therefore be converted exactly once each way; a second call puts it back in the former
// order.
void CARBONSUPPORT_CFSWAPPOINTBIGTOHOST(Point* p) { SwapPoint(p); }
void CARBONSUPPORT_CFSWAPPOINTHOSTTOBIG(Point* p) { SwapPoint(p); }
void CARBONSUPPORT_CFSWAPRECTBIGTOHOST(Rect* r) { SwapRect(r); }
void CARBONSUPPORT_CFSWAPRECTHOSTTOBIG(Rect* r) { SwapRect(r); }

void CARBONSUPPORT_QDGETPICTUREBOUNDS(Handle picture, Rect* frame) {
    *frame = Rect{};
    // A picture begins with a 2-byte size followed by its frame, so 10 bytes must be present
    // before the frame can be read. A null, emptied or too short handle leaves the zero rectangle
    // set above.
    if (!picture || !*picture || GetHandleSize(picture) < Size(2 + sizeof(Rect))) return;
    std::memcpy(frame, *picture + 2, sizeof(Rect));
    // The frame is stored big-endian. Only the copy is swapped, so the picture stays unchanged and
    // can be asked again.
    SwapRect(frame);
}

namespace {
// Registers the reset function with the program's global reset; the two similar objects further
// down do the same for the printing and the dialog globals.
const GlobalReset kResetCarbonsupport(&CARBONSUPPORT_RESETGLOBALS);
}

// ===========================================================================
// Printing session and the platform's drawing start-up
// ===========================================================================

#include <algorithm>
#include <cmath>

#include "platform/Files.h"
#include "platform/UnwrittenFiles.h"

// The session and the page format are shared by all printing calls and stay alive between
// documents. CARBONSUPPORT_RESETPRINTING releases them; until then a page setup the person has
// chosen remains in the page format.
PMPrintSession CARBONSUPPORT_G_PRINTSESSION = nullptr;
PMPageFormat CARBONSUPPORT_G_PAGEFORMAT = nullptr;
OldQDGlobals CARBONSUPPORT_G_MYQD = {};
bool CARBONSUPPORT_G_AQUAACTIVE = false;

namespace {

constexpr const char* kPrintJobName = "Zeruvu Payroll";
constexpr const char* kPrintedFolderName = "Printed";
// The page rectangle's right edge lies this far inside the paper's.
constexpr SmallInt kPageRightInset = 20;

// Makes the printing entry points independent of start-up order: whichever of the two objects is
// missing is created now, and one that exists is kept.
void EnsurePrintSession() {
    if (!CARBONSUPPORT_G_PRINTSESSION || !CARBONSUPPORT_G_PAGEFORMAT) CARBONSUPPORT_INITIALIZEPRINTING();
}

// A new settings object with the session's defaults (nil when none can be made).
PMPrintSettings NewDefaultSettings() {
    PMPrintSettings settings = nullptr;
    if (PMCreatePrintSettings(&settings) != noErr) return nullptr;
    // Needs the shared session, so callers run EnsurePrintSession first. The caller owns the
    // returned object and has to release it.
    PMSessionDefaultPrintSettings(CARBONSUPPORT_G_PRINTSESSION, settings);
    return settings;
}

// The adjusted paper rectangle of the shared page format, truncated toward zero.
Rect TruncatedPaperRect() {
    EnsurePrintSession();
    PMRect paper{};
    PMGetAdjustedPaperRect(CARBONSUPPORT_G_PAGEFORMAT, &paper);
    // Clamping comes before the cast because converting a double outside the range of SmallInt is
    // undefined. -18.7 becomes -18, and 40000.0 becomes 32767.
    auto cut = [](double x) -> SmallInt {
        return SmallInt(std::clamp(std::trunc(x), -32768.0, 32767.0));
    };
    return Rect{cut(paper.top), cut(paper.left), cut(paper.bottom), cut(paper.right)};
}

// Begins a page of the open document; the page's port bounds.
Rect BeginPrintPage(bool makeCurrent) {
    PMRect paper{};
    PMGetAdjustedPaperRect(CARBONSUPPORT_G_PAGEFORMAT, &paper);
    PMSessionBeginPage(CARBONSUPPORT_G_PRINTSESSION, CARBONSUPPORT_G_PAGEFORMAT, &paper);
    GrafPtr port = nullptr;
    Rect bounds{};
    // Without a graphics context the result is an empty rectangle and the current port is left
    // alone, even when makeCurrent is set.
    if (PMSessionGetGraphicsContext(CARBONSUPPORT_G_PRINTSESSION, &port) == noErr && port) {
        GetPortBounds(port, &bounds);
        if (makeCurrent) SetPort(port);
    }
    return bounds;
}

// Takes a reference so that the caller's pointer becomes null as well. That prevents a second
// release and lets the next READYPRINTING call see that new settings are needed.
void ReleaseSettings(PMPrintSettings& settings) {
    if (settings) PMRelease(settings);
    settings = nullptr;
}

}  // namespace

void CARBONSUPPORT_INITIALIZECARBONSUPPORT(SmallInt menuId) {
    // Brings up printing first; the colours, patterns and arrow after it fill the record that
    // stands in for the old QuickDraw globals.
    CARBONSUPPORT_INITIALIZEPRINTING();
    GetQDGlobalsWhite(&CARBONSUPPORT_G_MYQD.white);
    GetQDGlobalsBlack(&CARBONSUPPORT_G_MYQD.black);
    GetQDGlobalsLightGray(&CARBONSUPPORT_G_MYQD.ltGray);
    GetQDGlobalsDarkGray(&CARBONSUPPORT_G_MYQD.dkGray);
    GetQDGlobalsGray(&CARBONSUPPORT_G_MYQD.gray);
    GetQDGlobalsArrow(&CARBONSUPPORT_G_MYQD.arrow);
    // The platform's menu bar always has the application-menu layout, with the
    // preferences command in the application menu. Start-up passes menu 0;
    // moving a menu's last items away for another id waits for the menu bar.
    (void)menuId;
    CARBONSUPPORT_G_AQUAACTIVE = true;
}

void CARBONSUPPORT_INITIALIZEPRINTING() {
    // Only what is missing is created, so this can run again at any time. The defaults are applied
    // just to a newly made page format; applying them on each call would wipe out the person's
    // page setup.
    if (!CARBONSUPPORT_G_PRINTSESSION) PMCreateSession(&CARBONSUPPORT_G_PRINTSESSION);
    if (!CARBONSUPPORT_G_PAGEFORMAT && PMCreatePageFormat(&CARBONSUPPORT_G_PAGEFORMAT) == noErr)
        PMSessionDefaultPageFormat(CARBONSUPPORT_G_PRINTSESSION, CARBONSUPPORT_G_PAGEFORMAT);

    // Printed documents go to "Printed" in the payroll folder; the platform
    // makes the folder when the first document begins.
    SmallInt vRefNum = 0;
    LongInt documentsDirID = 0;
    if (FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRefNum, &documentsDirID) == noErr) {
        std::string documents = platform::PathOfDirID(documentsDirID);
        // When the Documents folder has no path, the print folder setting is left as it was.
        if (!documents.empty())
            platform::SetPrintFolder(documents + "/" + platform::DiskNameOf(Str255(kPayrollFolderName)) + "/" +
                                     kPrintedFolderName);
    }
    // Messages from the print code go to the program's own console through this callback.
    platform::SetPrintDiagnosticSink([](const std::string& message) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255(message));
    });
}

bool CARBONSUPPORT_HANDLEPAGESETUP() {
    EnsurePrintSession();
    Boolean accepted = false;
    PMSessionPageSetupDialog(CARBONSUPPORT_G_PRINTSESSION, CARBONSUPPORT_G_PAGEFORMAT, &accepted);
    // The dialog works on the shared page format itself, so accepted choices hold for later
    // documents without anything being handed back.
    return accepted;
}

bool CARBONSUPPORT_HANDLEPRINTWINDOW(PMPrintSettings& settings) {
    EnsurePrintSession();
    // Whatever the reference held is overwritten and not released, so the caller must not pass
    // settings it still owns. On true the caller owns the new object, normally until one of the
    // document-closing calls releases it; on false the reference is null.
    settings = nullptr;
    if (PMCreatePrintSettings(&settings) != noErr) return false;
    if (PMSessionDefaultPrintSettings(CARBONSUPPORT_G_PRINTSESSION, settings) != noErr) {
        ReleaseSettings(settings);
        return false;
    }
    PMSetJobName(settings, kPrintJobName);
    Boolean accepted = false;
    PMSessionPrintDialog(CARBONSUPPORT_G_PRINTSESSION, settings, CARBONSUPPORT_G_PAGEFORMAT, &accepted);
    if (!accepted) ReleaseSettings(settings);
    return accepted;
}

Rect CARBONSUPPORT_READYPRINTING(PMPrintSettings& settings) {
    EnsurePrintSession();
    // Missing settings are created and stored in the caller's variable, so they live on until
    // PRINTINGCLOSEDOCUMENT or PRINTINGCLOSEPAGEANDDOCUMENT releases them. The first page is
    // already open on return and must be closed before the next one is begun.
    if (!settings) settings = NewDefaultSettings();
    PMSessionBeginDocument(CARBONSUPPORT_G_PRINTSESSION, settings, CARBONSUPPORT_G_PAGEFORMAT);
    return BeginPrintPage(false);
}

Rect CARBONSUPPORT_READYPRINTINGSETPORT(PMPrintSettings& settings) {
    EnsurePrintSession();
    if (!settings) settings = NewDefaultSettings();
    PMSessionBeginDocument(CARBONSUPPORT_G_PRINTSESSION, settings, CARBONSUPPORT_G_PAGEFORMAT);
    return BeginPrintPage(true);
}

void CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(PMPrintSettings settings) {
    EnsurePrintSession();
    // Settings passed in remain the caller's. Since the parameter is a copy, defaults made here
    // could not be handed back, which is why they are released within the function.
    if (settings) {
        PMSessionBeginDocument(CARBONSUPPORT_G_PRINTSESSION, settings, CARBONSUPPORT_G_PAGEFORMAT);
        return;
    }
    PMPrintSettings defaults = NewDefaultSettings();
    PMSessionBeginDocument(CARBONSUPPORT_G_PRINTSESSION, defaults, CARBONSUPPORT_G_PAGEFORMAT);
    ReleaseSettings(defaults);  // the document keeps what it needs of them
}

// Expects an open document with no page open. The settings argument is ignored, because the
// document received its settings when it began. The returned width is reduced by the inset: a page
// whose right edge is 612 comes back with 592.
Rect CARBONSUPPORT_PRINTINGOPENNEXTPAGE(PMPrintSettings) {
    EnsurePrintSession();
    Rect bounds = BeginPrintPage(false);
    bounds.right = SmallInt(bounds.right - kPageRightInset);
    return bounds;
}

Rect CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(PMPrintSettings) {
    EnsurePrintSession();
    Rect bounds = BeginPrintPage(true);
    bounds.right = SmallInt(bounds.right - kPageRightInset);
    return bounds;
}

void CARBONSUPPORT_PRINTINGCLOSEPAGE() {
    if (CARBONSUPPORT_G_PRINTSESSION) PMSessionEndPage(CARBONSUPPORT_G_PRINTSESSION);
}

namespace {
// A document whose pages all lie outside the range chosen in the print
// dialog prints nothing: the person is told why.
void TellWhenNoPageWasInTheRange() {
    const platform::DocumentPages pages = platform::LastDocumentPages();
    // Nothing is said when the document drew no page at all, or when at least one page fell within
    // the range.
    if (pages.drawn == 0 || pages.kept > 0) return;
    const std::string range = "Pages " + std::to_string(pages.firstPage) +
                              (pages.lastPage > 0 ? " to " + std::to_string(pages.lastPage) : std::string(" on")) +
                              " were chosen, but the document has " + std::to_string(pages.drawn) +
                              (pages.drawn == 1 ? " page" : " pages") + ", so nothing was printed.";
    // Builds, for instance, "Pages 5 to 8 were chosen, but the document has 3 pages, so nothing
    // was printed." With no last page the range reads "Pages 5 on". ParamText must precede the
    // alert, which takes its wording from there.
    ParamText(Str255(range), Str255(), Str255(), Str255());
    StopAlert(kCantReplaceAlertID, nullptr);
}
}  // namespace

void CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(PMPrintSettings& settings) {
    if (CARBONSUPPORT_G_PRINTSESSION) {
        PMSessionEndPage(CARBONSUPPORT_G_PRINTSESSION);
        // The page has to end before the document does. The range is checked only after a
        // successful end; after an error the message about pages would give the wrong reason.
        if (PMSessionEndDocument(CARBONSUPPORT_G_PRINTSESSION) == noErr) TellWhenNoPageWasInTheRange();
    }
    // Runs even without a session, so the settings are released and the caller's pointer is null
    // after every call.
    ReleaseSettings(settings);
}

void CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(PMPrintSettings& settings) {
    if (CARBONSUPPORT_G_PRINTSESSION && PMSessionEndDocument(CARBONSUPPORT_G_PRINTSESSION) == noErr)
        TellWhenNoPageWasInTheRange();
    ReleaseSettings(settings);
}

Rect CARBONSUPPORT_RETURNPRINTERPAGERECT() {
    // Derived from the adjusted paper rectangle, so it follows the current page setup and is
    // worked out afresh on each call.
    Rect r = TruncatedPaperRect();
    r.right = SmallInt(r.right - kPageRightInset);
    return r;
}

SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTTOP() { return CARBONSUPPORT_RETURNPRINTERPAGERECT().top; }
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() { return CARBONSUPPORT_RETURNPRINTERPAGERECT().bottom; }
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTLEFT() { return CARBONSUPPORT_RETURNPRINTERPAGERECT().left; }
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT() {
    return SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECT().right - kPageRightInset);
}

void CARBONSUPPORT_SETPRINTERPAGERECT(const Rect& rect) {
    EnsurePrintSession();
    PMRect page{double(rect.top), double(rect.left), double(rect.bottom), double(rect.right)};
    PMSetAdjustedPageRect(CARBONSUPPORT_G_PAGEFORMAT, &page);
}

// The pointers are set to null after the release, so the next printing call creates a new session
// and page format instead of using released ones.
void CARBONSUPPORT_RESETPRINTING() {
    if (CARBONSUPPORT_G_PRINTSESSION) PMRelease(CARBONSUPPORT_G_PRINTSESSION);
    if (CARBONSUPPORT_G_PAGEFORMAT) PMRelease(CARBONSUPPORT_G_PAGEFORMAT);
    CARBONSUPPORT_G_PRINTSESSION = nullptr;
    CARBONSUPPORT_G_PAGEFORMAT = nullptr;
    CARBONSUPPORT_G_MYQD = OldQDGlobals{};
    CARBONSUPPORT_G_AQUAACTIVE = false;
}

namespace {
const GlobalReset kResetCarbonsupportPrinting(&CARBONSUPPORT_RESETPRINTING);
}

// ===========================================================================
// Open and save dialogs, windows and controls
// ===========================================================================
#include "platform/Launch.h"
#include "platform/Menus.h"
#include "platform/Navigation.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportGlobals.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Set by CARBONSUPPORT_OPENFILEDIALOG and CARBONSUPPORT_SAVEFILEDIALOG as soon as a file has been
// chosen. CARBONSUPPORT_LAUNCHHELPERTEXTAPP reads it, so one of them has to run before that dialog
// is shown.
FSSpec CARBONSUPPORT_G_MOSTRECENTFSSPEC = {};

namespace {

// The version the platform layer stands in for (10.4.9).
constexpr LongInt kPlatformSystemVersion = 0x1049;
// Written as hexadecimal digits that read like the version number, which is why plain comparisons
// such as >= 0x1020 work. A variable, so that tests can pretend to run on another system.
LongInt gSystemVersion = kPlatformSystemVersion;

void ResetNavigationGlobals() {
    CARBONSUPPORT_G_MOSTRECENTFSSPEC = FSSpec{};
    gSystemVersion = kPlatformSystemVersion;
}
const GlobalReset kResetNavigationGlobals(&ResetNavigationGlobals);

constexpr const char* kClientName = "Zeruvu Payroll";
constexpr const char* kCantReplaceText = "I can't write over that file, sorry.  Please use a different name.";
constexpr OSType kApplicationType = FourCC("APPL");
constexpr OSType kSpreadsheetCreator = FourCC("XCEL");
constexpr OSType kSpreadsheetFileType = FourCC("XMLS");

// ---- Open and save dialogs -------------------------------------------------

bool RunOpenDialog(const Str255& prompt, bool openPackages, FSSpec& spec) {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    options.dialogOptionFlags |= kNavDontAutoTranslate | kNavNoTypePopup | kNavSupportPackages;
    options.dialogOptionFlags &= ~uint32_t(kNavAllowPreviews);
    if (openPackages) options.dialogOptionFlags |= kNavAllowOpenPackages;
    options.clientName = Str255(kClientName);
    options.message = prompt;
    NavReplyRecord reply;
    // No type list: every file is shown, whatever types the caller passes.
    const OSErr err = NavGetFile(nullptr, &reply, &options, nullptr);
    // A valid reply can still carry no file, so the selection is tested before front() is used.
    // Only the first file counts, and spec keeps its old value when the dialog is cancelled.
    const bool chosen = err == noErr && reply.validRecord && !reply.selection.empty();
    if (chosen) spec = reply.selection.front();
    // Needed on each path, cancelled or not, and only after the chosen spec has been copied out of
    // the reply.
    NavDisposeReply(&reply);
    return chosen;
}

// A name for the new file beside the one it replaces, free in that folder.
bool ScratchSpecBeside(const FSSpec& spec, FSSpec& scratch) {
    // Tries .payroll-save-1 to .payroll-save-999. fnfErr means the name is free; another error
    // means the folder itself cannot be used, so the search stops.
    for (int n = 1; n < 1000; ++n) {
        const Str255 name(".payroll-save-" + std::to_string(n));
        const OSErr err = FSMakeFSSpec(spec.vRefNum, spec.parID, name, &scratch);
        if (err == fnfErr) return true;
        if (err != noErr) return false;
    }
    return false;
}

// ---- Theme backgrounds -------------------------------------------------------

// The port's erase state: what the theme background changes.
struct BackgroundState {
    RGBColor color;
    Pattern pattern;
    PixPat pixPat;
};

// The three fields belong together: setting a background colour or pattern can change any of them,
// so all are saved and restored as one.
BackgroundState SaveBackground(GrafPtr port) { return {port->rgbBkColor, port->bkPat, port->bkPixPat}; }

void RestoreBackground(GrafPtr port, const BackgroundState& state) {
    port->rgbBkColor = state.color;
    port->bkPat = state.pattern;
    port->bkPixPat = state.pixPat;
}

// Erasing in the current port paints the colour (the white pattern with
// that background colour).
void SetBackgroundColour(const RGBColor& colour) {
    Pattern white;
    GetQDGlobalsWhite(&white);
    BackPat(&white);
    RGBBackColor(&colour);
}

// Changes the current port, so the caller must have made the window's port current. Floating
// windows count as active even though they are not the front window in FrontNonFloatingWindow's
// sense.
void SetThemeBackgroundOf(WindowPtr window) {
    const bool active = window == FrontNonFloatingWindow() || platform::IsFloatingWindow(window);
    SetBackgroundColour(active ? carbonsupport::kActiveDialogBackground : carbonsupport::kInactiveDialogBackground);
}

enum class EraseWith { Theme, White, WhiteThenTheme };

// Erases rect (local) of the window and adds it to the update region; the
// current port and the window's background are as before afterwards.
void EraseAndInvalidate(WindowPtr window, const Rect& rect, EraseWith how) {
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = GetWindowPort(window);
    // Has to be taken before any background is set below. Together with the port saved above, it
    // lets the caller go on drawing as if nothing had happened.
    const BackgroundState state = SaveBackground(port);
    SetPortWindowPort(window);
    if (how == EraseWith::Theme)
        SetThemeBackgroundOf(window);
    else
        SetBackgroundColour(carbonsupport::kWhiteBackground);
    EraseRect(&rect);
    if (how == EraseWith::WhiteThenTheme) SetThemeBackgroundOf(window);
    InvalWindowRect(window, &rect);
    RestoreBackground(port, state);
    SetPort(saved);
}

// Every delta is subtracted, so its effect depends on the edge: a positive dBottom or dRight
// shrinks the rectangle, a positive dTop or dLeft enlarges it. A port from 0 to 400 with dTop -20
// and dBottom 15 gives top 20 and bottom 385.
Rect OffsetPortRect(WindowPtr window, SmallInt dTop, SmallInt dBottom, SmallInt dLeft, SmallInt dRight) {
    Rect r = CARBONSUPPORT_GETWINDOWPORTRECT(window);
    r.top = SmallInt(r.top - dTop);
    r.bottom = SmallInt(r.bottom - dBottom);
    r.left = SmallInt(r.left - dLeft);
    r.right = SmallInt(r.right - dRight);
    return r;
}

// ---- The program's dialog 15350 ------------------------------------------------

constexpr DialogItemIndex kProgramPopupItem = 4;
constexpr DialogItemIndex kMakeDefaultItem = 5;
constexpr DialogItemIndex kOpenNowItem = 6;
constexpr SmallInt kOtherProgramChoice = 6;
constexpr int kFirstChoiceBit = 10;
constexpr int kLastChoiceBit = 20;
constexpr LongInt kOpenNowBit = 1;
constexpr const char* kOtherText = "Other…";

// The creator that choices 1 to 4 of the pop-up stand for.
constexpr OSType kChoiceCreators[] = {FourCC("XCEL"), FourCC("WORD"), FourCC("R*ch"), FourCC("ttxt")};

// Covers bits 10 to 20, that is 0x1FFC00. Bit 0, the open-now flag, lies outside, so clearing the
// choice leaves that flag alone.
LongInt ChoiceBitsMask() {
    LongInt mask = 0;
    for (int bit = kFirstChoiceBit; bit <= kLastChoiceBit; ++bit) mask |= LongInt(1) << bit;
    return mask;
}

// The remembered choice: the highest of bits 10 to 20 that is set (bit n is
// choice n - 8); choice 1 when none is.
SmallInt RememberedChoice(LongInt options) {
    // Goes from the top down so that the highest bit wins if several are set. Bit 14 gives choice
    // 6, and bit 10 gives choice 2; choice 1 has no bit of its own.
    for (int bit = kLastChoiceBit; bit >= kFirstChoiceBit; --bit)
        if (options & (LongInt(1) << bit)) return SmallInt(bit - 8);
    return 1;
}

// The choice the pop-up opens at: the one remembered, else the program the
// file is made for by default (the preferences' text program), "Other…" for
// a program of no choice.
SmallInt ShownChoice(LongInt options, OSType defaultCreator) {
    // A stored bit takes precedence over the creator. Without one, 'ttxt' gives choice 4, an
    // unlisted creator gives choice 6, and a creator of 0 gives choice 1.
    if (options & ChoiceBitsMask()) return RememberedChoice(options);
    for (SmallInt choice = 1; choice <= 4; ++choice)
        if (kChoiceCreators[choice - 1] == defaultCreator) return choice;
    return defaultCreator != 0 ? kOtherProgramChoice : SmallInt(1);
}

ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    return control;
}

void ToggleCheckBox(DialogPtr dialog, DialogItemIndex item) {
    // The dialog does not flip its check boxes by itself, so each click must be turned into a new
    // value here.
    if (ControlHandle c = ItemControl(dialog, item)) SetControlValue(c, SmallInt(GetControlValue(c) ? 0 : 1));
}

bool IsChecked(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = ItemControl(dialog, item);
    return c && GetControlValue(c) != 0;
}

void SetPopupItemText(ControlHandle popup, SmallInt item, const char* utf8) {
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    if (!menu) return;
    SetMenuItemText(menu, item, Str255(utf8));
    // Changing the menu text does not repaint the control, so it is redrawn to show the new
    // wording.
    Draw1Control(popup);
}

}  // namespace

namespace carbonsupport {
LongInt SystemVersion() { return gSystemVersion; }
void SetSystemVersionForTesting(LongInt version) { gSystemVersion = version; }
}  // namespace carbonsupport

// ---- Open and save dialogs -------------------------------------------------

bool CARBONSUPPORT_MYGETFILE(OSType /*creator*/, const OSType* /*typeList*/, SmallInt /*typeCount*/,
                             const Str255& prompt, FSSpec& spec) {
    // Differs from the NOPACKAGES form only in letting the person look inside packages.
    return RunOpenDialog(prompt, true, spec);
}

bool CARBONSUPPORT_MYGETFILENOPACKAGES(OSType /*creator*/, const OSType* /*typeList*/, SmallInt /*typeCount*/,
                                       const Str255& prompt, FSSpec& spec) {
    return RunOpenDialog(prompt, false, spec);
}

bool CARBONSUPPORT_MYPUTFILE(const Str255& prompt, const Str255& defaultName, OSType creator, OSType fileType,
                             FSSpec& spec) {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    options.dialogOptionFlags |= kNavDontAutoTranslate;
    options.clientName = Str255(kClientName);
    options.savedFileName = defaultName;
    options.message = prompt;
    NavReplyRecord reply;
    const OSErr err = NavPutFile(nullptr, &reply, &options, fileType, creator);
    const bool chosen = err == noErr && reply.validRecord && !reply.selection.empty();
    // spec is filled before the type check below, so it can hold a refused file when the function
    // returns false. Use it only after true.
    if (chosen) spec = reply.selection.front();
    NavDisposeReply(&reply);
    if (!chosen) return false;
    // An existing entry of that name may be replaced only when it is a file
    // of the same type (a folder, or a file whose type cannot be read, is
    // refused as well).
    FSSpec existing;
    if (FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &existing) == noErr) {
        FInfo info{};
        if (FSpGetFInfo(&existing, &info) != noErr || info.fdType != fileType) {
            ParamText(Str255(kCantReplaceText), Str255(), Str255(), Str255());
            StopAlert(kCantReplaceAlertID, nullptr);
            return false;
        }
    }
    return true;
}

bool CARBONSUPPORT_OPENFILEDIALOG(SmallInt& refNum, const OSType* typeList, SmallInt typeCount,
                                  const Str255& prompt) {
    FSSpec spec{};
    if (!CARBONSUPPORT_MYGETFILE(kProgramCreator, typeList, typeCount, prompt, spec)) return false;
    // Recorded before the open, so it names the chosen file even when opening fails and false is
    // returned.
    CARBONSUPPORT_G_MOSTRECENTFSSPEC = spec;
    return FSpOpenDF(&spec, fsRdWrPerm, &refNum) == noErr;
}

bool CARBONSUPPORT_SAVEFILEDIALOG(SmallInt& refNum, const Str255& prompt, const Str255& defaultName, OSType creator,
                                  OSType fileType) {
    FSSpec spec{};
    if (!CARBONSUPPORT_MYPUTFILE(prompt, defaultName, creator, fileType, spec)) return false;
    CARBONSUPPORT_G_MOSTRECENTFSSPEC = spec;
    // The new file is made under a scratch name beside the old one, with its
    // resource map and data fork, and opened; only then does it take the old
    // file's place, so a failure on the way leaves the old file as it was.
    // A file that cannot be made is named with its cause (a full disk, a
    // folder that may not be written) for every caller.
    const long fullBefore = platform::FullDiskFailures();
    const auto notMade = [&](OSErr err) {
        utilities::TellFileWritten("file", spec, err, fullBefore);
        return false;
    };
    FSSpec scratch{};
    if (!ScratchSpecBeside(spec, scratch)) return notMade(dupFNErr);
    // Creates the file as well as its resource map, so there is no separate FSpCreate. The result
    // has to be taken from ResError straight away.
    FSpCreateResFile(&scratch, creator, fileType, kSystemScript);
    if (const OSErr err = ResError(); err != noErr) {
        FSpDelete(&scratch);
        return notMade(err);
    }
    SmallInt ref = 0;
    if (const OSErr err = FSpOpenDF(&scratch, fsRdWrPerm, &ref); err != noErr) {
        FSpDelete(&scratch);
        return notMade(err);
    }
    FSSpec existing;
    const bool replacing = FSMakeFSSpec(spec.vRefNum, spec.parID, spec.name, &existing) == noErr;
    OSErr err = replacing ? FSpDelete(&existing) : OSErr(noErr);
    if (err == noErr) err = FSpRename(&scratch, spec.name);
    if (err != noErr) {
        FSClose(ref);
        FSpDelete(&scratch);
        return notMade(err);
    }
    // Assigned only on full success. The reference belongs to the open file and not to its name,
    // so it stays valid across the rename; the caller writes through it and must close it.
    refNum = ref;
    return true;
}

void CARBONSUPPORT_LAUNCHHELPERTEXTAPP() {
    DialogPtr dialog = GetNewDialog(kTextProgramDialogID, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    // A reference into the global record, so changes to it take effect at once. It is written only
    // in the OK branch, which is why Cancel leaves the preferences unchanged.
    LongInt& options = GLOBALVARIABLES_G_EXTERNALTEXTAPP.options;

    // The pop-up starts at the remembered choice.
    ControlHandle popup = ItemControl(dialog, kProgramPopupItem);
    if (popup) {
        MenuRef menu = GetControlPopupMenuHandle(popup);
        const SmallInt count = menu ? CountMenuItems(menu) : 0;
        SetControlMaximum(popup, count);
        // Kept within the number of menu items, since the control's maximum was just set to that.
        // With no menu the count is 0 and no choice is shown.
        const SmallInt choice = std::min<SmallInt>(ShownChoice(options, GLOBALVARIABLES_G_GLOBALTEXTFILELINK), count);
        if (choice == kOtherProgramChoice) SetPopupItemText(popup, kOtherProgramChoice, kOtherText);
        SetControlValue(popup, choice);
    }
    if (ControlHandle openNow = ItemControl(dialog, kOpenNowItem))
        SetControlValue(openNow, (options & kOpenNowBit) ? 1 : 0);
    // The file is made for the program the pop-up shows: a program of the
    // list stands for its own creator, "Other…" for the remembered one.
    OSType creator = GLOBALVARIABLES_G_GLOBALTEXTFILELINK;
    // Brings the creator in line with what is displayed, so that pressing OK without touching the
    // pop-up uses the visible program. Choices 5 and above, or a missing pop-up, keep the
    // preferences' creator.
    if (const SmallInt shown = popup ? GetControlValue(popup) : 0; shown >= 1 && shown <= 4)
        creator = kChoiceCreators[shown - 1];

    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    DialogItemIndex item = 0;
    do {
        item = utilities::NextModalDialogItem(dialog);
        switch (item) {
        case kProgramPopupItem: {
            const SmallInt choice = popup ? GetControlValue(popup) : 0;
            if (choice >= 1 && choice <= 4) {
                creator = kChoiceCreators[choice - 1];
            } else if (choice == kOtherProgramChoice) {
                FSSpec app{};
                FInfo info{};
                const OSType types[] = {kApplicationType};
                if (CARBONSUPPORT_MYGETFILE(kProgramCreator, types, 1, Str255("Choose the program for the file:"),
                                            app) &&
                    FSpGetFInfo(&app, &info) == noErr) {
                    // The chosen application's own creator code is what links the file to it, so
                    // that code is read from the application's file info.
                    creator = info.fdCreator;
                    SetPopupItemText(popup, kOtherProgramChoice, kOtherText);
                } else {
                    // When no program was picked, or its info cannot be read, the pop-up must not
                    // stay on "Other…" without a program behind it. It goes back to choice 1, and
                    // the creator is set to match.
                    SetControlValue(popup, 1);
                    creator = kSpreadsheetCreator;
                }
            }
            break;
        }
        case kMakeDefaultItem:
        case kOpenNowItem: ToggleCheckBox(dialog, item); break;
        case 1:
            if (IsChecked(dialog, kMakeDefaultItem)) {
                GLOBALVARIABLES_G_GLOBALTEXTFILELINK = creator;
                // Old choice bits go first, otherwise a higher one left behind would win in
                // RememberedChoice.
                options &= ~ChoiceBitsMask();
                const SmallInt choice = popup ? GetControlValue(popup) : 1;
                // The reverse of RememberedChoice: choice 2 sets bit 10, choice 6 sets bit 14.
                // Choice 1 sets none; the dialog still opens at it next time, because the creator
                // stored above matches the first entry.
                if (choice > 1) options |= LongInt(1) << (choice + 8);
            }
            // Saved on OK whether or not the choice is made the default, and read again after the
            // dialog closes to decide about opening the file.
            options = IsChecked(dialog, kOpenNowItem) ? (options | kOpenNowBit) : (options & ~kOpenNowBit);
            break;
        default: break;
        }
    } while (item != 1 && item != 2);
    DisposeDialog(dialog);

    // Cancel keeps the text file just saved (it is what the person asked
    // for) and only skips handing it to a program.
    if (item == 2) return;
    FSSpec& file = CARBONSUPPORT_G_MOSTRECENTFSSPEC;
    FInfo info{};
    if (FSpGetFInfo(&file, &info) == noErr) {
        // The info is read first and then written back, so that the fields not set here keep their
        // values. The type is changed for the spreadsheet program alone.
        info.fdCreator = creator;
        if (creator == kSpreadsheetCreator) info.fdType = kSpreadsheetFileType;
        FSpSetFInfo(&file, &info);
    }
    if (options & kOpenNowBit) platform::OpenDocument(file);
}

Handle CARBONSUPPORT_NEWOPENHANDLE(OSType /*creator*/, SmallInt /*typeCount*/, const OSType* /*typeList*/) {
    // A null list means no filter in the Navigation calls, so every file is offered.
    return nullptr;
}

void CARBONSUPPORT_MYEVENTPROC(SmallInt /*selector*/, void* /*callbackParams*/, void* /*userData*/) {}

// ---- Windows ---------------------------------------------------------------

WindowPtr CARBONSUPPORT_MYGETFRONTWINDOW() { return FrontNonFloatingWindow(); }

Rect CARBONSUPPORT_GETDRAGRECT() { return platform::ScreenBounds(); }

Rect CARBONSUPPORT_GETWINDOWPORTRECT(WindowPtr window) {
    Rect r{};
    if (window) GetWindowPortBounds(window, &r);
    return r;
}

void CARBONSUPPORT_CARBONSETERASEBACKGROUND(WindowPtr window) {
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    // Unlike the invalidating calls, this leaves the theme background set in the window's port, so
    // later erasing there uses it. Only the current port is put back.
    SetThemeBackgroundOf(window);
    SetPort(saved);
}

void CARBONSUPPORT_INVALIDATEWINDOW(WindowPtr window) {
    EraseAndInvalidate(window, CARBONSUPPORT_GETWINDOWPORTRECT(window), EraseWith::Theme);
}

void CARBONSUPPORT_INVALIDATEWINDOWRECT(WindowPtr window, const Rect& rect) {
    EraseAndInvalidate(window, rect, EraseWith::Theme);
}

void CARBONSUPPORT_INVALIDATEWINDOWRECTNB(WindowPtr window, const Rect& rect) {
    EraseAndInvalidate(window, rect, EraseWith::White);
}

void CARBONSUPPORT_INVALIDATEWINDOWRECTONWHITE(WindowPtr window, const Rect& rect) {
    EraseAndInvalidate(window, rect, EraseWith::WhiteThenTheme);
}

void CARBONSUPPORT_INVALIDATEWINDOWOFFSET(WindowPtr window, SmallInt dTop, SmallInt dBottom, SmallInt dLeft,
                                          SmallInt dRight) {
    if (!window) return;
    EraseAndInvalidate(window, OffsetPortRect(window, dTop, dBottom, dLeft, dRight), EraseWith::Theme);
}

void CARBONSUPPORT_INVALIDATEWINDOWNBOFFSET(WindowPtr window, SmallInt dTop, SmallInt dBottom, SmallInt dLeft,
                                            SmallInt dRight) {
    if (!window) return;
    EraseAndInvalidate(window, OffsetPortRect(window, dTop, dBottom, dLeft, dRight), EraseWith::White);
}

void CARBONSUPPORT_INVALIDATEWINDOWNB(WindowPtr window) {
    EraseAndInvalidate(window, CARBONSUPPORT_GETWINDOWPORTRECT(window), EraseWith::WhiteThenTheme);
}

void CARBONSUPPORT_SETWINDOWCLIPRECT(WindowPtr window, const Rect& rect) {
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    // The clip belongs to the window's port, so it stays in force after the current port is
    // restored, until someone sets another one.
    ClipRect(&rect);
    SetPort(saved);
}

// ---- Lists and controls ----------------------------------------------------

void CARBONSUPPORT_GETSTRINGINLIST(ListHandle list, Cell cell, Str255& text) {
    uint8_t data[255];
    // Goes in as the room in the buffer and comes back as the length of the cell. 255 bytes is the
    // most a Str255 holds, and a negative length is treated as empty below.
    SmallInt length = sizeof data;
    LGetCell(data, &length, cell, list);
    text = Str255::fromBytes(
        std::string_view(reinterpret_cast<const char*>(data), std::size_t(std::max<SmallInt>(length, 0))));
}

void CARBONSUPPORT_SETSTRINGINLIST(ListHandle list, Cell cell, const Str255& text, bool addRow) {
    if (!list) return;
    if (addRow) {
        // Adds the row after the last one and uses the row number LAddRow returns, ignoring the
        // cell passed in. The cell is a copy, so the caller does not learn the new row's number
        // from it.
        cell.v = LAddRow(1, LRowCount(list), list);
        cell.h = 0;
    }
    LSetCell(text.text, SmallInt(text.len), cell, list);
}

SmallInt CARBONSUPPORT_RETURNPOPUPCONTROLSELECTION(DialogPtr dialog, SmallInt item) {
    ControlHandle control = nullptr;
    // Returns 0 when the item is not a control, which cannot be told apart from a control whose
    // value is 0.
    if (GetDialogItemAsControl(dialog, item, &control) != noErr || !control) return 0;
    return GetControlValue(control);
}

namespace carbonsupport {

Point LocalPoint(WindowPtr window, Point global) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the window's port has to be current during
    // the call and the former one is put back after it.
    SetPortWindowPort(window);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

// Looks only at the current resource file. The result is never below floor, which is also the
// answer when there are no resources of this type.
SmallInt HighestResourceID(ResType type, SmallInt floor) {
    SmallInt highest = floor;
    const SmallInt count = Count1Resources(type);
    // Only the IDs are wanted, so loading is switched off to avoid reading every resource into
    // memory. It must be switched on again below, or later resource calls would return empty
    // handles.
    SetResLoad(false);
    // The test i > 0 ends the loop if the counter wraps: with a count of 32767, i would go on to
    // -32768 and still be below the count.
    for (SmallInt i = 1; i > 0 && i <= count; ++i) {
        Handle h = Get1IndResource(type, i);
        if (!h) continue;
        ResID id = 0;
        ResType found = 0;
        Str255 name;
        GetResInfo(h, &id, &found, name);
        highest = std::max<SmallInt>(highest, id);
    }
    SetResLoad(true);
    return highest;
}

}  // namespace carbonsupport

bool CARBONSUPPORT_ISCONTROLEVENT(WindowPtr window, const EventRecord& event, ControlHandle& control) {
    WindowPtr hit = nullptr;
    // A click counts only in the content area of this very window; a title bar, the menu bar or a
    // window in front of it gives false. `control` is written only when one is found.
    if (!window || FindWindow(event.where, &hit) != inContent || hit != window) return false;
    // The event carries screen coordinates, while FindControl expects the window's own.
    const Point local = carbonsupport::LocalPoint(window, event.where);
    ControlHandle found = nullptr;
    FindControl(local, window, &found);
    if (!found) return false;
    control = found;
    return true;
}

bool CARBONSUPPORT_FINDDIALOGCONTROL(DialogPtr dialog, ControlHandle control, SmallInt& item) {
    bool found = false;
    const DialogItemIndex count = dialog ? CountDITL(dialog) : 0;
    // Dialog items are numbered from 1. The loop does not stop at a match, and `item` keeps its
    // former value when there is none.
    for (DialogItemIndex i = 1; i <= count; ++i) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, i, &c) == noErr && c && c == control) {
            item = i;
            found = true;
        }
    }
    return found;
}

void CARBONSUPPORT_MYHILITECONTROL(ControlHandle control, ControlPartCode part) { HiliteControl(control, part); }

// ---- The program and the system ----------------------------------------------

void CARBONSUPPORT_MAKEMETHEFRONTPROCESS() {}

// The digits are compared as they stand: 0x1000 reads as 10.0, and 0x1020 in the next function as
// 10.2. The starting value 0x1049 passes both.
bool CARBONSUPPORT_RUNNINGUNDEROSX() { return carbonsupport::SystemVersion() >= 0x1000; }

bool CARBONSUPPORT_RUNNINGLATEOSX() { return carbonsupport::SystemVersion() >= 0x1020; }

namespace {

// A name beside target that no file has: target's name with suffix and a number, cut to fit.
bool FreeNameBeside(const FSSpec& target, const std::string& suffix, FSSpec& free) {
    const std::string base(target.name.bytes());
    for (int n = 1; n < 1000; ++n) {
        const std::string tail = suffix + std::to_string(n);
        // Classic file names hold at most 31 bytes, so the base is shortened and the tail kept
        // whole. A 31-byte name with ".new1" keeps its first 26 bytes, and with ".new10" its first
        // 25.
        const std::size_t room = tail.size() < 31 ? 31 - tail.size() : 0;
        const std::string name = base.substr(0, room) + tail;
        const OSErr err = FSMakeFSSpec(target.vRefNum, target.parID, Str255::fromBytes(name), &free);
        if (err == fnfErr) return true;
        if (err != noErr) return false;
    }
    return false;
}

OSErr WriteBesideAndSwap(const FSSpec& target, std::string_view bytes, OSType creator, OSType type) {
    FSSpec scratch{};
    // No free name and no usable folder both end up here and are reported as a duplicate name.
    if (!FreeNameBeside(target, ".new", scratch)) return dupFNErr;
    if (OSErr err = FSpCreate(&scratch, creator, type, smSystemScript); err != noErr) return err;
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&scratch, fsRdWrPerm, &ref);
    if (err != noErr) {
        FSpDelete(&scratch);
        return err;
    }
    LongInt count = LongInt(bytes.size());
    err = FSWrite(ref, &count, bytes.data());
    // A short write without an error code must count as a failure, or a cut-off file would replace
    // the good one below.
    if (err == noErr && count != LongInt(bytes.size())) err = ioErr;
    // The file is closed whatever the write returned, and before it is deleted or renamed. The
    // close result counts only if the write itself succeeded.
    const OSErr closeErr = FSClose(ref);
    if (err == noErr) err = closeErr;
    if (err != noErr) {
        FSpDelete(&scratch);
        return err;
    }
    // Swap in: the old file moves aside, the new one takes its name, the old one goes.
    FSSpec old{}, aside{};
    const bool replacing = FSMakeFSSpec(target.vRefNum, target.parID, target.name, &old) == noErr;
    if (replacing) {
        if (!FreeNameBeside(target, ".old", aside)) err = dupFNErr;
        // Moving the old file aside instead of deleting it keeps it available until the new one
        // has its name. If even this step fails, the old file is still in place and only the
        // scratch file is removed.
        if (err == noErr) err = FSpRename(&old, aside.name);
        if (err != noErr) {
            FSpDelete(&scratch);
            return err;
        }
    }
    if (err = FSpRename(&scratch, target.name); err != noErr) {
        // Gives the old file its name back, so a failed swap ends where it began. Only when the
        // new file is in place is the old one deleted, and an error from that deletion does not
        // undo the success.
        if (replacing) FSpRename(&aside, target.name);
        FSpDelete(&scratch);
        return err;
    }
    if (replacing) FSpDelete(&aside);
    return noErr;
}

}  // namespace

namespace carbonsupport {

OSErr WriteFileBeside(const FSSpec& target, std::string_view bytes, OSType creator, OSType type) {
    // The bytes are complete in the scratch file before the target is touched. Each outcome is
    // then reported to the platform under the target's path, never the scratch name, and the error
    // goes to the caller as well.
    const OSErr err = WriteBesideAndSwap(target, bytes, creator, type);
    if (err == noErr)
        platform::NoteFileWritten(platform::PathOfSpec(target));
    else
        platform::NoteFileNotWritten(platform::PathOfSpec(target), err);
    return err;
}

}  // namespace carbonsupport
