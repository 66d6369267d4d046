// Check-form rendering: the run state of check printing, drawing a filled
// check form onto a page of the print job (or into the current port for a
// preview), and the small dialogs that belong with it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormDrawing.h"
#include "payrun/CheckFormValues.h"
#include "payrun/CheckFieldValues.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "payrun/StubBooks.h"
#include "platform/Appearance.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Sound.h"
#include "ui/CheckNumbers.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

bool SETPRINTUNIT_PRINTINGALLQUEUE = false;
uint8_t SETPRINTUNIT_MAXPAGES = 0;
uint8_t SETPRINTUNIT_ONPAGE = 1;
bool SETPRINTUNIT_RUNTHROUGHQUEUE = false;
bool SETPRINTUNIT_ABORTED = false;
bool SETPRINTUNIT_TESTPRINTING = false;
bool SETPRINTUNIT_JUSTENTER = false;
bool SETPRINTUNIT_SHOWDATEDLOG = true;

namespace {
void ResetCheckPrintingGlobals() {
    SETPRINTUNIT_PRINTINGALLQUEUE = false;
    SETPRINTUNIT_MAXPAGES = 0;
    SETPRINTUNIT_ONPAGE = 1;
    SETPRINTUNIT_RUNTHROUGHQUEUE = false;
    SETPRINTUNIT_ABORTED = false;
    SETPRINTUNIT_TESTPRINTING = false;
    SETPRINTUNIT_JUSTENTER = false;
    SETPRINTUNIT_SHOWDATEDLOG = true;
}
const GlobalReset kResetCheckPrintingGlobals(&ResetCheckPrintingGlobals);

using checkform::Clamp16;
using checkform::DrawAt;
using checkform::DrawLines;
using checkform::DrawRightAligned;
using checkform::UseFieldFont;

constexpr uint8_t kAnsweredMark = 27;  // a prompt answered for the whole batch
constexpr SmallInt kQuestionAlert = 1041;

// Variable classes and numbers the renderer treats specially.
enum : SmallInt {
    kClassCheck = 4,
    kClassIncomeSlots = 11,
    kClassCheckCopy = 13,
    kClassMICR = 20,
};
enum : LongInt {
    kVarCheckNumber = 5,
    kVarAmountInFigures = 7,
    kVarAmountInWords = 8,
    kVarFirstDetailColumn = 14,
    kVarLastDetailColumn = 19,
    kVarFirstLoanAmount = 21,
    kVarLastLoanAmount = 24,
    kVarBankNameAndAddress = 13,
    kVarExplanation = 11,
    kVarExplanationWithRates = 12,
};

// The last check printed (not drawOnly) found no page of a print job to draw on.
bool gDrewOnNoPage = false;
// The form drawn said that it is a deposit's advice and not negotiable.
bool gSaidNotNegotiable = false;

// A print-all pass that puts several checks on one page.
bool SharedPages() { return SETPRINTUNIT_PRINTINGALLQUEUE && SETPRINTUNIT_MAXPAGES > 0; }

// An income slot whose value stands for zero ("0.00", or "b) 0.00") is not drawn.
bool SlotIsZero(const Str255& value) {
    std::string_view rest = value.bytes();
    if (rest.size() >= 2 && rest[1] == ')') rest.remove_prefix(2);
    return rest == "0.00" || rest == "0.000" || rest == " 0.00" || rest == " 0.000";
}

// The room a text field's value has on its line: up to the next text field
// that starts to its right at about the same height (a column of the stub),
// less a small gap; 0 when nothing follows it.
SmallInt RoomBeside(TemplateHndl list, TemplateHndl field) {
    const TemplateRec& r = (**field).rec;
    const SmallInt reach = std::max<SmallInt>(SmallInt(r.fontSize), 9);
    long next = 0;
    for (TemplateHndl f = list; f; f = (**f).next) {
        const TemplateRec& o = (**f).rec;
        if (f == field || o.kind < 0 || o.kind > kTemplateFixedText2 || o.left <= r.left) continue;
        if (std::abs(long(o.top) - long(r.top)) >= reach) continue;
        if (next == 0 || o.left < next) next = o.left;
    }
    return next == 0 ? SmallInt(0) : Clamp16(std::max(1L, next - long(r.left) - 6));
}

// Draws a value in the room it has: a text wider than the room (a long name
// before the next column) is drawn in a smaller size until it fits, down to
// 6 points, rather than over the next column; what is still wider at 6
// points (a name of wide capitals) ends with the last character that fits.
void DrawInRoom(const Str255& value, SmallInt room) {
    if (room > 0 && StringWidth(value) > room) {
        GrafPtr port = nullptr;
        GetPort(&port);
        const SmallInt size = port ? port->txSize : SmallInt(0);
        for (SmallInt smaller = SmallInt(size - 1); smaller >= 6 && StringWidth(value) > room; --smaller)
            TextSize(smaller);
        std::string_view shown = value.bytes();
        while (!shown.empty() && StringWidth(Str255::fromBytes(shown)) > room) shown.remove_suffix(1);
        DrawString(Str255::fromBytes(shown));
        TextSize(size);
        return;
    }
    DrawString(value);
}

// Draws one text field (kinds 0 to 199) of a check; room as RoomBeside gives it.
void DrawTextField(TemplateHndl field, SmallInt verticalOffset, bool afterSentinel, SmallInt room) {
    const TemplateRec r = (**field).rec;
    const LongInt var = r.itemNumber;

    if (r.group == kClassCheck && var >= kVarFirstLoanAmount && var <= kVarLastLoanAmount) {
        const Str255 text = checkform::Money(GLOBALVARIABLES_G_LMGLOBALAMOUNTS[var - kVarFirstLoanAmount]);
        const SmallInt lineHeight = UseFieldFont(r);
        DrawRightAligned(r, Clamp16(long(r.top) + lineHeight + verticalOffset), text);
        return;
    }
    if (afterSentinel && (r.kind == kTemplateAccumulator || r.kind == kTemplatePrompt)) return;

    const SmallInt lineHeight = UseFieldFont(r);
    const SmallInt baseline = Clamp16(long(r.top) + lineHeight + verticalOffset);
    const Str255 value = setprintunit::FieldValue(field);
    SmallInt penH = r.left;
    if (SETPRINTUNIT_ITSANUMBER(field))
        penH = Clamp16(long(r.left) + StringWidth(Str255(r.label)) - StringWidth(value));
    MoveTo(penH, baseline);

    if (SETPRINTUNIT_TESTPRINTING) {
        DrawString(Str255(r.label));
        return;
    }
    // A deposit's advice: the statement that it is not negotiable where the
    // amount in words would be; no check number and no MICR line.
    if (setprintunit::DrawingDepositAdvice() && setprintunit::NotOnDepositAdvice(r.group, var)) {
        if (r.group == kClassCheck && var == kVarAmountInWords) {
            MoveTo(r.left, baseline);
            DrawString(Str255(setprintunit::kNotNegotiableText));
            gSaidNotNegotiable = true;
        }
        return;
    }
    // The MICR line's fields print only while the preferences print it.
    if (r.group == kClassMICR && !GLOBALVARIABLES_G_MICRCHECKPRINTENABLED) return;
    if (r.group == kClassMICR && var == kVarBankNameAndAddress) {
        const MICRBankInfoRec& bank = editcompinfo::MICRBankInfo();
        DrawLines(bank.text102.bytes(), r.left, baseline, long(lineHeight) + 2);
    } else if (r.kind == kTemplatePrompt) {
        std::string_view answer = r.valueText.bytes();
        if (!answer.empty() && uint8_t(answer[0]) == kAnsweredMark) answer.remove_prefix(1);
        DrawString(Str255::fromBytes(answer));
    } else if (r.group == kClassCheck && var >= kVarFirstDetailColumn && var <= kVarLastDetailColumn) {
        SETPRINTUNIT_DRAWDETAILCOLUMN(field, verticalOffset);
    } else if ((r.group == kClassCheck || r.group == kClassCheckCopy) && var == kVarAmountInFigures) {
        DrawRightAligned(r, baseline, r.group == kClassCheck ? checkform::AmountInFigures(value) : value);
    } else if (r.group == kClassCheck && var == kVarAmountInWords) {
        UTILITIES_GETPAYSTRING(SETPRINTUNIT_NETPAY / 100.0, SETPRINTUNIT_CHECKTEXTSTR);
        DrawString(checkform::AmountInWords(SETPRINTUNIT_CHECKTEXTSTR));
    } else if (r.group == kClassIncomeSlots && var == kVarExplanation) {
        SETPRINTUNIT_DRAWLONGSTRING(SETPRINTUTILS_INCEXPLAINSSTR, r.left, baseline, lineHeight);
    } else if (r.group == kClassIncomeSlots && var == kVarExplanationWithRates) {
        SETPRINTUNIT_DRAWLONGSTRING(SETPRINTUTILS_INCEXPLAINSSTR2, r.left, baseline, lineHeight);
    } else if (r.group == kClassIncomeSlots) {
        if (!SlotIsZero(value)) DrawString(value);
    } else if (SETPRINTUNIT_ITSANUMBER(field)) {
        DrawString(value);
    } else {
        DrawInRoom(value, room);
    }
}

// The statement of a deposit's advice at the top left of its form, in bold
// 9-point Helvetica.
void DrawNotNegotiableAtTop(SmallInt verticalOffset) {
    TextFont(kFontIDHelvetica);
    TextSize(9);
    TextFace(bold);
    FontInfo info{};
    GetFontInfo(&info);
    MoveTo(0, Clamp16(long(verticalOffset) + info.ascent + info.leading));
    DrawString(Str255(setprintunit::kNotNegotiableText));
    TextFace(normal);
}

// The vertical offset of the check on its page: during a print-all pass with
// several checks per page, (place - 1) layout heights, the height truncated
// to whole points first.
SmallInt VerticalOffset() {
    if (!SharedPages()) return 0;
    const double height = 72.0 * GLOBALVARIABLES_PAGEHT;
    if (!std::isfinite(height)) return 0;
    const double points = std::trunc(std::clamp(height, -32768.0, 32767.0));
    return Clamp16(std::lround((SETPRINTUNIT_ONPAGE - 1) * points));
}

}  // namespace

