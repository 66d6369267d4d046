// Form templates: reading one for printing, the menu of the templates of a
// form kind, the page alignment dialog, copy digits, right-aligned numbers
// and the value of a W-2 field item.
#include "yearend/FormTemplates.h"

#include <algorithm>
#include <cstdlib>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

double W2REPORTUTILS_W2PAGEHT = 11.0;
double W2REPORTUTILS_W2PAGEWD = 8.5;
LongInt W2REPORTUTILS_W2PAGEFLAG = 0;
TemplateHndl W2REPORTUTILS_W2THETEMPLATE = nullptr;
SmallInt V11W2REPORTS_G_EMPSPERPAGE = 0;
SmallInt W2REPORTS_VADJUSTMENT = 0;
SmallInt W2REPORTS_HADJUSTMENT = 0;
SmallInt V11W2REPORTS_VADJUSTMENT = 0;
SmallInt V11W2REPORTS_HADJUSTMENT = 0;

namespace {

void ResetFormTemplates() {
    FreeTemplateList(yearend::LoadedFormTemplate());
    W2REPORTUTILS_W2PAGEHT = 11.0;
    W2REPORTUTILS_W2PAGEWD = 8.5;
    W2REPORTUTILS_W2PAGEFLAG = 0;
    W2REPORTUTILS_W2THETEMPLATE = nullptr;
    V11W2REPORTS_G_EMPSPERPAGE = 0;
    W2REPORTS_VADJUSTMENT = W2REPORTS_HADJUSTMENT = 0;
    V11W2REPORTS_VADJUSTMENT = V11W2REPORTS_HADJUSTMENT = 0;
}
const GlobalReset kResetFormTemplates(&ResetFormTemplates);

// The page alignment dialog's items.
enum : DialogItemIndex {
    kAlignOK = 1,
    kAlignCancel = 2,
    kVerticalAmount = 7,
    kUp = 9,
    kDown = 10,
    kHorizontalAmount = 12,
    kLeft = 14,
    kRight = 15,
    kGroupFrame1 = 16,
    kGroupFrame2 = 17,
    kAlignNote = 18,
};

void SetRadio(DialogPtr d, DialogItemIndex item, bool on) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(d, item, &c) == noErr && c) SetControlValue(c, on ? 1 : 0);
}

bool RadioOn(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(d, item, &c) == noErr && c && GetControlValue(c) != 0;
}

// The most points a form can be moved each way.
constexpr LongInt kLargestAdjustment = 999;

// The points typed into an item: a whole number from 0 to kLargestAdjustment
// (empty is 0); a refused text is named and selected.
bool TypedPoints(DialogPtr d, DialogItemIndex item, const char* name, SmallInt& points) {
    LongInt n = 0;
    if (!utilities::TakeWholeNumberItem(d, item, name, 0, kLargestAdjustment, n, true)) return false;
    points = SmallInt(n);
    return true;
}

void RunAlignDialog(SmallInt& vertical, SmallInt& horizontal) {
    DialogPtr d = GetNewDialog(yearend::kAlignDialogID, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) return;
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, kAlignOK);
    ControlHandle note = nullptr;
    if (GetDialogItemAsControl(d, kAlignNote, &note) == noErr && note) {
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(note, &style);
    }
    HideDialogItem(d, kGroupFrame1);
    HideDialogItem(d, kGroupFrame2);
    utilities::SetDialogItemString(d, kVerticalAmount, Str255(std::to_string(std::abs(int(vertical)))));
    SetRadio(d, kUp, vertical < 0);
    SetRadio(d, kDown, vertical >= 0);
    utilities::SetDialogItemString(d, kHorizontalAmount, Str255(std::to_string(std::abs(int(horizontal)))));
    SetRadio(d, kLeft, horizontal < 0);
    SetRadio(d, kRight, horizontal >= 0);
    SelectDialogItemText(d, kVerticalAmount, 0, 32767);
    ShowWindow(GetDialogWindow(d));
    DialogItemIndex item = 0;
    SmallInt v = 0, h = 0;
    do {
        ModalDialog(nullptr, &item);
        if (item == kUp || item == kDown) {
            SetRadio(d, kUp, item == kUp);
            SetRadio(d, kDown, item == kDown);
        } else if (item == kLeft || item == kRight) {
            SetRadio(d, kLeft, item == kLeft);
            SetRadio(d, kRight, item == kRight);
        } else if (item == kAlignOK && !(TypedPoints(d, kVerticalAmount, "vertical adjustment", v) &&
                                         TypedPoints(d, kHorizontalAmount, "horizontal adjustment", h))) {
            item = 0;
        }
    } while (item != kAlignOK && item != kAlignCancel);
    if (item == kAlignOK) {
        vertical = RadioOn(d, kUp) ? SmallInt(-v) : v;
        horizontal = RadioOn(d, kLeft) ? SmallInt(-h) : h;
    }
    DisposeDialog(d);
}

