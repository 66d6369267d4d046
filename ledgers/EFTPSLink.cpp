/*
 * Turns the deposit lines of the Liabilities tab into a text file that a separate forms program
 * opens as a payment coupon. Control enters at EFTPSLINK_HANDLEEFTPS, which runs the tab checks,
 * fills one EFTPSPassRec, settles the form kind and coupon name, writes the file and launches the
 * program last. The checks also set the global date mode, so they have to run before the quarter
 * is copied from it. PassFileText builds the whole text in memory, and it is then written in one
 * call.
 */
#include "ledgers/EFTPSLink.h"

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "reports/framework/RListCustom.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeFile.h"
#include "yearend/FormsLauncher.h"

namespace {

constexpr SmallInt kTabDateField = 3;
constexpr SmallInt kTabPayeeField = 5;
constexpr int kPassLines = 7;

template <std::size_t N>
Str255 Text(const PStr<N>& s) {
    return Str255::fromBytes(s.bytes());
}

// A missing or too short handle gives an empty record, so callers get blank fields instead of
// bytes from beyond the block. The record is copied out, so nobody keeps a pointer into a block
// that may move.
NewCompRec Company() {
    NewCompRec c{};
    if (Handle h = GLOBALVARIABLES_CURRENTCOMPANY; h && GetHandleSize(h) >= Size(sizeof c)) c = *reinterpret_cast<NewCompRec*>(*h);
    return c;
}

version10CompInfoRec MoreCompany() {
    version10CompInfoRec v{};
    if (Handle h = GLOBALVARIABLES_G_VERSION10COMPINFO; h && GetHandleSize(h) >= Size(sizeof v))
        v = *reinterpret_cast<version10CompInfoRec*>(*h);
    return v;
}

// The type word is looked at for employer-paid items (kind 3) alone.
bool IsFuta(LongInt kind, LongInt typeWord) { return kind == 3 && BITCHECKER_CONTISFUTA(typeWord); }

}  // namespace

// ---- Labels ---------------------------------------------------------------------------------

Str255 EFTPSLINK_GETFEDERALPAYMENTLABEL(SmallInt kind, LongInt typeWord) {
    // The tests follow one another without else, so the last one that holds wins: a kind 3 line
    // whose type word passes both the SS and the FUTA test becomes "FUTA Withheld". A line that
    // passes none keeps this default.
    const char* label = "Federal Withheld";
    if (kind == 2 && BITCHECKER_DEDISSS(typeWord)) label = "SS Withheld";
    if (kind == 3 && BITCHECKER_CONTISSS(typeWord)) label = "SS Match";
    if (kind == 2 && BITCHECKER_DEDISMEDICARE(typeWord)) label = "Medi Withheld";
    if (kind == 3 && BITCHECKER_CONTISMEDICARE(typeWord)) label = "Medi Match";
    if (IsFuta(kind, typeWord)) label = "FUTA Withheld";
    if (kind == 1) label = "Advance EIC";
    return Str255(label);
}

Str255 EFTPSLINK_GETSTATEPAYMENTLABEL(SmallInt kind, LongInt typeWord) {
    // The last match wins here too: training overrides unemployment, which overrides disability.
    const char* label = "State Withheld";
    if (kind == 2 && BITCHECKER_DEDISDISABILITY(typeWord)) label = "SDI Tax";
    if (kind == 3 && BITCHECKER_CONTISDISABILITY(typeWord)) label = "SDI Tax";
    if (kind == 2 && BITCHECKER_DEDISUNEMP(typeWord)) label = "UI Tax";
    if (kind == 3 && BITCHECKER_CONTISSUTA(typeWord)) label = "UI Tax";
    if (kind == 2 && BITCHECKER_DEDISTRAINING(typeWord)) label = "ETT Tax";
    if (kind == 3 && BITCHECKER_CONTISTRAINING(typeWord)) label = "ETT Tax";
    return Str255(label);
}

// ---- The pass file --------------------------------------------------------------------------

void EFTPSLINK_EFTPSRFUCHECKLINEFORTEXT(Str255& text) {
    text = Str255::fromBytes(yearend::EscapeExchangeField(text.bytes()));
}

