/*
 * Builds a payroll batch in memory, appends it to the Brovik exchange file's data fork, offers a
 * review, records the batch's byte range as a resource in the same file and then asks Brovik to
 * import it. BROVIKLINK_POSTBROVIKPAYROLL runs these steps in that order. Until the index is
 * written, a declined review or a failed step takes the appended bytes out again. Once it is
 * written the batch stands, and later trouble is only reported. The company name travels through
 * QUICKBOOKSLINK_BROVIKCONAME, which must be loaded before the index is filled. The request goes
 * out through a replaceable sender, whose idle routine shares BROVIKLINK_AEFIRSTTIME with the code
 * that sends.
 */
#include "links/BrovikPosting.h"
#include "reports/standard/V95Reports.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "ledgers/NewUtilsRegisters.h"
#include "links/BrovikExchange.h"
#include "links/BrovikLink.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "links/IIFHandoff.h"
#include "links/QuickBooksLink.h"
#include "links/RegisterMarks.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// Set again for each signature tried, so the idle routine sets up its sleep time and mouse region
// afresh for each send.
bool BROVIKLINK_AEFIRSTTIME = false;

namespace {

// The address type that names the receiving program by its four-character signature instead of by
// process.
constexpr DescType kTypeApplSignature = FourCC("sign");
constexpr ResType kCompanyStringType = FourCC("ConM");
constexpr SmallInt kCompanyNameID = 128;
constexpr SmallInt kCashAccountID = 129;
// A tick is a sixtieth of a second, so 15 ticks let the idle routine look for a key about four
// times a second.
constexpr UInt32 kIdleSleepTicks = 15;
// Alert 551's answers that ask for the review first.
constexpr DialogItemIndex kReviewOnScreen = 1;
constexpr DialogItemIndex kReviewOnPrinter = 2;
// STR# 700: taken; the company to open (before and after its name); not running.
constexpr SmallInt kSentItem = 1;
constexpr SmallInt kOpenCompanyItem = 2;
constexpr SmallInt kOpenCompanyEndItem = 3;
constexpr SmallInt kNotRunningItem = 4;

// Holds the replacement delivery. It is returned by reference so that the setter can assign
// through it, and nil means the platform's own delivery is used.
links::brovik::BrovikRequestSender& Sender() {
    static links::brovik::BrovikRequestSender sender = nullptr;
    return sender;
}

void ArrowCursor() {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}

std::string FileName(const FSSpec& file) { return MacRomanToUtf8(file.name.bytes()); }

// Cuts the data fork back to end, taking out what was appended after it.
OSErr Withdraw(const FSSpec& file, LongInt end) {
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&file, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // Cutting at the batch's start is enough because the batch was the last thing appended. With a
    // start of 1000 and a batch of 250 bytes, the fork goes from 1250 back to 1000.
    err = SetEOF(ref, end);
    // The file is closed even when the cut failed. The earlier error is the one returned, and a
    // close error counts only when there was none before it.
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

Str255 RequestMessage(SmallInt item) {
    Str255 text;
    GetIndString(text, links::brovik::kRequestMessages, item);
    return text;
}

// The company name and the cash account kept with the links ('ConM' 128 and
// 129 of "BrovikLinks"); a missing one leaves its value as it was.
void ReadCompanyAndCash() {
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[18], Str255(links::brovik::kLinkFileName),
                                   &spec);
    if (err != noErr) return;
    const SmallInt previous = CurResFile();
    // Asked before the file is opened here, because afterwards it would be open in either case.
    // The answer decides whether this routine may close it at the end or must leave it to whoever
    // had it open.
    const bool wasOpen = platform::OpenResFileRefNum(spec) != 0;
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    if (ref <= 0) return;
    UseResFile(ref);
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyStringType, kCompanyNameID, Str255("StringHandle"))) {
        const std::size_t size = std::size_t(GetHandleSize(h));
        // An empty handle has no length byte to read, so it is treated like a missing resource.
        if (size > 0) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(*h);
            PStr<50> name;
            // The first byte is the string's length, and it is held to the bytes really present. A
            // length of 40 in a handle of 21 bytes takes only the 20 that follow the length byte.
            name.assignBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1),
                                              std::min<std::size_t>(bytes[0], size - 1)));
            QUICKBOOKSLINK_BROVIKCONAME = name;
        }
        ReleaseResource(h);
    }
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyStringType, kCashAccountID, Str255("StringHandle"))) {
        const std::size_t size = std::size_t(GetHandleSize(h));
        if (size > 0) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(*h);
            Str32 account;
            account.assignBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1),
                                                 std::min<std::size_t>(bytes[0], size - 1)));
            QUICKBOOKSLINK_BROVIKCASHACCT = account;
        }
        ReleaseResource(h);
    }
    if (!wasOpen) CloseResFile(ref);
    // The resource file that was current on entry becomes current again, since UseResFile above
    // changed where the caller's own resource calls would look.
    UseResFile(previous);
}

