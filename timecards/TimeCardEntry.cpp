// Entering punches: the key filter and the readers of the grid's date, time,
// hours and income-source texts.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dates.h"
#include "platform/Sound.h"
#include "timecards/Nimbler.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "ui/BassTextSupport.h"
#include "ui/Utilities.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAP(char c) { return c == 'A' || c == 'a' || c == 'P' || c == 'p'; }
bool Decimal() { return (LongWord(timecard::RuleFlags()) >> tcDecimalHours) & 1u; }
bool Clock24() { return (LongWord(timecard::RuleFlags()) >> tc24HourClock) & 1u; }

// Tokens of digits and the given letters.
std::vector<std::string> Tokens(std::string_view text, bool withM) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (IsDigit(c) || IsAP(c) || (withM && (c == 'M' || c == 'm'))) {
            cur += c;
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

SmallInt Number(const std::string& token) {
    long v = 0;
    for (char c : token) {
        if (!IsDigit(c)) break;
        v = std::min(v * 10 + (c - '0'), 32767L);
    }
    return SmallInt(v);
}

struct TimeParts {
    SmallInt hour = 0;
    SmallInt minute = 0;
    char suffix = 0;  // the first letter of the last token, or 0
};

// Token reading of a time text: the hour, the minute (a second token that
// begins with a letter is minute 0; in decimal mode one digit counts ten
// times) and the suffix letter.
TimeParts ReadParts(std::string_view text) {
    TimeParts t;
    const auto tokens = Tokens(text, false);
    if (!tokens.empty()) t.hour = Number(tokens[0]);
    if (tokens.size() > 1 && !IsAP(tokens[1][0])) {
        t.minute = Number(tokens[1]);
        if (Decimal() && tokens[1].size() == 1) t.minute = SmallInt(t.minute * 10);
    }
    if (!tokens.empty())
        for (char c : tokens.back())
            if (IsAP(c)) {
                t.suffix = c;
                break;
            }
    return t;
}

// The strict reading of a typed time: blanks around it; the hour, one or two
// digits; optionally ":" or "." and the minute, one or two digits; optionally
// blanks and "A" or "P" (either case), perhaps followed by "M". The hour is 0
// to 23 without a letter and 1 to 12 with one; on the 24-hour clock no letter
// is taken. The minute is 0 to 59; in decimal mode it is hundredths, 0 to 99,
// a single digit counting ten times. Anything else ("25:00", "12:61", "1a:00",
// "830") is no time of day: false, and t is untouched.
bool ParseTime(std::string_view s, TimeParts& t) {
    std::size_t i = 0;
    auto blanks = [&] {
        while (i < s.size() && s[i] == ' ') ++i;
    };
    auto digits = [&](LongInt high, LongInt& value, std::size_t& count) {
        const std::size_t from = i;
        while (i < s.size() && IsDigit(s[i]) && i - from < 2) ++i;
        count = i - from;
        return count > 0 && utilities::ReadWholeNumber(Str255::fromBytes(s.substr(from, count)), value, 0, high);
    };
    TimeParts read;
    LongInt hour = 0, minute = 0;
    std::size_t count = 0;
    blanks();
    if (!digits(23, hour, count)) return false;
    if (i < s.size() && (s[i] == ':' || s[i] == '.')) {
        ++i;
        if (!digits(Decimal() ? 99 : 59, minute, count)) return false;
        if (Decimal() && count == 1) minute *= 10;
    }
    blanks();
    if (i < s.size() && IsAP(s[i])) {
        read.suffix = s[i++];
        if (i < s.size() && (s[i] == 'M' || s[i] == 'm')) ++i;
        blanks();
        if (Clock24() || hour < 1 || hour > 12) return false;
    }
    if (i != s.size()) return false;
    read.hour = SmallInt(hour);
    read.minute = SmallInt(minute);
    t = read;
    return true;
}

// The 12-hour rules of the hours computation: P adds 12 unless the hour is
// 12, A with 12 gives 0, no letter adds 12 to an hour below 7.
SmallInt TwentyFourHour(const TimeParts& t) {
    if (Clock24()) return t.hour;
    if (t.suffix == 'P' || t.suffix == 'p') return t.hour == 12 ? t.hour : SmallInt(t.hour + 12);
    if (t.suffix == 'A' || t.suffix == 'a') return t.hour == 12 ? SmallInt(0) : t.hour;
    return t.hour < 7 ? SmallInt(t.hour + 12) : t.hour;
}

SmallInt Hundredths(SmallInt minute) {
    return Decimal() ? minute : SmallInt(UTILITIES_ROUND(double(minute) / 60.0 * 100.0));
}

std::string TwoDigits(long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// The field before field in the grid's list, or nil.
BassTextHndl FieldBefore(BassTextHndl field, int steps) {
    std::vector<BassTextHndl> all;
    for (BassTextHndl f = TIMECARD_FIRSTTCTEXT; f; f = (**f).next) all.push_back(f);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == field) return i >= std::size_t(steps) ? all[i - std::size_t(steps)] : nullptr;
    return nullptr;
}

Str255 TextOf(BassTextHndl field) {
    Str255 text;
    UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
    return text;
}
void SetTextOf(BassTextHndl field, Str255 text) { UTILITIES_TEXTFIELDSTRING((**field).te, text, false); }

}  // namespace

