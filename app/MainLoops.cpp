#include "app/MainLoops.h"

#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "platform/Dates.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

Point MAINLOOPS_EXPWINDOW = {kExpandedWindowHeight, kExpandedWindowWidth};
Cursor MAINLOOPS_IBEAM = {};

namespace {

constexpr ResType kTextAppType = FourCC("LkAp");
constexpr ResType kHolidayType = FourCC("Hldz");
constexpr ResType kV10PrefsType = FourCC("V10p");
constexpr ResType kTimeCardType = FourCC("TcDf");
constexpr ResID kWindowSizeID = 129;
constexpr const char* kSupplementalPrefsName = "Supplemental Prefs";
// The older holiday record 'Hldz' 128 holds at least its flag word at 70.
constexpr Size kOlderHolidaySize = 74;

void Reset() {
    MAINLOOPS_EXPWINDOW = Point{kExpandedWindowHeight, kExpandedWindowWidth};
    MAINLOOPS_IBEAM = Cursor{};
}
const GlobalReset kResetMainLoops(&Reset);

// The text cursor: an I-beam, hot spot at its waist.
Cursor IBeamCursor() {
    Cursor c{};
    const uint16_t rows[16] = {0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
                               0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0280, 0x0C60};
    for (int k = 0; k < 16; ++k) {
        c.data[k] = rows[k];
        c.mask[k] = rows[k];
    }
    c.hotSpot = Point{8, 7};
    return c;
}

uint16_t BE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Copies up to size bytes of a handle into a record; the rest of the record is zero.
template <typename T>
void CopyInto(T& record, Handle h) {
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    std::memcpy(static_cast<void*>(&record), *h, std::min<std::size_t>(sizeof record, std::size_t(GetHandleSize(h))));
}

void LoadHolidaySettings() {
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kHolidayType, 129, "AutoHolidayHndl")) {
        if (GetResourceSizeOnDisk(h) != LongInt(sizeof(AutoHolidayRec))) NEWPREFS_CONVERTTONEWHOLIDAYPREFS(h);
        if (h) {
            CopyInto(NEWPREFS_AUTOHOLIDAYS, h);
            // The converted record is no longer the file's resource.
            if (HomeResFile(h) != -1)
                ReleaseResource(h);
            else
                DisposeHandle(h);
        }
        return;
    }
    // The older layout: its numbers are converted here field by field.
    if (Handle old = PAYROLLVARIABLES_ADJGET1RESOURCE(kHolidayType, 128, "raw data")) {
        if (GetHandleSize(old) >= kOlderHolidaySize) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(*old);
            AutoHolidayRec& rec = NEWPREFS_AUTOHOLIDAYS;
            std::memset(static_cast<void*>(&rec), 0, sizeof rec);
            for (int k = 0; k < 15; ++k) rec.holidayDays[k] = SmallInt(BE16(p + 2 * k));
            for (int k = 0; k < 10; ++k) rec.extraDates[k] = BE32(p + 30 + 4 * k);
            rec.flags = LongInt(BE32(p + 70));
            for (int k = 0; k < 10; ++k) rec.extraHours[k] = kDefaultExtraHolidayHours;
            rec.year = kHolidayBaseYear;
            ReleaseResource(old);
            return;
        }
        ReleaseResource(old);
    }
    MAINLOOPS_LOADHOLIDAYS();
}

// 'TcDf' 129 of a new installation: built from today.
void BuildTimeFrame() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    TCDateRec& frame = TCUTILS_GLOBALTCTIMEFRAME;
    frame = TCDateRec{};
    frame.choice = 1;
    frame.month = today.month;
    frame.quarter = SmallInt((today.month - 1) / 3 + 1);
    frame.date8 = frame.date12 = frame.date16 = LongWord(now);
}