void EFTPSLINK_EFTPSRFUPUTLINE(const Str255& text, std::string& out, bool endOfLine) {
    Str255 escaped = text;
    EFTPSLINK_EFTPSRFUCHECKLINEFORTEXT(escaped);
    out += escaped.bytes();
    out += endOfLine ? '\r' : '\t';
}

namespace eftpslink {

SmallInt FormKind(const EFTPSPassRec& pass, bool isState) {
    if (isState) return 3;
    bool any = false;
    // The first non-zero line that is not FUTA settles on 4. A single FUTA line of 5600 among
    // zeros gives 3; adding one withholding line gives 4, and so do seven zeros, because any stays
    // false.
    for (int i = 0; i < kPassLines; ++i) {
        if (pass.amounts[i] == 0) continue;
        if (!IsFuta(pass.kinds[i], pass.typeWords[i])) return 4;
        any = true;
    }
    return any ? 3 : 4;
}

void SetReportPeriod(SmallInt period, SmallInt year) {
    DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    p.year = year;
    // Codes 2 to 5 are quarters 1 to 4, 6 to 17 are months 1 to 12, and 18 upwards are days from
    // 1. Code 11 gives month 6 and quarter (11 - 6) / 3 + 1 = 2. The day and year-to-date branches
    // leave month and quarter as they were.
    if (period >= 2 && period <= 5) {
        p.mode = DateMode::Quarter;
        p.quarter = SmallInt(period - 1);
    } else if (period >= 6 && period <= 17) {
        p.mode = DateMode::Month;
        p.month = SmallInt(period - 5);
        p.quarter = SmallInt((period - 6) / 3 + 1);
    } else if (period > 17) {
        p.mode = DateMode::Day;
        p.day = SmallInt(period - 17);
    } else {
        p.mode = DateMode::YTD;
    }
}

std::string PassFileText(const EFTPSPassRec& pass, bool isState) {
    std::string out;
    {
        // The version and period lines are those of every exchange file.
        yearend::ExchangeCapture capture;
        RFUNIVERSALEXPORTER_WRITEVERSION(0);
        RFUNIVERSALEXPORTER_WRITEDATEINFO(0);
        out = capture.bytes();
    }
    const NewCompRec c = Company();
    const version10CompInfoRec v = MoreCompany();
    // The CMP line goes by position: fields not set here stay empty but still get their separator,
    // so each value must keep its index. Index 29 closes the line with CR.
    Str255 cmp[30];
    cmp[0] = Str255("CMP");
    cmp[1] = Text(c.name);
    cmp[2] = Text(c.name2);
    cmp[3] = Text(c.address);
    cmp[4] = Text(v.address2);
    cmp[5] = Text(c.city);
    cmp[6] = Text(c.state);
    cmp[9] = Text(c.zip);
    cmp[16] = Text(c.phone);
    cmp[18] = Text(v.fax);
    cmp[20] = Text(c.ein);
    cmp[21] = Str255("000-0000");
    cmp[22] = Str255("000-0000");
    cmp[23] = Text(v.contactTitle);
    cmp[24] = Text(v.contact);
    cmp[25] = Text(v.contactPhone);
    cmp[28] = Str255("0");
    cmp[29] = Str255("7000.00");
    for (int i = 0; i < 30; ++i) EFTPSLINK_EFTPSRFUPUTLINE(cmp[i], out, i == 29);
    for (int i = 0; i < kPassLines; ++i) {
        if (pass.amounts[i] == 0) continue;
        const SmallInt kind = SmallInt(pass.kinds[i]);
        EFTPSLINK_EFTPSRFUPUTLINE(Str255("FRC"), out, false);
        EFTPSLINK_EFTPSRFUPUTLINE(isState ? EFTPSLINK_GETSTATEPAYMENTLABEL(kind, pass.typeWords[i])
                                          : EFTPSLINK_GETFEDERALPAYMENTLABEL(kind, pass.typeWords[i]),
                                  out, false);
        EFTPSLINK_EFTPSRFUPUTLINE(Str255(yearend::ExchangeMoney(pass.amounts[i])), out, true);
    }
    if (!isState) {
        EFTPSLINK_EFTPSRFUPUTLINE(Str255("FRC"), out, false);
        EFTPSLINK_EFTPSRFUPUTLINE(Str255(pass.formKind == 4 ? "CB_941" : "CB_940"), out, false);
        EFTPSLINK_EFTPSRFUPUTLINE(Str255("1"), out, true);
    }
    return out;
}

}  // namespace eftpslink

