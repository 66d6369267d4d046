// The text form of layout files: what each statement makes, the faults it
// reports, and the program's own check forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Packed.h"
#include "tools/layouts/LayoutSource.h"

namespace {

using layoutsource::Form;

TEST(LayoutSource, StatementsMakeTheirRecords) {
    const std::string text =
        "# a comment\n"
        "name \"Wallet Check\"\n"
        "type PyRP\n"
        "page height 350 width 825 flags 1 total-after 4\n"
        "default-font \"Times\" 11 bold italic\n"
        "variable 4 7 kind 2 at 10 -5 sample \"**9.99\" value \"Net \\\"Pay\\\"\" options 3\n"
        "text \"PAY TO\" at 20 30 font \"Courier\" 7 underline band 1   # trailing comment\n"
        "box from 1 2 to 300 400 pen 2\n"
        "field 6 at 5 6 class 6 number 9 answer \"Yes\" value \"Paid?\"\n";
    Form form;
    std::vector<std::string> errors;
    ASSERT_TRUE(layoutsource::Parse(text, form, errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(form.name.utf8(), "Wallet Check");
    EXPECT_EQ(form.fileType, kReportLayoutType);
    const LayoutPage& page = form.doc.page;
    EXPECT_EQ(page.pageHeight, 350);
    EXPECT_EQ(page.pageWidth, 825);
    EXPECT_EQ(page.pageFlags, 1);
    EXPECT_EQ(page.totalAfter, 4);
    EXPECT_EQ(page.defaultFontName.utf8(), "Times");
    EXPECT_EQ(page.defaultFontSize, 11);
    EXPECT_EQ(page.defaultFontStyle, 3);
    ASSERT_EQ(form.doc.fields.size(), 4u);

    const TemplateRec variable = form.doc.fields[0].rec;
    EXPECT_EQ(variable.kind, 2);
    EXPECT_EQ(variable.group, 4);
    EXPECT_EQ(Packed(variable.itemNumber), 7);
    EXPECT_EQ(variable.top, 10);
    EXPECT_EQ(variable.left, -5);
    EXPECT_EQ(variable.fontName.utf8(), "Times");  // the default font
    EXPECT_EQ(variable.fontStyle, 3);
    EXPECT_EQ(variable.label.utf8(), "**9.99");
    EXPECT_EQ(variable.nameText.utf8(), "Net \"Pay\"");
    EXPECT_EQ(Packed(variable.options), 3);

    const TemplateRec text198 = form.doc.fields[1].rec;
    EXPECT_EQ(text198.kind, kTemplateFixedText);
    EXPECT_EQ(text198.group, kTemplateFixedText);
    EXPECT_EQ(text198.nameText.utf8(), "PAY TO");
    EXPECT_EQ(text198.fontName.utf8(), "Courier");
    EXPECT_EQ(text198.fontSize, 7);
    EXPECT_EQ(text198.fontStyle, 4);
    EXPECT_EQ(text198.band, 1);

    const TemplateRec box = form.doc.fields[2].rec;
    EXPECT_EQ(box.kind, kTemplateBox);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.label.utf8(), "300");
    EXPECT_EQ(box.valueText.utf8(), "400");
    EXPECT_EQ(Packed(box.itemNumber), 2);

    const TemplateRec prompt = form.doc.fields[3].rec;
    EXPECT_EQ(prompt.kind, kTemplatePrompt);
    EXPECT_EQ(prompt.group, 6);
    EXPECT_EQ(Packed(prompt.itemNumber), 9);
    EXPECT_EQ(prompt.valueText.utf8(), "Yes");
    EXPECT_EQ(prompt.nameText.utf8(), "Paid?");
}

TEST(LayoutSource, FaultsNameTheirLines) {
    const std::string text =
        "page height 1100 width\n"
        "variable 3 11 at 10 20 sample \"a sample text that is far too long\"\n"
        "text \"unclosed at 1 2\n"
        "line from 1 2 to 3\n"
        "circle at 1 2\n"
        "variable 3 11 at 10 20 font \"Helvetica\" 300\n"
        "type PICT\n";
    Form form;
    std::vector<std::string> errors;
    EXPECT_FALSE(layoutsource::Parse(text, form, errors));
    ASSERT_EQ(errors.size(), 8u);
    for (int line = 1; line <= 7; ++line)
        EXPECT_EQ(errors[std::size_t(line - 1)].rfind(std::to_string(line) + ": ", 0), 0u);
    EXPECT_NE(errors[1].find("longer than 20 characters"), std::string::npos);
    EXPECT_NE(errors[4].find("unknown statement \"circle\""), std::string::npos);
    EXPECT_NE(errors[7].find("no name"), std::string::npos);
}

TEST(LayoutSource, TheProgramsCheckFormsParse) {
    const struct {
        const char* file;
        const char* name;
        LongInt height;
    } forms[] = {{"voucher-check.form", "Voucher Check", 1100},
                 {"three-checks-per-page.form", "Three Checks per Page", 350}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.file);
        Form form;
        std::vector<std::string> errors;
        ASSERT_TRUE(layoutsource::ParseFile(std::string(CHECKFORM_SOURCE_DIR) + "/" + f.file, form, errors))
            << errors[0];
        EXPECT_EQ(form.name.utf8(), f.name);
        EXPECT_EQ(form.doc.page.pageHeight, f.height);
        // Every field lies on the printable page (7.5 by 10 inches and more).
        for (const LayoutField& field : form.doc.fields) {
            EXPECT_GE(field.rec.top, 0);
            EXPECT_LE(field.rec.top, 720);
            EXPECT_GE(field.rec.left, 0);
            EXPECT_LE(field.rec.left, 540);
        }
    }
}

}  // namespace