// A password set, read or created (written at once). False when no memory
// could be had for a new set.
bool LoadSecuritySet(ResID id, SecurityRec& set, bool& found) {
    set = SecurityRec{};
    found = false;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(newprefs::kSecurityResType, id, "SecurityHndl")) {
        CopyInto(set, h);
        found = true;
        ReleaseResource(h);
        return true;
    }
    // A new set; without memory for it the run cannot go on.
    return newprefs::PutResource(newprefs::kSecurityResType, id, kSupplementalPrefsName, &set, sizeof set,
                                 "SecurityHndl") != memFullErr;
}

// The password sets and the passwords. Passwords of the older form are
// carried over, written to their own resource at once, and their words are
// cleared in the sets, which are written again.
bool LoadSecurity(bool forkOpen) {
    // A damaged file's passwords are unknown: nobody signs in, the default
    // password least of all, and nothing is written over them.
    if (!forkOpen || newprefs::PayDefaultsDamaged()) {
        GLOBALVARIABLES_THESECURITY = SecurityRec{};
        GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
        if (newprefs::PayDefaultsDamaged())
            newprefs::LoadNoPasswords();
        else
            newprefs::SetDefaultPasswords();
        return true;
    }
    bool foundMain = false;
    bool foundSecond = false;
    if (!LoadSecuritySet(newprefs::kMainSecurityID, GLOBALVARIABLES_THESECURITY, foundMain)) return false;
    if (!LoadSecuritySet(newprefs::kSecondSecurityID, GLOBALVARIABLES_SECONDARYSEC, foundSecond)) return false;
    const newprefs::PasswordSource source = newprefs::LoadPasswords(foundMain ? &GLOBALVARIABLES_THESECURITY : nullptr,
                                                                    foundSecond ? &GLOBALVARIABLES_SECONDARYSEC : nullptr);
    newprefs::SettleAccessBits(GLOBALVARIABLES_THESECURITY);
    if (source != newprefs::PasswordSource::Stored) newprefs::WritePasswordResource();
    const bool older = newprefs::HoldsOlderPasswords(GLOBALVARIABLES_THESECURITY) ||
                       newprefs::HoldsOlderPasswords(GLOBALVARIABLES_SECONDARYSEC);
    newprefs::ClearOlderPasswordWords(GLOBALVARIABLES_THESECURITY);
    newprefs::ClearOlderPasswordWords(GLOBALVARIABLES_SECONDARYSEC);
    // The older words leave the file only once the passwords are safe in their own resource.
    if (older && newprefs::Password(newprefs::PasswordRole::FullAccess).kind != newprefs::PasswordKind::None) {
        newprefs::PutResource(newprefs::kSecurityResType, newprefs::kMainSecurityID, kSupplementalPrefsName,
                              &GLOBALVARIABLES_THESECURITY, sizeof(SecurityRec), "SecurityHndl");
        newprefs::PutResource(newprefs::kSecurityResType, newprefs::kSecondSecurityID, kSupplementalPrefsName,
                              &GLOBALVARIABLES_SECONDARYSEC, sizeof(SecurityRec), "SecurityHndl");
    }
    return true;
}

}  // namespace