OSErr EFTPSLINK_CREATEEFTPSRFU(const EFTPSPassRec& pass, const Str255& fileName, bool isState) {
    LongInt folder = 0;
    OSErr err = yearend::ExchangeFolder(folder);
    if (err != noErr) return err;
    const std::string text = eftpslink::PassFileText(pass, isState);
    FSSpec spec{};
    err = FSMakeFSSpec(kVolumeRefNum, folder, fileName, &spec);
    // fnfErr means that the name is free and spec can be used to create the file. created is
    // remembered so that a failed write deletes only a file this call made, not an earlier one.
    const bool created = err == fnfErr;
    if (created) err = FSpCreate(&spec, FourCC("DivA"), FourCC("TEXT"), 0);
    if (err != noErr) return err;
    // The file layer writes beside the old file and swaps the new one in at
    // the close, only when every write went through.
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) {
        // Empties the fork first, so that a shorter text leaves no end of the old one behind.
        err = SetEOF(ref, 0);
        LongInt count = LongInt(text.size());
        if (err == noErr) err = FSWrite(ref, &count, text.data());
        // The close runs after a failed write too, and its own error counts, because the new file
        // takes the old one's place only there.
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err != noErr && created) FSpDelete(&spec);
    return err;
}

// ---- The hand-off ---------------------------------------------------------------------------

bool EFTPSLINK_LIABILITYPREFLIGHT(SmallInt period) {
    bool ok = true;
    const Str255 dateText = v9checkroutines::TabFieldText(kTabDateField);
    LongWord seconds = 0;
    if (!UTILITIES_STRINGTOSECONDS(dateText, seconds)) {
        utilities::StopMessage(Str255("I can't turn \"" + dateText.utf8() + "\" into a date.  Please try again."));
        ok = false;
    }
    if (v9checkroutines::TabFieldText(kTabPayeeField).empty()) {
        utilities::StopMessage(Str255("Please fill in the \"Pay to the order of\" field of the window."));
        ok = false;
    }
    // The global date mode changes only when both checks passed, so a refused deposit leaves the
    // period as it was.
    if (ok) eftpslink::SetReportPeriod(period, EFTPSLINK_EFTPSYEAR);
    return ok;
}

bool EFTPSLINK_HANDLEEFTPS(const LongArray5& amounts, const LongArray5& kinds, const LongArray5& typeWords,
                           SmallInt period, bool isState, const Str255& stateItemName, SmallInt couponId) {
    if (!EFTPSLINK_LIABILITYPREFLIGHT(period)) return false;
    EFTPSPassRec pass;
    pass.ein = Text(Company().ein);
    for (int i = 0; i < kPassLines; ++i) {
        pass.amounts[i] = amounts[std::size_t(i)];
        pass.kinds[i] = kinds[std::size_t(i)];
        pass.typeWords[i] = typeWords[std::size_t(i)];
    }
    pass.formKind = eftpslink::FormKind(pass, isState);
    pass.quarter = GLOBALVARIABLES_THEDATEMODE.quarter;
    const Str255 coupon =
        isState ? RLISTCUSTOM_GETSTATEPAYMENTCOUPON(stateItemName, couponId) : Str255(kFederalCouponForm);
    if (coupon.empty()) return false;
    const Str255 fileName = yearend::ExchangeFileName(coupon.bytes(), ".ouf");
    if (const OSErr err = EFTPSLINK_CREATEEFTPSRFU(pass, fileName, isState); err != noErr) {
        utilities::StopMessage(Str255("The payment file for the forms program could not be written (error " +
                                      std::to_string(err) + "), so the coupon was not opened."));
        return false;
    }
    return LaunchZavurozarWithForm(coupon, 0);
}