namespace timecard {

LongInt RuleFlags() { return tcutils::Rules().flags; }

// The strict reading of a typed date: blanks around it; the day alone, the
// month and the day (of this year), or the month, the day and the year, each
// part one or two digits (the year two or four) and one "/", "-" or "." between
// them. Anything else ("1,2,3", "12/04/26/99", "12//4") is no date: false,
// and text is left as typed.
bool ReadDateText(Str255& text) {
    std::string_view s = text.bytes();
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) {
        // Blanks only: the field is empty.
        if (!text.bytes().empty()) text = Str255();
        return true;
    }
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && IsDigit(s[i])) continue;
        if (i < s.size() && s[i] != '/' && s[i] != '-' && s[i] != '.') return false;
        parts.push_back(s.substr(from, i - from));
        from = i + 1;
    }
    if (parts.size() > 3) return false;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::size_t n = parts[k].size();
        if (n == 0 || n > 4 || (n > 2 && (k < 2 || n != 4))) return false;
    }
    auto number = [](std::string_view digits) { return std::atol(std::string(digits).c_str()); };
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    long month = today.month, day = today.day, year = today.year;
    if (parts.size() == 1) {
        day = number(parts[0]);
    } else {
        month = number(parts[0]);
        day = number(parts[1]);
        if (parts.size() == 3) year = number(parts[2]);
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    // The year as two digits or as a whole year that can be stored; the day
    // must be on the calendar (no 30 February).
    if (year >= 100 && (year < utilities::kFirstYear || year > utilities::kLastYear)) return false;
    const long fullYear = year >= 100 ? year : year < 40 ? 2000 + year : 1900 + year;
    if (!utilities::IsStorableDate(SmallInt(fullYear), SmallInt(month), SmallInt(day))) return false;
    text = Str255((std::to_string(month) + "/" + std::to_string(day) + "/" + TwoDigits(fullYear % 100)).c_str());
    return true;
}

std::string DateProblem(const Str255& text) {
    return "The date \"" + text.utf8() +
           "\" is not a date on the calendar.  Please type the month, day and year as MM/DD/YY, such as 12/31/26 "
           "(the day alone, or the month and day, for this month or this year).";
}