// Appends batch at the end of the exchange file's data fork; start is where it begins.
OSErr AppendBatch(const FSSpec& file, const std::string& batch, LongInt& start) {
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&file, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // The old end of the fork is the new batch's first byte. The caller needs it for the index and
    // for taking the batch out again.
    err = GetEOF(ref, &start);
    if (err == noErr) err = SetFPos(ref, fsFromLEOF, 0);
    if (err == noErr) {
        LongInt count = LongInt(batch.size());
        err = FSWrite(ref, &count, batch.data());
        // A write that reports success but took fewer bytes counts as an I/O error, so a cut-off
        // batch is never indexed.
        if (err == noErr && count != LongInt(batch.size())) err = ioErr;
        // Removes whatever part of the batch did reach the file, which leaves the earlier batches
        // as they were.
        if (err != noErr) SetEOF(ref, start);
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// Adds the batch's index as a new 'Crex' resource of the exchange file.
OSErr AddIndex(const FSSpec& file, const BrovikidxRec& index) {
    const SmallInt previous = CurResFile();
    const bool wasOpen = platform::OpenResFileRefNum(file) != 0;
    const SmallInt ref = FSpOpenResFile(&file, fsRdWrShPerm);
    if (ref <= 0) {
        const OSErr err = ResError();
        // A failed open must not look like success, so resFNotFound stands in when ResError has
        // nothing to report.
        return err != noErr ? err : OSErr(resFNotFound);
    }
    UseResFile(ref);
    OSErr err = noErr;
    Handle h = NewHandle(Size(sizeof index));
    if (!h) err = memFullErr;
    if (err == noErr) {
        std::memcpy(*h, &index, sizeof index);
        // Each batch gets an unused ID, so its index is added beside those already in the file and
        // replaces none of them.
        AddResource(h, links::brovik::kIndexType, Unique1ID(links::brovik::kIndexType), Str255());
        err = ResError();
        if (err != noErr) {
            // The resource file owns the handle only after AddResource has succeeded. When it
            // failed, the handle is still ours to dispose of.
            DisposeHandle(h);
        } else {
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("BrovikidxHndl"));
            // Written at once instead of at closing, so that a full disk or similar error is known
            // while the entry can still be removed from the resource map.
            WriteResource(h);
            err = ResError();
            if (err != noErr) RemoveResource(h);
        }
    }
    if (!wasOpen) {
        CloseResFile(ref);
        // Closing also writes the resource map, so an error here means that the index cannot be
        // relied on, and the caller takes the batch out again.
        if (err == noErr) err = ResError();
    }
    UseResFile(previous);
    return err;
}

// The import request for the exchange file, to the program of signature.
OSErr BuildRequest(const FSSpec& file, OSType signature, AppleEvent& event, const char*& step) {
    // Both descriptors start out empty, so the two disposals at the end also hold when an earlier
    // step failed before creating them.
    AEAddressDesc target{};
    AEDescList files{};
    // The signature is spelled out from its highest byte down, so 'APRO' gives A, P, R, O whatever
    // the machine's byte order.
    const unsigned char bytes[4] = {uint8_t(signature >> 24), uint8_t(signature >> 16), uint8_t(signature >> 8),
                                    uint8_t(signature)};
    // step always names the action about to be tried. When that action fails, the caller puts this
    // text into the failure alert next to the error number.
    step = "creating the address of";
    OSErr err = AECreateDesc(kTypeApplSignature, bytes, sizeof bytes, &target);
    if (err == noErr) {
        step = "creating";
        err = AECreateAppleEvent(links::brovik::kImportEventClass, links::brovik::kImportEventID, &target, 0, 0,
                                 &event);
    }
    if (err == noErr) {
        step = "creating the parameter for";
        err = AECreateList(nullptr, 0, false, &files);
        // The direct object is a list holding one file specification, the exchange file.
        if (err == noErr) err = AEPutPtr(&files, 1, typeFSS, &file, Size(sizeof file));
        if (err == noErr) err = AEPutParamDesc(&event, keyDirectObject, &files);
        // On failure the half-built event is disposed of here. On success it belongs to the
        // caller, which disposes of it after sending.
        if (err != noErr) AEDisposeDesc(&event);
    }
    AEDisposeDesc(&files);
    AEDisposeDesc(&target);
    return err;
}

void ReportSendFailure(OSErr err, const char* step) {
    ArrowCursor();
    ParamText(Str255(std::to_string(err)), Str255(step), Str255(), Str255());
    StopAlert(links::brovik::kSendFailedAlert, nullptr);
}

// Asks Brovik to read in the indexed batch: under its first signature, and
// under the second when it is not running under the first. Every outcome is
// shown; the batch stays indexed whatever happens.
void SendImportRequest(const FSSpec& file) {
    const links::brovik::BrovikRequestSender sender =
        Sender() ? Sender() : &links::brovik::DeliverBrovikImportRequest;
    for (OSType signature : {links::brovik::kSignature, links::brovik::kSecondSignature}) {
        AppleEvent event{};
        const char* step = "";
        OSErr err = BuildRequest(file, signature, event, step);
        if (err != noErr) {
            ReportSendFailure(err, step);
            return;
        }
        BROVIKLINK_AEFIRSTTIME = true;
        LongInt reply = 0;
        err = sender(event, signature, &BROVIKLINK_AESENDIDLEPROC, reply);
        ArrowCursor();
        AEDisposeDesc(&event);
        // Only this error under the first signature leads to a second try. Any other outcome, good
        // or bad, ends the loop after its message, so the request is not delivered twice.
        if (err == links::brovik::kConnectionInvalidErr && signature == links::brovik::kSignature) continue;
        if (err == links::brovik::kConnectionInvalidErr) {
            utilities::StopMessage(RequestMessage(kNotRunningItem));
        } else if (err != noErr) {
            ReportSendFailure(err, "sending the");
        } else if (reply == links::brovik::kWrongCompanyReply) {
            Str255 message = RequestMessage(kOpenCompanyItem);
            message += Str255(QUICKBOOKSLINK_BROVIKCONAME);
            message += RequestMessage(kOpenCompanyEndItem);
            utilities::StopMessage(message);
        } else {
            utilities::StopMessage(RequestMessage(kSentItem));
        }
        return;
    }
}

// The review offered before the batch is indexed: false when the person,
// having asked for the summary, decides not to post.
bool ReviewBatch(LongInt folder, LongInt start, LongInt end) {
    ArrowCursor();
    const DialogItemIndex answer = NoteAlert(links::brovik::kReviewAlert, nullptr);
    // Any answer other than the two review buttons posts without a review.
    if (answer != kReviewOnScreen && answer != kReviewOnPrinter) return true;
    return V95REPORTS_BROVIKLINKREPORT(answer == kReviewOnScreen ? Screen : Printer, start, end, folder, false);
}

// Finds (or creates) the exchange file in folder.
OSErr ExchangeFile(LongInt folder, FSSpec& file) {
    OSErr err = FSMakeFSSpec(kVolumeRefNum, folder, Str255(links::brovik::kExchangeFileName), &file);
    if (err == fnfErr) {
        // FSpCreateResFile returns nothing itself, so its result is taken from ResError. The
        // specification can be used for creating because FSMakeFSSpec fills it in even when it
        // answers fnfErr.
        FSpCreateResFile(&file, links::brovik::kExchangeCreator, links::brovik::kExchangeType, 0);
        err = ResError();
    }
    return err;
}

}  // namespace