bool SETPRINTUNIT_PREPARETOPRINT(TemplateHndl fillList, bool drawOnly, PMPrintSettings& printSettings) {
    SETPRINTUNIT_ABORTED = false;
    bool result = false;
    GrafPtr remembered = nullptr;
    GetPort(&remembered);

    // A single check (not drawOnly, no print-all pass) has its own document.
    const bool ownDocument = !drawOnly && !SETPRINTUNIT_PRINTINGALLQUEUE;
    if (ownDocument) {
        InitCursor();
        if (!SETPRINTUNIT_RUNTHROUGHQUEUE && !CARBONSUPPORT_HANDLEPRINTWINDOW(printSettings)) {
            GLOBALVARIABLES_CANCELPRINT = true;
            SETPRINTUNIT_ABORTED = true;
            SetPort(remembered);
            return false;
        }
        UTILITIES_SETUPPRMODE(false);
        CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(printSettings);
    }

    const SmallInt offset = VerticalOffset();
    if (!GLOBALVARIABLES_CANCELPRINT) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SETPRINTUNIT_PRINTFORM(fillList, offset, drawOnly, printSettings);
        SetPort(saved);
    }

    // A preview draws into the caller's port; the print job is not involved.
    OSStatus err = drawOnly ? OSStatus(noErr) : checkform::PrintJobError();
    if (err == noErr && !drawOnly && !GLOBALVARIABLES_CANCELPRINT && gDrewOnNoPage) err = paramErr;
    if (ownDocument) {
        // The document this call began is ended also when the job failed, so
        // that no half-made job is left open; a failure to write it out
        // counts as a failed print.
        CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(printSettings);
        if (err == noErr) err = checkform::PrintJobError();
    }
    if (err != noErr) {
        LogFailure("Check not printed", OSErr(err));
        GLOBALVARIABLES_CANCELPRINT = true;
        SETPRINTUNIT_ABORTED = true;
    } else {
        result = true;
    }
    SetPort(remembered);
    return result;
}