// Reads the template into the shared list without disturbing the check form
// loaded by the pay run (the layout reader loads into its list and page globals).
void ReadTemplate(const Str255& name, LongInt folder) {
    TemplateHndl& loaded = yearend::LoadedFormTemplate();
    FreeTemplateList(loaded);
    W2REPORTUTILS_W2THETEMPLATE = nullptr;
    if (name.empty()) {
        GLOBALVARIABLES_THEERR = fnfErr;
        return;
    }
    TemplateHndl checkForm = GLOBALVARIABLES_FIRSTTEMPLATE;
    const double height = GLOBALVARIABLES_PAGEHT, width = GLOBALVARIABLES_PAGEWD;
    const LongInt flag = GLOBALVARIABLES_PAGEFLAG;
    GLOBALVARIABLES_FIRSTTEMPLATE = nullptr;
    GLOBALVARIABLES_PAGEHT = 11.0;
    GLOBALVARIABLES_PAGEWD = 8.5;
    GLOBALVARIABLES_PAGEFLAG = 0;
    ReadTemplateFile(name, folder);
    loaded = GLOBALVARIABLES_FIRSTTEMPLATE;
    W2REPORTUTILS_W2PAGEHT = GLOBALVARIABLES_PAGEHT;
    W2REPORTUTILS_W2PAGEWD = GLOBALVARIABLES_PAGEWD;
    W2REPORTUTILS_W2PAGEFLAG = GLOBALVARIABLES_PAGEFLAG;
    GLOBALVARIABLES_FIRSTTEMPLATE = checkForm;
    GLOBALVARIABLES_PAGEHT = height;
    GLOBALVARIABLES_PAGEWD = width;
    GLOBALVARIABLES_PAGEFLAG = flag;
}

void BuildFileList(LongInt folder, MenuRef menu, const Str255& pattern) {
    if (!menu || folder == 0) return;
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kReportLayoutType || info.finderInfo.fdCreator != kLayoutCreator)
            continue;
        const Str255 name(info.name);
        if (W2REPORTS_STRINGMATCHES(name, pattern)) FILESORTUTILS_ADDTOFILESORT(name);
    }
    FILESORTUTILS_POPULATEFILEMENU(menu);
    FILESORTUTILS_CLEANUPFILESORT();
}

}  // namespace

namespace yearend {

TemplateHndl& LoadedFormTemplate() { return SummaryTemplate(); }

SmallInt CopyDigit(std::string_view formatText) {
    if (formatText.empty()) return 0;
    const char c = formatText.back();
    return c >= '0' && c <= '9' ? SmallInt(c - '0') : 0;
}

SmallInt PerCopyIndex(std::string_view formatText) {
    const SmallInt digit = CopyDigit(formatText);
    return digit >= 1 && digit <= 4 ? digit : 1;
}

bool RightAligned(SheetKind kind, int v, int which1099) {
    switch (kind) {
        case SheetKind::W3: return (v >= 11 && v <= 22) || (v >= 25 && v <= 28);
        case SheetKind::Form1096: return v == 10 || v == 11;
        case SheetKind::Form1099: return which1099 == 1 ? v >= 8 && v <= 20 : v >= 8 && v <= 25;
        case SheetKind::W2:
            return v == 1 || v == 2 || v == 12 || (v >= 17 && v <= 23) || v == 26 || v == 27 || (v >= 30 && v <= 34) ||
                   (v >= 37 && v <= 41) || v == 44 || v == 46 || v == 48 || v == 50;
    }
    return false;
}

std::string W2ItemValue(const TemplateRec& item, const FormTexts& form) {
    if (item.kind == kTemplateFixedText2 && item.group == kTemplateFixedText2) return std::string(item.nameText.utf8());
    if (item.kind != kFormW2Field) return std::string();
    // Variable number -> field number (positive) or check box (negative); 0: empty.
    static constexpr int kSource[51] = {
        0,
        7,  6,  -2, -7, -4, -5, -3, -1, -6, -8,   // 1-10
        1,  31, 2,  3,  4,  5,  18, 8,  9,  10,   // 11-20
        12, 11, 17, 16, 32, 25, 28, 27, 30, 26,   // 21-30
        29, 15, 19, 22, 21, 24, 20, 23, 35, 13,   // 31-40
        14, 0,  34, 0,  36, 37, 38, 39, 40, 41,   // 41-50
    };
    const LongInt v = item.itemNumber;
    if (v < 1 || v > 50) return std::string();
    const int source = kSource[v];
    if (source < 0) return form.check[std::size_t(-source)] ? "X" : "";
    if (source == 0) return std::string();
    std::string text = form.text[std::size_t(source)];
    // Box e's first name: up to the first carriage return.
    if (v == 17) text = text.substr(0, text.find('\r'));
    return text;
}

SmallInt SheetCount(LongInt count, SmallInt perSheet, SmallInt pass) {
    if (count <= 0) return 0;
    if (pass == 3) return SmallInt(std::min<LongInt>(count, 32767));
    if (perSheet < 1) return 0;
    return SmallInt(std::min<LongInt>((count + perSheet - 1) / perSheet, 32767));
}

LongInt SheetRecord(SmallInt page, SmallInt copy, SmallInt pass, SmallInt perSheet) {
    if (pass == 3) return page;
    return LongInt(page - 1) * perSheet + copy;
}

SmallInt Forms1099PerSheet() { return V11W2REPORTS_G_EMPSPERPAGE; }

}  // namespace yearend