bool MAINLOOPS_LOADSUPPLPREFS() {
    newprefs::PayDefaultsFork fork;
    const bool open = fork.ok();

    // 1.
    GLOBALVARIABLES_G_EXTERNALTEXTAPP = ExternalTEXTAppRec{};
    if (open) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kTextAppType, 128, "ExternalTEXTAppHndl")) {
            CopyInto(GLOBALVARIABLES_G_EXTERNALTEXTAPP, h);
            ReleaseResource(h);
        }
    }
    // 2.
    if (open)
        LoadHolidaySettings();
    else
        MAINLOOPS_LOADHOLIDAYS();
    // 3. and 4.
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = false;
    GLOBALVARIABLES_G_V10PREFFLAGS = 0;
    if (open) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kV10PrefsType, 129, "LongHandle")) {
            GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;
            ReleaseResource(h);
        }
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kV10PrefsType, 128, "LongHandle")) {
            if (GetHandleSize(h) >= 4) GLOBALVARIABLES_G_V10PREFFLAGS = **TypedHandle<LongInt>(h);
            ReleaseResource(h);
        }
    }
    // 5.
    Handle frame = open ? PAYROLLVARIABLES_ADJGET1RESOURCE(kTimeCardType, 129, "TCDateHndl") : nullptr;
    if (frame) {
        CopyInto(TCUTILS_GLOBALTCTIMEFRAME, frame);
        ReleaseResource(frame);
    } else {
        BuildTimeFrame();
    }
    // 6. The rules' handle is kept detached from the file.
    if (NEWPREFS_TCDEFAULTS) DisposeHandle(NEWPREFS_TCDEFAULTS);
    NEWPREFS_TCDEFAULTS = nullptr;
    if (Handle rules = open ? PAYROLLVARIABLES_ADJGET1RESOURCE(kTimeCardType, 128, "TimeCardHndl") : nullptr) {
        DetachResource(rules);
        const Size size = GetHandleSize(rules);
        if (size < Size(sizeof(TimeCardRec))) {
            SetHandleSize(rules, sizeof(TimeCardRec));
            if (MemError() == noErr) std::memset(*rules + size, 0, sizeof(TimeCardRec) - std::size_t(size));
        }
        if (GetHandleSize(rules) >= Size(sizeof(TimeCardRec)))
            NEWPREFS_TCDEFAULTS = rules;
        else
            DisposeHandle(rules);
    }
    if (!NEWPREFS_TCDEFAULTS) NEWPREFS_TCDEFAULTS = newprefs::NewDefaultTimeCardRules();
    // 7.
    if (!LoadSecurity(open)) return false;
    // 8.
    MAINLOOPS_EXPWINDOW = Point{kExpandedWindowHeight, kExpandedWindowWidth};
    if (open) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(newprefs::kSecurityResType, kWindowSizeID, "PointHndl")) {
            if (GetHandleSize(h) >= Size(sizeof(Point))) MAINLOOPS_EXPWINDOW = **TypedHandle<Point>(h);
            ReleaseResource(h);
            const Rect drag = CARBONSUPPORT_GETDRAGRECT();
            if (MAINLOOPS_EXPWINDOW.v > (drag.bottom - drag.top) - 30) MAINLOOPS_EXPWINDOW.v = kExpandedWindowHeight;
        }
    }
    // 9.
    fork.close();
    MAINLOOPS_IBEAM = IBeamCursor();
    newprefs::SetSupplementalPrefsLoaded(true);
    return true;
}

void MAINLOOPS_LOADHOLIDAYS() {
    AutoHolidayRec& rec = NEWPREFS_AUTOHOLIDAYS;
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    // (Fields of the packed record are written by value, never through a reference.)
    for (int k = 0; k < 10; ++k) rec.extraHours[k] = kDefaultExtraHolidayHours;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    for (SmallInt k = 1; k <= 10; ++k) {
        Str255 item;
        GetIndString(item, today.year, k);
        // Characters 3 and 4 of the item: the day of the month.
        // (A year without a list gives empty items: an empty part of the item,
        // never a view of nothing, is converted.)
        const std::string_view text = item.bytes();
        const std::string_view day = text.substr(std::min<std::size_t>(2, text.size()), 2);
        long value = 0;
        StringToNum(Str255::fromBytes(day), &value);
        rec.holidayDays[k - 1] = SmallInt(LongWord(value) & 0xFFFF);
    }
    rec.year = kHolidayBaseYear;
}

void MAINLOOPS_CONVERTIDSBACK() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    // The folder references of this system are whole LongInts (a folder's
    // id, or a volume's reference number): none is cut to 16 bits here.
    DefaultBlock& defaults = TheDefaults();
    for (int k = 0; k < 12; ++k) {
        const LongInt id = defaults.fileDirIDs[k];
        if (id != 0) defaults.fileDirIDs[k] = UTILITIES_REFNUMTOID(id);
    }
}