void SETPRINTUNIT_PRINTFORM(TemplateHndl fillList, SmallInt verticalOffset, bool drawOnly,
                            PMPrintSettings& printSettings) {
    bool canDraw = true;
    if (!drawOnly) {
        if (!SharedPages() || SETPRINTUNIT_ONPAGE == 1) CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(printSettings);
        // Later checks of a shared page draw on the page that is open.
        GrafPtr page = nullptr;
        if (CARBONSUPPORT_G_PRINTSESSION &&
            PMSessionGetGraphicsContext(CARBONSUPPORT_G_PRINTSESSION, &page) == noErr && page)
            SetPort(page);
        else
            canDraw = false;  // no page to draw on: nothing goes to some other port
        gDrewOnNoPage = !canDraw;
    }

    gSaidNotNegotiable = false;
    if (canDraw && fillList && (**fillList).next) {
        const setprintunit::BooksOfOneForm books;
        bool afterSentinel = false;
        for (TemplateHndl field = fillList; field; field = (**field).next) {
            const SmallInt kind = (**field).rec.kind;
            if (kind == kTemplateSentinel) {
                afterSentinel = true;
            } else if (kind >= kTemplateBox && kind <= kTemplateLine) {
                checkform::DrawShapeField((**field).rec, verticalOffset);
            } else if (kind == kTemplatePicture) {
                checkform::DrawPictureField(**field, verticalOffset);
            } else if (kind >= 0 && kind <= kTemplateFixedText2) {
                const SmallInt lift = checkform::AddressLineLift(*fillList, (**field).rec, [](const TemplateRec& f) {
                    return !SETPRINTUNIT_TESTPRINTING && f.nameText.empty();
                });
                DrawTextField(field, Clamp16(long(verticalOffset) - lift), afterSentinel, RoomBeside(fillList, field));
            }
        }
        // An advice whose form has no amount in words says it at its top.
        if (setprintunit::DrawingDepositAdvice() && !gSaidNotNegotiable && !SETPRINTUNIT_TESTPRINTING)
            DrawNotNegotiableAtTop(verticalOffset);
    }

    if (!drawOnly) {
        if (SharedPages()) {
            const int next = SETPRINTUNIT_ONPAGE + 1;
            if (next > SETPRINTUNIT_MAXPAGES) {
                CARBONSUPPORT_PRINTINGCLOSEPAGE();
                SETPRINTUNIT_ONPAGE = 1;
            } else {
                SETPRINTUNIT_ONPAGE = uint8_t(next);
            }
        } else {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
        }
    }
}