bool ReadTimeText(Str255& text, const Str255* previous) {
    std::string s(text.bytes());
    if (s.empty()) return true;
    TimeParts t;
    if (!ParseTime(s, t)) return false;  // kept as typed
    if (t.suffix == 0) {
        bool pm = false;
        if (previous) {
            const auto tokens = Tokens(previous->bytes(), true);
            const SmallInt prevHour = tokens.size() > 0 ? Number(tokens[0]) : SmallInt(0);
            const SmallInt prevMinute = tokens.size() > 1 ? Number(tokens[1]) : SmallInt(0);
            std::string last = tokens.empty() ? std::string() : tokens.back();
            if (!last.empty() && !IsAP(last[0])) last.erase(0, 1);
            const bool afternoon = last.size() == 2 && (last[0] == 'P' || last[0] == 'p') &&
                                   (last[1] == 'M' || last[1] == 'm');
            if (t.hour == 12) pm = !afternoon;
            else if (t.hour == prevHour && t.minute < prevMinute) pm = !afternoon;
            else if (afternoon) pm = t.hour >= prevHour || prevHour == 12;
            else pm = prevHour > t.hour;
        } else {
            pm = t.hour < 7 || t.hour == 12;
        }
        t.suffix = pm ? 'P' : 'A';
    }
    if (Clock24()) return true;  // kept as typed
    SmallInt hour = t.hour;
    if ((t.suffix == 'P' || t.suffix == 'p') && hour < 12) hour = SmallInt(hour + 12);
    if ((t.suffix == 'A' || t.suffix == 'a') && hour == 12) hour = 0;
    const SmallInt minute = t.minute;
    const SmallInt shown = hour % 12 == 0 ? SmallInt(12) : SmallInt(hour % 12);
    text = Str255((std::to_string(shown) + (Decimal() ? "." : ":") + TwoDigits(minute) + (hour < 12 ? " AM" : " PM"))
                      .c_str());
    return true;
}

std::string TimeProblem(const Str255& text) {
    TimeParts t;
    if (text.size() == 0 || ParseTime(text.bytes(), t)) return std::string();
    const std::string part = Decimal() ? "the hundredths (0 to 99)" : "the minutes (0 to 59)";
    const std::string sample = Clock24() ? (Decimal() ? "17.50" : "17:30") : (Decimal() ? "8.50 AM" : "8:30 AM");
    return "The time \"" + text.utf8() + "\" is not a time of day.  Please type the hour (" +
           (Clock24() ? std::string("0 to 23") : std::string("0 to 23, or 1 to 12 with AM or PM")) + ") and " + part +
           ", such as " + sample + ".";
}

void SplitDuration(const Str255& text, SmallInt& hours, SmallInt& hundredths) {
    std::string_view s = text.bytes();
    hours = hundredths = 0;
    bool negative = false;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    long whole = 0;
    std::size_t i = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) whole = std::min(whole * 10 + (s[i] - '0'), 32767L);
    long part = 0;
    if (i < s.size() && (s[i] == '.' || s[i] == ':' || s[i] == ',')) {
        ++i;
        int digits = 0;
        for (; i < s.size() && IsDigit(s[i]) && digits < 2; ++i, ++digits) part = part * 10 + (s[i] - '0');
        if (digits == 1) part *= 10;
    }
    hours = SmallInt(negative ? -whole : whole);
    hundredths = SmallInt(negative ? -part : part);
}

Str255 HoursText(SmallInt hours, SmallInt hundredths) {
    const bool negative = hours < 0 || hundredths < 0;
    return Str255(((negative ? "-" : "") + std::to_string(std::abs(hours)) + "." + TwoDigits(std::abs(hundredths)))
                      .c_str());
}

bool ReadHoursText(Str255& text) {
    if (text.size() == 0) return true;
    // Hours of one day, 0.00 to 23.99, read strictly ("40,5", "-60" and
    // "1.2.3" are refused and left as typed); ":" stands for the point.
    std::string s(text.bytes());
    std::replace(s.begin(), s.end(), ':', '.');
    LongInt value = 0;
    if (!utilities::ReadFixedPoint(Str255::fromBytes(s), 2, value, 0, 2399)) return false;
    text = HoursText(SmallInt(value / 100), SmallInt(value % 100));
    return true;
}

void SplitTime(const Str255& text, SmallInt& hour, SmallInt& minute) {
    const TimeParts t = ReadParts(text.bytes());
    hour = t.hour;
    minute = t.minute;
    if (Clock24()) return;
    bool onlyDigits = true;
    for (char c : text.bytes()) onlyDigits = onlyDigits && (IsDigit(c) || c == ':');
    const bool afternoon = t.suffix == 'P' || t.suffix == 'p' || (onlyDigits && hour < 7);
    if (!afternoon && hour == 12) hour = 0;
    else if (afternoon && hour != 12) hour = SmallInt(hour + 12);
}

