// Page printing: filling the copies of a W-2 sheet from queued W-2s and
// drawing one sheet of the loaded form template (W-2, W-3, 1099, 1096).
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "yearend/FormTemplates.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

// Fills the loaded form template with the values of queued W-2s and draws template sheets into the
// current port. The template is a linked list of items: W2REPORTS_FILLONEW2PAGE writes values into
// the items' nameText and puts the longer texts into the per-copy tables below, and the print
// methods then walk the list. For a W-2, filling therefore has to come before drawing. A 1099
// sheet instead fetches its data and check fields from the queue while it is being drawn, whereas
// a 1096 prints the nameText of its items. The tables are indexed by copy, 1 to 4.
Str255 W2REPORTS_CNAME[5];
Str255 W2REPORTS_ENAME[5];
Str255 W2REPORTS_FIELD16[5];
Str255 W2REPORTS_FIELD17[5];
Str255 W2REPORTS_STATEID[5];
Str255 W2REPORTS_STATEID2[5];
Str255 V11W2REPORTS_CNAME[5];

namespace {

using namespace yearend;

// Clears all five slots of each table, slot 0 included, and also the 1099 table that
// ClearCopyTexts leaves alone.
void ResetPerCopyTexts() {
    for (Str255* table : {W2REPORTS_CNAME, W2REPORTS_ENAME, W2REPORTS_FIELD16, W2REPORTS_FIELD17, W2REPORTS_STATEID,
                          W2REPORTS_STATEID2, V11W2REPORTS_CNAME})
        std::fill(table, table + 5, Str255());
}
// Has to stay below the tables: objects in one source file are initialized in order, so they exist
// before this one is constructed.
const GlobalReset kResetPerCopyTexts(&ResetPerCopyTexts);

// Both kind and group must match. An item with only the kind counts as a variable, and its
// itemNumber then decides how it is drawn.
bool IsFixedText(const TemplateRec& rec) {
    return rec.kind == kTemplateFixedText2 && rec.group == kTemplateFixedText2;
}
bool IsTextKind(SmallInt kind) {
    return kind == kTemplateFixedText || kind == kTemplateFixedText2 || (kind >= kFormFieldFirst && kind <= kFormFieldLast);
}

// An item's nameText takes at most 50 characters, too few for an address of several lines, so
// these texts are kept whole as Str255. The caller has to make sure that copy is 1 to 4.
void SetCopyTexts(SmallInt copy, const FormTexts& form) {
    W2REPORTS_CNAME[copy] = Str255(form.text[kW2Employer]);
    W2REPORTS_ENAME[copy] = Str255(form.text[kW2EmployeeAddress]);
    W2REPORTS_FIELD16[copy] = Str255(form.text[kW2Box14]);
    W2REPORTS_FIELD17[copy] = Str255(form.text[kW2Box12aAmount]);
    W2REPORTS_STATEID[copy] = Str255(form.text[kW2StateID1]);
    W2REPORTS_STATEID2[copy] = Str255(form.text[kW2StateID2]);
}
void ClearCopyTexts(SmallInt copy) {
    for (Str255* table :
         {W2REPORTS_CNAME, W2REPORTS_ENAME, W2REPORTS_FIELD16, W2REPORTS_FIELD17, W2REPORTS_STATEID, W2REPORTS_STATEID2})
        table[copy] = Str255();
}

// The drawing state of one item: its adjusted position and its font's line height.
struct Pen {
    SmallInt v = 0, h = 0, lineHeight = 0;
};

// Leaves the item's font, size and style set in the port, which the width measurements in DrawOne
// rely on. GetFontInfo has to come after these three calls, since it reports on the font set at
// that moment. The line height leaves out the descent.
Pen Begin(const TemplateRec& rec, SmallInt vAdjust, SmallInt hAdjust, bool text) {
    Pen p;
    p.v = SmallInt(rec.top + vAdjust);
    p.h = SmallInt(rec.left + hAdjust);
    if (text) {
        SmallInt family = 0;
        GetFNum(Str255(rec.fontName), &family);
        TextFont(family);
        TextSize(rec.fontSize);
        TextFace(Style(uint8_t(rec.fontStyle)));
        FontInfo info{};
        GetFontInfo(&info);
        p.lineHeight = SmallInt(info.ascent + info.leading);
    }
    return p;
}

// One string, its baseline one line below the position; a number ends where
// the item's format text would end.
void DrawOne(const Pen& p, const TemplateRec& rec, const Str255& text, bool rightAligned) {
    if (text.empty()) return;
    SmallInt h = p.h;
    // The label is the format text of a number. If it is 60 wide and the text 45, drawing starts
    // 15 further right and both end at the same place; a text wider than the format starts left of
    // the item's position.
    if (rightAligned) h = SmallInt(p.h + StringWidth(Str255(rec.label)) - StringWidth(text));
    MoveTo(h, SmallInt(p.v + p.lineHeight));
    DrawString(text);
}

// Line by line, cut at carriage returns: line k's baseline at v + k × step
// line heights (step 2 leaves a blank line after each, less the last's).
void DrawLines(const Pen& p, const Str255& text, int step = 1) {
    const std::string_view all = text.bytes();
    std::size_t start = 0;
    // Empty lines are not drawn but still count in k, so they keep their space. With step 2 the
    // lines fall at 1, 3 and 5 line heights. The last line has no return after it, so its end is
    // clamped to the length of the text, and the next start then lies past it and ends the loop.
    for (int k = 1; start <= all.size(); ++k) {
        const std::size_t end = std::min(all.find('\r', start), all.size());
        const std::string_view line = all.substr(start, end - start);
        if (!line.empty()) {
            MoveTo(p.h, SmallInt(p.v + (step * k - (step - 1)) * p.lineHeight));
            DrawString(Str255::fromBytes(line));
        }
        start = end + 1;
    }
}

// A shape reuses the text members of its record: label holds the bottom edge and valueText the
// right edge as decimal digits, and the low 16 bits of itemNumber are the pen size. The
// adjustments go to both corners, so the shape moves without changing size.
void DrawShape(const TemplateRec& rec, SmallInt vAdjust, SmallInt hAdjust) {
    long bottom = 0, right = 0;
    StringToNum(Str255(rec.label), &bottom);
    StringToNum(Str255(rec.valueText), &right);
    const Rect r{SmallInt(rec.top + vAdjust), SmallInt(rec.left + hAdjust), SmallInt(bottom + vAdjust),
                 SmallInt(right + hAdjust)};
    const SmallInt n = SmallInt(rec.itemNumber & 0xFFFF);
    PenSize(n, n);
    if (rec.kind == kTemplateBox)
        FrameRect(&r);
    else if (rec.kind == kTemplateOval)
        FrameOval(&r);
    else {
        MoveTo(r.left, r.top);
        LineTo(r.right, r.bottom);
    }
    // Without this the thick pen would carry over to the next thing drawn in the port.
    PenNormal();
}

void DrawPictureItem(const TemplateNode& node, SmallInt vAdjust, SmallInt hAdjust) {
    if (!node.picture) return;
    Rect frame{};
    QDGetPictureBounds(node.picture, &frame);
    const SmallInt top = SmallInt(node.rec.top + vAdjust), left = SmallInt(node.rec.left + hAdjust);
    // The picture's bounds supply only its size. Bounds of {10, 20, 60, 120} placed at top 100,
    // left 200 give {100, 200, 150, 300}, so it is drawn unscaled.
    const Rect dst{top, left, SmallInt(top + frame.bottom - frame.top), SmallInt(left + frame.right - frame.left)};
    DrawPicture(node.picture, &dst);
}

// What both units draw alike: shapes and pictures; false for any other kind.
bool DrawCommon(const TemplateNode& node, SmallInt vAdjust, SmallInt hAdjust) {
    const SmallInt kind = node.rec.kind;
    if (kind == kTemplateBox || kind == kTemplateOval || kind == kTemplateLine) {
        DrawShape(node.rec, vAdjust, hAdjust);
        return true;
    }
    if (kind == kTemplatePicture) {
        DrawPictureItem(node, vAdjust, hAdjust);
        return true;
    }
    return false;
}

// The per-copy text a W-2 variable prints, or nullptr when it prints its value text.
const Str255* PerCopyText(LongInt variable, SmallInt copy) {
    switch (variable) {
        case 13: return &W2REPORTS_CNAME[copy];
        case 15: return &W2REPORTS_STATEID[copy];
        case 24: return &W2REPORTS_FIELD16[copy];
        case 39: return &W2REPORTS_ENAME[copy];
        case 42: return &W2REPORTS_STATEID2[copy];
        default: return nullptr;
    }
}

void DrawW2Item(const TemplateNode& node, SmallInt pass) {
    const TemplateRec& rec = node.rec;
    const SmallInt kind = rec.kind;
    const SmallInt vAdjust = W2REPORTS_VADJUSTMENT, hAdjust = W2REPORTS_HADJUSTMENT;
    if (DrawCommon(node, vAdjust, hAdjust)) return;
    if (IsTextKind(kind)) {
        // A W-3's fixed texts were drawn when the summary was filled.
        if (W2REPORTS_G_PRINTINGW3 && IsFixedText(rec)) return;
        const Pen p = Begin(rec, vAdjust, hAdjust, true);
        const LongInt v = rec.itemNumber;
        // A fixed text may carry an itemNumber equal to one of the variables, so it is excluded
        // here and again in the tests below.
        const Str255* perCopy = IsFixedText(rec) ? nullptr : PerCopyText(v, PerCopyIndex(rec.label.bytes()));
        const Str255 text = perCopy ? *perCopy : Str255(rec.nameText);
        if (!IsFixedText(rec) && (v == 13 || v == 15 || v == 17 || v == 24 || v == 39))
            DrawLines(p, text, v == 15 && pass == 1 ? 2 : 1);
        else
            DrawOne(p, rec, text, !IsFixedText(rec) && W2REPORTS_ITSAW2NUMBER(SmallInt(v)));
    } else if (kind == kFormDataField) {
        const Pen p = Begin(rec, vAdjust, hAdjust, true);
        // On a W-3, item 5 prints the employer block line by line in place of the item's own
        // nameText.
        if (W2REPORTS_G_PRINTINGW3 && rec.itemNumber == 5)
            DrawLines(p, Str255::fromBytes(EmployerBlock()));
        else
            DrawOne(p, rec, Str255(rec.nameText), W2REPORTS_ITSAW2NUMBER(SmallInt(rec.itemNumber)));
    } else if (kind == kFormCheckField) {
        const Pen p = Begin(rec, vAdjust, hAdjust, true);
        DrawOne(p, rec, Str255(rec.nameText), false);
    }
}

void Draw1099Item(const TemplateNode& node, SmallInt pass, SmallInt page) {
    const TemplateRec& rec = node.rec;
    const SmallInt kind = rec.kind;
    const SmallInt vAdjust = V11W2REPORTS_VADJUSTMENT, hAdjust = V11W2REPORTS_HADJUSTMENT;
    if (DrawCommon(node, vAdjust, hAdjust)) return;
    // Worked out only after DrawCommon has taken the shapes, whose label is a coordinate and not a
    // copy's label.
    const LongInt record = SheetRecord(page, CopyDigit(rec.label.bytes()), pass, Forms1099PerSheet());
    const SmallInt variable = SmallInt(rec.itemNumber);
    // The record number is passed on as a SmallInt; 32768 would wrap to a negative number. Outside
    // the range the item prints as empty.
    const bool inRange = record >= 1 && record <= 32767;
    if (kind == kFormDataField) {
        const Pen p = Begin(rec, vAdjust, hAdjust, true);
        const Str255 text = V11W2REPORTS_G_PRINTING1096 ? Str255(rec.nameText)
                            : inRange ? V11W2REPORTS_RETURNDATAFROMFILE(variable, SmallInt(record))
                                      : Str255();
        // Only a text with returns is split into lines. A single line goes through DrawOne, which
        // can align a number at its right end.
        if (text.bytes().find('\r') != std::string_view::npos)
            DrawLines(p, text);
        else
            DrawOne(p, rec, text, V11W2REPORTS_ITSAW2NUMBER(variable));
    } else if (kind == kFormCheckField) {
        const Pen p = Begin(rec, vAdjust, hAdjust, true);
        const Str255 text = V11W2REPORTS_G_PRINTING1096 ? Str255(rec.nameText)
                            : inRange ? V11W2REPORTS_RETURNCHECKFROMFILE(variable, SmallInt(record))
                                      : Str255();
        DrawOne(p, rec, text, false);
    } else if (IsTextKind(kind)) {
        const Pen p = Begin(rec, vAdjust, hAdjust, true);
        if (!IsFixedText(rec) && variable == 10)
            DrawLines(p, V11W2REPORTS_CNAME[PerCopyIndex(rec.label.bytes())]);
        else
            DrawOne(p, rec, Str255(rec.nameText), !IsFixedText(rec) && V11W2REPORTS_ITSAW2NUMBER(variable));
    }
}

// Walks the loaded template, each item locked while drawn.
template <typename DrawItem>
void DrawSheet(DrawItem draw) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) return;
    for (TemplateHndl item = LoadedFormTemplate(); item; item = (**item).next) {
        W2REPORTUTILS_W2THETEMPLATE = item;
        // The draw function holds a reference into the item's block, and drawing may move memory.
        // Unlocked, the block could be moved away from under that reference.
        HLock(reinterpret_cast<Handle>(item));
        draw(**item);
        HUnlock(reinterpret_cast<Handle>(item));
    }
    W2REPORTUTILS_W2THETEMPLATE = nullptr;
    TextFace(normal);
}

}  // namespace