bool SETPRINTUNIT_ITSANUMBER(TemplateHndl field) {
    if (!field) return false;
    const SmallInt kind = (**field).rec.kind;
    const SmallInt group = (**field).rec.group;
    const LongInt var = (**field).rec.itemNumber;
    if (kind == kTemplateAccumulator || kind == 13 || kind == 14) return true;
    if (group == 5 || group == 6 || group == 7 || group == 9) return true;
    if (group == kClassCheck && ((var >= 1 && var <= 7) || (var >= 11 && var <= 12))) return true;
    if (group == 10 || group == 18) return true;
    if (group == kClassIncomeSlots && var <= 10) return true;
    return false;
}

void SETPRINTUNIT_DRAWLONGSTRING(const Str255& text, SmallInt left, SmallInt baseline, SmallInt lineHeight) {
    constexpr int kPieces = 10;
    constexpr std::size_t kPieceLength = 32;
    const SmallInt limit = CARBONSUPPORT_RETURNPRINTERPAGERECT().right;

    Str255 pieces[kPieces];
    const std::string_view all = text.bytes();
    std::size_t start = 0;
    for (int n = 0; n < kPieces; ++n) {
        const std::size_t tab = all.find('\t', start);
        if (tab == std::string_view::npos) break;  // the text after the last TAB is no piece
        pieces[n] = Str255::fromBytes(all.substr(start, std::min(tab - start, kPieceLength)));
        start = tab + 1;
    }

    long h = left;
    long v = baseline;
    for (Str255& piece : pieces) {
        if (h + StringWidth(piece) > limit) {
            h = left;
            v += lineHeight;
            if (!piece.empty() && piece[1] == ';') piece = Str255::fromBytes(piece.bytes().substr(1));
        }
        DrawAt(h, v, piece);
        h += StringWidth(piece);
    }
}