bool HoursBetween(const Str255& in, const Str255& out, Str255& hours) {
    if (in.size() == 0) return false;
    const TimeParts a = ReadParts(in.bytes()), b = ReadParts(out.bytes());
    P7TCRec rec{};
    // The times as the window stores them, on a carrier day: a time out
    // before the time in lies on the next day.
    const LongWord day = LongWord(platform::MacSeconds(2004, 3, 25));
    rec.inPart = Hundredths(a.minute);
    rec.outPart = Hundredths(b.minute);
    rec.timeIn = day + LongWord(TwentyFourHour(a) % 24) * 3600 + LongWord(rec.inPart) * 36;
    rec.timeOut = day + LongWord(TwentyFourHour(b) % 24) * 3600 + LongWord(rec.outPart) * 36;
    if (rec.timeOut < rec.timeIn) rec.timeOut += 86400;
    RefigureOne(rec);
    hours = HoursText(rec.hours, rec.hundredths);
    return true;
}

Str255 DateText(LongWord seconds) { return utilities::ShortDateText(seconds); }

Str255 ClockText(LongWord seconds, SmallInt part) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    const std::string minute = TwoDigits(Decimal() ? part : d.minute);
    const std::string sep = Decimal() ? "." : ":";
    if (Clock24()) return Str255((std::to_string(d.hour) + sep + minute).c_str());
    const int shown = d.hour % 12 == 0 ? 12 : d.hour % 12;
    return Str255((std::to_string(shown) + sep + minute + (d.hour < 12 ? " AM" : " PM")).c_str());
}

}  // namespace timecard

bool TIMECARD_CHECKTEXT(BassTextHndl field, SmallInt ch, bool) {
    if (basstext::TextLength(field) >= (**field).maxLength) {
        if (basstext::HasSelection(field)) return true;
        SysBeep(1);
        return false;
    }
    const char c = char(ch);
    auto in = [c](const char* set) { return std::string_view(set).find(c) != std::string_view::npos; };
    switch ((**field).inputKind) {
    case 0: return !((ch == 3 || ch == 13) && !basstext::IsMultiLine(field));
    case 1: return IsDigit(c) || in(" ',-./;T\\t");
    case 2: return IsDigit(c) || in(",-.");
    case 3:
    case 5: return IsDigit(c) || in(",-");
    case 6: return IsDigit(c);
    // A time: the hour and minute digits and their separator, blanks, and
    // on the 12-hour clock "A", "P" and "M" ("+" and "-" type PM and AM).
    case tcFieldTime: return IsDigit(c) || in(" :.") || (!Clock24() && (IsAP(c) || in("Mm+-")));
    default: return true;
    }
}

bool TIMECARD_RESETTEXT(BassTextHndl field) {
    Str255 text = TextOf(field);
    bool valid = true;
    switch ((**field).inputKind) {
    case tcFieldDate:
        valid = timecard::ReadDateText(text);
        break;
    case tcFieldHours:
        valid = timecard::ReadHoursText(text);
        break;
    case tcFieldTime: {
        BassTextHndl before = FieldBefore(field, 1);
        Str255 previous;
        if (before && (**before).inputKind == tcFieldTime) previous = TextOf(before);
        valid = timecard::ReadTimeText(text, before && (**before).inputKind == tcFieldTime ? &previous : nullptr);
        break;
    }
    default:
        return true;
    }
    if (text.bytes() != TextOf(field).bytes()) SetTextOf(field, text);
    return valid;
}

bool TIMECARD_CALCTCHOURS(BassTextHndl hoursField) {
    BassTextHndl out = FieldBefore(hoursField, 1);
    BassTextHndl in = FieldBefore(hoursField, 2);
    if (!in || !out) return false;
    Str255 hours;
    if (!timecard::HoursBetween(TextOf(in), TextOf(out), hours)) return false;
    SetTextOf(hoursField, hours);
    return true;
}

SmallInt TIMECARD_RETURNTCJOBNUM(const Str255& text) {
    if (text.size() == 0) return -1;
    return NIMBLER_SEARCHNIMBLTEXT(text, TIMECARD_FIRSTSEARCH);
}

Str255 TIMECARD_RETURNTCJOB(SmallInt code) { return NIMBLER_RETURNTITLEFROMRESID(code, TIMECARD_FIRSTSEARCH); }