// Places one W-2 on the sheet: into the given copy, or into all four when employeeCopy is set. The
// copy must be 1 to 4 even then, otherwise nothing happens.
void W2REPORTS_FILLONEW2PAGE(const W2QData& rec, SmallInt copy, bool employeeCopy, bool is1099) {
    if (is1099 || copy < 1 || copy > 4) return;
    const FormTexts form = FormFromW2QData(rec);
    if (employeeCopy)
        for (SmallInt c = 1; c <= 4; ++c) SetCopyTexts(c, form);
    else
        SetCopyTexts(copy, form);
    // The form window shows the form being placed (put back when printing
    // ends), under the name of that form's employee.
    FormToScreen(form);
    if (WindowPtr window = W2REPORTUTILS_W2PREVWINDOW) {
        Str255 title("Form W2 \xE2\x80\x94 ");
        title.append(form.text[kW2LastName]);
        if (!form.text[kW2FirstName].empty()) {
            title.append(", ");
            title.append(form.text[kW2FirstName]);
        }
        SetWTitle(window, title);
        // Larger than the form's frame of 305 by 548, so the whole form is redrawn with the new
        // texts.
        Rect all{0, 0, 2000, 2000};
        InvalWindowRect(window, &all);
    }
    // The four copies of an employee sheet repeat one form, so they add nothing to the sums.
    if (!employeeCopy) {
        // The box-14 sums of the form being placed (the form on screen, which
        // without a window is only this record).
        AddBox14Sums(Str255(form.text[kW2Box14]));
    }
    for (TemplateHndl item = LoadedFormTemplate(); item; item = (**item).next) {
        TemplateRec& r = (**item).rec;
        // Items belonging to the other copies keep what earlier calls put there, so a sheet can be
        // filled one copy at a time.
        if (!employeeCopy && CopyDigit(r.label.bytes()) != copy) continue;
        r.nameText = PStr<50>(Str255(W2ItemValue(r, form)));
    }
}