// ---------------------------------------------------------------------------
// Routines no command calls.

void SETPRINTUNIT_TESTTHEPRINT() {
    if (!GLOBALVARIABLES_FIRSTTEMPLATE) {
        ParamText(Str255("There is no current checkform!  Do you want to open one?"), Str255(), Str255(), Str255());
        // An empty name asks for the check form and makes it the current one.
        if (NoteAlert(kQuestionAlert, nullptr) == 1) ReadTemplateFile(Str255(), GLOBALVARIABLES_ALTVREFS[4]);
        return;
    }
    SETPRINTUNIT_RUNTHROUGHQUEUE = false;
    SETPRINTUNIT_TESTPRINTING = true;
    PMPrintSettings settings = nullptr;
    SETPRINTUNIT_PREPARETOPRINT(GLOBALVARIABLES_FIRSTTEMPLATE, false, settings);
    // The sample texts are for this print only: later drawings show values.
    SETPRINTUNIT_TESTPRINTING = false;
}

void SETPRINTUNIT_REMOVENONNUMS(Str255& text) {
    std::string digits;
    for (char c : text.bytes())
        if (c >= '0' && c <= '9') digits += c;
    text = Str255::fromBytes(digits);
}

namespace {

// Items of the dialog after a check was printed (675).
enum : DialogItemIndex {
    kAfterRecord = 1,
    kAfterReprint = 2,
    kAfterNeither = 3,
    kAfterFirstNote = 5,  // 5 to 7: the explanations beside the three buttons
    kAfterNumber = 9,
};

// The explanation drawn in user item 5, 6 or 7, in the theme font.
void DrawAfterPrintNote(DialogPtr dialog, DialogItemIndex item) {
    static const char* const kNotes[3][3] = {
        {"Click here to have the paycheck recorded in the", "employee's pay history records and posted in",
         "the register (if any)."},
        {"Click here to reprint the employee's paycheck", "using this number.", ""},
        {"Click here to do neither of the above and return to", "the process payroll screen.", ""},
    };
    const int n = item - kAfterFirstNote;
    if (n < 0 || n > 2) return;
    const Rect box = platform::DialogItemRect(dialog, item);
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    FontInfo info{};
    GetFontInfo(&info);
    const SmallInt line = SmallInt(info.ascent + info.descent + info.leading);
    SmallInt v = SmallInt(box.top + info.ascent);
    for (const char* text : kNotes[n]) {
        if (*text) DrawAt(box.left, v, Str255(text));
        v = SmallInt(v + line);
    }
    TextFont(0);
    TextSize(0);
}

bool IsCommandW(const EventRecord& event) {
    const char c = char(event.message & charCodeMask);
    return (event.modifiers & cmdKey) && (c == 'w' || c == 'W');
}

// Keys of the dialog after printing: Return and Enter record, Escape and
// Command-W choose neither; digits and the editing keys go to the number,
// every other key is swallowed.
bool AfterPrintFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what == keyDown || event->what == autoKey) {
        const uint8_t c = uint8_t(event->message & charCodeMask);
        if (c == kReturnCharCode || c == kEnterCharCode) {
            *itemHit = kAfterRecord;
            return true;
        }
        if (c == kEscapeCharCode || IsCommandW(*event)) {
            *itemHit = kAfterNeither;
            return true;
        }
        const bool digit = c >= '0' && c <= '9';
        const bool editing = c == kBackspaceCharCode || c == kDeleteCharCode || (c >= 28 && c <= 31);
        if ((event->modifiers & cmdKey) || (!digit && !editing)) {
            *itemHit = 0;
            return true;
        }
        return false;
    }
    if (event->what == updateEvt && EventWindow(*event) != GetDialogWindow(dialog)) DotheUpdate(*event);
    return false;
}

