// Check forms built in memory for the renderer tests: fields given as a
// table, linked into a chain of TemplateNode handles, a recording port to
// draw into, and a print folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "layout/TemplateFiles.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "tests/support/ScratchHome.h"

namespace formtest {

// One field of a form: position, kind, class, variable, then the three texts
// (sample, answer, value); Helvetica 12 plain unless font/size are given.
struct Field {
    SmallInt top = 0, left = 0, kind = 1, group = 0;
    LongInt var = 0;
    const char* label = "";
    const char* answer = "";
    const char* value = "";
    const char* font = "Helvetica";
    SmallInt size = 12;
};

inline TemplateHndl NewField(const Field& f) {
    TemplateHndl h = reinterpret_cast<TemplateHndl>(NewHandleClear(Size(sizeof(TemplateNode))));
    TemplateRec& r = (**h).rec;
    r.top = f.top;
    r.left = f.left;
    r.kind = f.kind;
    r.group = f.group;
    r.itemNumber = f.var;
    r.fontName = PStr<20>(f.font);
    r.fontSize = f.size;
    r.label = PStr<20>(f.label);
    r.valueText = PStr<50>(f.answer);
    r.nameText = PStr<50>(f.value);
    return h;
}

// Links the fields in order; the head of the chain.
inline TemplateHndl Chain(const std::vector<TemplateHndl>& fields) {
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) (**fields[i]).next = fields[i + 1];
    return fields.empty() ? nullptr : fields.front();
}
inline TemplateHndl Form(const std::vector<Field>& fields) {
    std::vector<TemplateHndl> nodes;
    for (const Field& f : fields) nodes.push_back(NewField(f));
    return Chain(nodes);
}
inline void DisposeForm(TemplateHndl form) {
    while (form) {
        TemplateHndl next = (**form).next;
        if ((**form).picture) KillPicture((**form).picture);
        DisposeHandle(reinterpret_cast<Handle>(form));
        form = next;
    }
}
inline TemplateHndl Nth(TemplateHndl form, int n) {
    while (form && n-- > 0) form = (**form).next;
    return form;
}

// The width of a text and the line height (ascent + leading) in a field's font.
inline SmallInt Width(const std::string& text, const char* font = "Helvetica", SmallInt size = 12) {
    SmallInt family = 0;
    GetFNum(Str255(font), &family);
    TextFont(family);
    TextSize(size);
    TextFace(0);
    return StringWidth(Str255(text));
}
inline SmallInt LineHeight(const char* font = "Helvetica", SmallInt size = 12) {
    SmallInt family = 0;
    GetFNum(Str255(font), &family);
    TextFont(family);
    TextSize(size);
    TextFace(0);
    FontInfo info{};
    GetFontInfo(&info);
    return SmallInt(info.ascent + info.leading);
}

// The text drawing calls of a port, in order.
inline std::vector<platform::DrawOp> Texts(GrafPtr port) {
    std::vector<platform::DrawOp> out;
    for (const platform::DrawOp& op : platform::DrawOps(port))
        if (op.op == "Text") out.push_back(op);
    return out;
}
inline const platform::DrawOp* TextOp(GrafPtr port, const std::string& text) {
    for (const platform::DrawOp& op : platform::DrawOps(port))
        if (op.op == "Text" && op.text == text) return &op;
    return nullptr;
}

// A scratch home with a recording page-sized port as the current port, the
// item-name defaults loaded, printed documents going to <home>/Printed and
// the MICR line printed on checks (the preference on).
class FormFixture : public ScratchHome {
protected:
    GrafPtr port_ = nullptr;
    TemplateHndl form_ = nullptr;

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv("PAYROLL_PRINT_FOLDER");
        unsetenv("PAYROLL_PRINT_COMMAND");
        CARBONSUPPORT_INITIALIZEPRINTING();
        platform::SetPrintFolder(printFolder());
        port_ = platform::NewRecordingPort(Rect{0, 0, 756, 576});
        SetPort(port_);
        GLOBALVARIABLES_THEACCDEFS = NewHandleClear(Size(sizeof(AccDefsRec)));
        GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;
    }
    void TearDown() override {
        DisposeForm(form_);
        if (GLOBALVARIABLES_FIRSTTEMPLATE != form_) DisposeForm(GLOBALVARIABLES_FIRSTTEMPLATE);
        GLOBALVARIABLES_FIRSTTEMPLATE = nullptr;
        DisposeHandle(GLOBALVARIABLES_THEACCDEFS);
        GLOBALVARIABLES_THEACCDEFS = nullptr;
        SetPort(nullptr);
        platform::DisposePort(port_);
        ScratchHome::TearDown();
    }
    std::string printFolder() const { return home() + "/Printed"; }
    // The PDF files printed so far, sorted by name.
    std::vector<std::string> printed() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(printFolder(), ec))
            if (e.path().extension() == ".pdf") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A page of the print job is open.
    static bool PageOpen() {
        GrafPtr page = nullptr;
        return CARBONSUPPORT_G_PRINTSESSION &&
               PMSessionGetGraphicsContext(CARBONSUPPORT_G_PRINTSESSION, &page) == noErr && page;
    }
};

}  // namespace formtest