namespace links::brovik {

// The idle routine is accepted only to fit the sender type. Starting a program does not wait for
// an answer, so the routine is not called and reply stays 0.
OSErr DeliverBrovikImportRequest(const AppleEvent& event, OSType signature, AESendIdleProc, LongInt& reply) {
    reply = 0;
    FSSpec file{};
    if (!ImportRequestFile(event, file)) return errAEDescNotFound;
    const std::string path = platform::PathOfSpec(file);
    if (path.empty()) return fnfErr;
    const OSStatus result = platform::LaunchApplication(signature, {path});
    // Translated into the error that a program which is not running would give, because that is
    // what makes SendImportRequest go on to the second signature.
    if (result == kNotInstalledErr) return kConnectionInvalidErr;
    if (result == noErr) return noErr;
    return OSErr(result);
}

void SetBrovikRequestSenderForTesting(BrovikRequestSender sender) { Sender() = sender; }

}  // namespace links::brovik

// The result tells whether the batch was indexed. Failures in marking checks or in sending the
// request come after that point, so they are shown but still answer true.
bool BROVIKLINK_POSTBROVIKPAYROLL(bool liabilities, const Str255& name, LongWord checkDate, LongWord postDate,
                                  const Str255& cashAccount, const Str255& cashName, bool includePosted, bool option) {
    BROVIKLINK_SETRIGHTLINKS();
    const LongInt folder = FindBrovikPrefs();
    if (folder == 0) return false;
    // Must come before the export and the index: the index carries this company name, and so does
    // the message shown when Brovik has another company open.
    ReadCompanyAndCash();
    BrovikLinkHndl chain = links::LoadBrovikLinks(Str255(links::brovik::kLinkFileName));

    // The whole batch is built first: the file is touched only for a batch that balances.
    std::string batch;
    bool failed = false;
    // Filled by the liability export with the entries it put into the batch, so that exactly those
    // are marked afterwards.
    std::vector<V9Register> taken;
    if (liabilities)
        BROVIKLINK_EXPORTBROVIKLIABS(batch, chain, name, checkDate, postDate, cashAccount, cashName, includePosted,
                                     failed, taken);
    else
        BROVIKLINK_EXPORTBROVIK(name, checkDate, postDate, batch, chain, failed);
    links::DisposeBrovikLinks(chain);
    if (failed || batch.empty()) return false;

    FSSpec file{};
    OSErr err = ExchangeFile(folder, file);
    if (err != noErr) {
        links::iif::ReportFileError(err, "finding the exchange file.  Nothing was posted.");
        return false;
    }
    LongInt start = 0;
    err = AppendBatch(file, batch, start);
    if (err != noErr) {
        const std::string what = "writing the exchange file \"" + FileName(file) + "\".  Nothing was posted.";
        links::iif::ReportFileError(err, what.c_str());
        return false;
    }
    // The range is half open: a start of 1000 and a batch of 250 bytes give an end of 1250, which
    // is also where the next batch would begin.
    const LongInt end = start + LongInt(batch.size());

    // The review is given the batch's byte range in the exchange file, which is why the records
    // are appended before the user has agreed to them.
    if (!ReviewBatch(folder, start, end)) {
        err = Withdraw(file, start);
        if (err != noErr) {
            const std::string what = "removing the declined records from \"" + FileName(file) +
                                     "\".  Brovik does not read them: they are not indexed.";
            links::iif::ReportFileError(err, what.c_str());
        }
        return false;
    }

    BrovikidxRec index{};
    index.companyName = QUICKBOOKSLINK_BROVIKCONAME;
    index.start = start;
    index.end = end;
    index.option = option ? 1 : 0;
    err = AddIndex(file, index);
    if (err != noErr) {
        Withdraw(file, start);
        const std::string what = "recording the records in \"" + FileName(file) + "\".  Nothing was posted.";
        links::iif::ReportFileError(err, what.c_str());
        return false;
    }
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    links::NoteExportedFile(file);

    // Marking waits until the index is written, so a check is not marked for a batch that was
    // withdrawn. If marking fails, the batch stays and the message warns of a second posting.
    if (liabilities) {
        err = links::MarkExported(name, newutils::RegistersFolder(), taken);
        if (err != noErr) {
            Str255 message("Error #" + std::to_string(err) + " marking the posted checks in \"");
            message += name;
            message += Str255("\".  They were posted, but are not marked as posted and would be posted again.");
            utilities::StopMessage(message);
        }
    }

    if (!BROVIKLINK_APPLEEVENTSSUPPORTED()) {
        Str255 message("Apple Events are not supported on this computer.  Please run ");
        message += Str255(QUICKBOOKSLINK_LINKTOAPPNAME);
        message += Str255(" and open your database to read in these records.");
        utilities::StopMessage(message);
    } else {
        SendImportRequest(file);
    }
    return true;
}