// A check number typed in a dialog, read strictly: 1 to 99,999,999; 0 for
// any other text (a text with anything but digits is no check number).
LongInt TypedCheckNumber(const Str255& text) {
    LongInt n = 0;
    return utilities::ReadWholeNumber(text, n, 1, utilities::kLargestCheckNumber) ? n : 0;
}

}  // namespace

SmallInt SETPRINTUNIT_HANDLEAFTERPRINT(PMPrintSettings& printSettings) {
    DialogPtr dialog = GetNewDialog(kAfterPrintDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return kAfterNeither;
    SetDialogDefaultItem(dialog, kAfterRecord);
    SetDialogCancelItem(dialog, kAfterNeither);
    for (DialogItemIndex item = kAfterFirstNote; item < kAfterFirstNote + 3; ++item) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{};
        GetDialogItem(dialog, item, &type, &handle, &box);
        SetDialogItem(dialog, item, userItem | itemDisable, UserItemHandle(DrawAfterPrintNote), &box);
    }
    Str255 number;
    NumToString(GLOBALVARIABLES_CHECKNUMBER, number);
    utilities::SetDialogItemString(dialog, kAfterNumber, number);
    SelectDialogItemText(dialog, kAfterNumber, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);

    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(AfterPrintFilter, &item);
        if (item == kAfterRecord || item == kAfterNeither) break;
        if (item != kAfterReprint) continue;
        const LongInt typed = TypedCheckNumber(utilities::DialogItemString(dialog, kAfterNumber));
        if (typed <= 0) {
            SysBeep(1);
            SelectDialogItemText(dialog, kAfterNumber, 0, 32767);
            continue;
        }
        Str255 digits;
        NumToString(typed, digits);
        for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next)
            if ((**f).rec.group == kClassCheck && (**f).rec.itemNumber == kVarCheckNumber)
                (**f).rec.nameText = PStr<50>(digits);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        const bool printed = SETPRINTUNIT_PREPARETOPRINT(GLOBALVARIABLES_FIRSTTEMPLATE, false, printSettings);
        SetPort(saved);
        if (printed) {
            // The check now carries the typed number; recording posts it under
            // that number, and only the next new check takes the one after it.
            GLOBALVARIABLES_CHECKNUMBER = typed;
            checknumbers::NumberPrinted(typed);
            utilities::SetDialogItemString(dialog, kAfterNumber, digits);
        }
        SelectDialogItemText(dialog, kAfterNumber, 0, 32767);
    }
    DisposeDialog(dialog);
    return item;
}

namespace {

// Items of the check-dates dialog (1208).
enum : DialogItemIndex {
    kDatesOK = 1,
    kDatesCancel = 2,
    kDatesByCheckDate = 6,
    kDatesByPeriodEnd = 7,
    kDatesCheckDate = 8,
    kDatesPeriodEnd = 9,
    kDatesNumber = 10,
    kDatesBox11 = 11,
    kDatesBox14 = 14,
};

void SetValue(DialogPtr dialog, DialogItemIndex item, SmallInt value) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) == noErr && control) SetControlValue(control, value);
}