// Counterpart of W2REPORTS_FILLONEW2PAGE that empties a copy's place on the sheet. With
// employeeCopy set, the copy number is ignored.
void W2REPORTS_BLANKONEW2PAGE(SmallInt copy, bool employeeCopy) {
    if (!employeeCopy && (copy < 1 || copy > 4)) return;
    if (employeeCopy)
        for (SmallInt c = 1; c <= 4; ++c) ClearCopyTexts(c);
    else
        ClearCopyTexts(copy);
    for (TemplateHndl item = LoadedFormTemplate(); item; item = (**item).next) {
        TemplateRec& r = (**item).rec;
        // Wider than IsFixedText: a match in either kind or group is enough for an item to keep
        // its text.
        if (r.kind == kTemplateFixedText2 || r.group == kTemplateFixedText2) continue;
        if (!employeeCopy && CopyDigit(r.label.bytes()) != copy) continue;
        r.nameText = PStr<50>();
    }
}

// Draws what the template and the per-copy tables hold at the moment and reads no queue itself.
// The pass matters only for variable 15, whose lines are spaced two apart on pass 1.
void W2REPORTS_PRINTONEFROMQUEUE(bool /*is1099*/, bool /*tally*/, SmallInt pass) {
    DrawSheet([pass](const TemplateNode& node) { DrawW2Item(node, pass); });
}

// Page and pass, together with an item's copy digit, select the queue record, so the current 1099
// queue must stay the same until the sheet is drawn.
void V11W2REPORTS_PRINTONEFROMQUEUE(bool /*is1099*/, bool /*tally*/, SmallInt pass, SmallInt page) {
    DrawSheet([pass, page](const TemplateNode& node) { Draw1099Item(node, pass, page); });
}