bool BROVIKLINK_POSTBROVIKLIABILITYCHECKS(LongInt checkDate, LongInt postDate, const Str255& registerName,
                                          const Str255& cashAccount, const Str255& cashName, bool includePosted) {
    // A named object, so that its setting lasts until the call below has returned. An unnamed
    // temporary would end before the posting began.
    const links::brovik::PlainMoney plain;
    return BROVIKLINK_POSTBROVIKPAYROLL(true, registerName, LongWord(checkDate), LongWord(postDate), cashAccount,
                                        cashName, includePosted, false);
}

bool BROVIKLINK_AESENDIDLEPROC(EventRecord& event, LongInt& sleepTime, RgnHandle& mouseRgn) {
    if (BROVIKLINK_AEFIRSTTIME) {
        sleepTime = LongInt(kIdleSleepTicks);
        mouseRgn = nullptr;
        BROVIKLINK_AEFIRSTTIME = false;
    }
    // No key within the sleep time means there is nothing to decide, so the wait goes on.
    if (!WaitNextEvent(keyDownMask, &event, kIdleSleepTicks, nullptr)) return false;
    // The low byte of the message is the character and the byte above it the key code. A message
    // of 0x2F2E therefore gives 0x2E, the period.
    return event.what == keyDown && (event.modifiers & cmdKey) != 0 && (event.message & charCodeMask) == '.';
}