SmallInt Value(DialogPtr dialog, DialogItemIndex item) { return platform::DialogItemValue(dialog, item); }

Str255 QuotedFormatMessage(const char* what) {
    Str255 m("Sorry, but your \"");
    m += what;
    m += "\" is in the incorrect format.";
    return m;
}

}  // namespace

bool SETPRINTUNIT_GETCHECKDATES(bool* box11, bool* box14) {
    DialogPtr dialog = GetNewDialog(kCheckDatesDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kDatesOK);
    SetDialogCancelItem(dialog, kDatesCancel);
    utilities::SetDialogItemString(dialog, kDatesCheckDate, checkform::ShortDate(GLOBALVARIABLES_TODAYSDATE));
    utilities::SetDialogItemString(dialog, kDatesPeriodEnd, checkform::ShortDate(GLOBALVARIABLES_TODAYSDATE2));
    Str255 number;
    NumToString(GLOBALVARIABLES_CHECKNUMBER, number);
    utilities::SetDialogItemString(dialog, kDatesNumber, number);
    bool usePeriodEnd = GLOBALVARIABLES_USEPP;
    SetValue(dialog, kDatesByCheckDate, usePeriodEnd ? 0 : 1);
    SetValue(dialog, kDatesByPeriodEnd, usePeriodEnd ? 1 : 0);
    SetValue(dialog, kDatesBox11, box11 && *box11 ? 1 : 0);
    SetValue(dialog, kDatesBox14, box14 && *box14 ? 1 : 0);
    SelectDialogItemText(dialog, kDatesCheckDate, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);

    bool accepted = false;
    LongWord checkDate = 0, periodEnd = 0;
    LongInt checkNumber = 0;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kDatesCancel) break;
        if (item == kDatesByCheckDate || item == kDatesByPeriodEnd) {
            usePeriodEnd = item == kDatesByPeriodEnd;
            SetValue(dialog, kDatesByCheckDate, usePeriodEnd ? 0 : 1);
            SetValue(dialog, kDatesByPeriodEnd, usePeriodEnd ? 1 : 0);
            continue;
        }
        if (item == kDatesBox11 || item == kDatesBox14) {
            SetValue(dialog, item, Value(dialog, item) ? 0 : 1);
            continue;
        }
        if (item != kDatesOK) continue;
        if (!UTILITIES_STRINGTOSECONDS(utilities::DialogItemString(dialog, kDatesCheckDate), checkDate)) {
            utilities::StopMessage(QuotedFormatMessage("Paycheck Date"));
            SelectDialogItemText(dialog, kDatesCheckDate, 0, 32767);
            continue;
        }
        if (!UTILITIES_STRINGTOSECONDS(utilities::DialogItemString(dialog, kDatesPeriodEnd), periodEnd)) {
            utilities::StopMessage(QuotedFormatMessage("Pay Period"));
            SelectDialogItemText(dialog, kDatesPeriodEnd, 0, 32767);
            continue;
        }
        const Str255 typed = utilities::DialogItemString(dialog, kDatesNumber);
        checkNumber = TypedCheckNumber(typed);
        if (checkNumber <= 0) {
            utilities::StopMessage(Str255("Invalid check number!  Please retry."));
            SelectDialogItemText(dialog, kDatesNumber, 0, 32767);
            continue;
        }
        accepted = true;
        break;
    }
    if (accepted) {
        GLOBALVARIABLES_TODAYSDATE = checkDate;
        GLOBALVARIABLES_TODAYSDATE2 = periodEnd;
        GLOBALVARIABLES_PAYPERIODENDING = periodEnd;
        GLOBALVARIABLES_USEPP = usePeriodEnd;
        GLOBALVARIABLES_CHECKNUMBER = checkNumber;
        if (box11) *box11 = Value(dialog, kDatesBox11) != 0;
        if (box14) *box14 = Value(dialog, kDatesBox14) != 0;
    }
    DisposeDialog(dialog);
    return accepted;
}