using namespace yearend;

void W2REPORTS_READW2TEMP(const Str255& name, LongInt folder) { ReadTemplate(name, folder); }

void V11W2REPORTS_READW2TEMP(const Str255& name, LongInt folder) {
    V11W2REPORTS_G_EMPSPERPAGE = 0;
    ReadTemplate(name, folder);
    for (TemplateHndl item = LoadedFormTemplate(); item; item = (**item).next)
        if ((**item).rec.kind == kFormDataField)
            V11W2REPORTS_G_EMPSPERPAGE = std::max(V11W2REPORTS_G_EMPSPERPAGE, CopyDigit((**item).rec.label.bytes()));
}

void W2REPORTS_BUILDFILELIST(LongInt folder, MenuRef menu, const Str255& pattern) {
    BuildFileList(folder, menu, pattern);
}
void V11W2REPORTS_BUILDFILELIST(LongInt folder, MenuRef menu, const Str255& pattern) {
    BuildFileList(folder, menu, pattern);
}

bool W2REPORTS_STRINGMATCHES(const Str255& text, const Str255& pattern) {
    if (pattern.empty()) return false;
    Str255 t = text, p = pattern;
    UpperString(t, false);
    UpperString(p, false);
    return t.bytes().find(p.bytes()) != std::string_view::npos;
}
bool V11W2REPORTS_STRINGMATCHES(const Str255& text, const Str255& pattern) {
    return W2REPORTS_STRINGMATCHES(text, pattern);
}

void W2REPORTS_GETADJUSTMENTS(SmallInt& vertical, SmallInt& horizontal) { RunAlignDialog(vertical, horizontal); }
void V11W2REPORTS_GETADJUSTMENTS(SmallInt& vertical, SmallInt& horizontal) { RunAlignDialog(vertical, horizontal); }

SmallInt W2REPORTS_RETURNINDEX(const Str255& text) { return CopyDigit(text.bytes()); }
bool W2REPORTS_VALIDINDEX(const Str255& text, SmallInt copy) { return W2REPORTS_RETURNINDEX(text) == copy; }
SmallInt V11W2REPORTS_RETURNINDEX(const Str255& text) { return CopyDigit(text.bytes()); }
bool V11W2REPORTS_VALIDINDEX(const Str255& text, SmallInt copy) { return V11W2REPORTS_RETURNINDEX(text) == copy; }

bool W2REPORTS_ITSAW2NUMBER(SmallInt variable) {
    return RightAligned(W2REPORTS_G_PRINTINGW3 ? SheetKind::W3 : SheetKind::W2, variable);
}
bool V11W2REPORTS_ITSAW2NUMBER(SmallInt variable) {
    return RightAligned(V11W2REPORTS_G_PRINTING1096 ? SheetKind::Form1096 : SheetKind::Form1099, variable,
                        W2REPORTUTILS_WHICH1099);
}

void W2REPORTS_GETTHEFIELD(TemplateHndl item, Str255& text, bool /*is1099*/) {
    text = Str255();
    if (!item) return;
    text = Str255(W2ItemValue((**item).rec, FormFromScreen(0)));
}

void W2REPORTS_ADDTOFIELD16TOTALS() {
    if (W2REPORTUTILS_MAXIMUMFIELDS < kW2Box14) return;
    AddBox14Sums(Str255(FieldText(kW2Box14)));
}

void yearend::AddBox14Sums(const Str255& box14) {
    for (SmallInt line = 1; line <= 3; ++line) {
        LongInt amount = 0;
        Str255 code;
        W2REPORTUTILS_SPLITBOXLINE(box14, amount, code, line);
        if (code.empty()) continue;
        for (int k = 1; k <= 3; ++k)
            if (EqualString(code, Str255(Box14Code(k)), false, false)) W2REPORTUTILS_THESUBTOTALS[k] += amount;
    }
}
