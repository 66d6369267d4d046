// Makes the seeds of the layout-file harness: the data forks of layouts
// written by the layout writer (fields of every kind the reader treats on
// its own, naming the harness's fixed formula and pictures), a header alone,
// and damaged ones (cut short, a partial record, an overlong text).
//   LayoutFileSeeds <seed folder>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "layout/LayoutWriter.h"
#include "platform/Files.h"

namespace {

TemplateRec Field(SmallInt kind, SmallInt group, LongInt item, const char* label, const char* valueText,
                  const char* nameText) {
    TemplateRec rec{};
    rec.top = SmallInt(20 + 12 * item);
    rec.left = 36;
    rec.kind = kind;
    rec.group = group;
    rec.itemNumber = item;
    rec.fontName = "Helvetica";
    rec.fontSize = 10;
    rec.label = label;
    rec.valueText = valueText;
    rec.nameText = nameText;
    return rec;
}

std::string Written(LongInt folder, const char* name, const LayoutDocument& doc) {
    if (WriteLayoutFile(Str255(name), folder, kFormLayoutType, doc) != noErr) fuzz::Fail("cannot write a layout");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255(name), &spec);
    return fuzz::ReadFile(platform::PathOfSpec(spec));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: LayoutFileSeeds <seed folder>");
    const std::string seeds = argv[1];
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    if (DirCreate(kVolumeRefNum, fsRtDirID, Str255("Layouts"), &folder) != noErr) fuzz::Fail("no folder");

    LayoutDocument check;
    check.page.pageHeight = 350;
    check.page.pageFlags = 0x00300001;
    check.page.totalAfter = 5;
    for (const LayoutField& f : std::vector<LayoutField>{
             {Field(1, 3, 11, "Employee Name", "", "Name"), {}, {}},
             {Field(1, 4, 7, "**999,999.99", "", ""), {}, {}},
             {Field(kTemplateAccumulator, 5, 1, "Total", "257", ""), {}, {}},
             {Field(kTemplateAccumulator, 5, 2, "Total", "", "1,5,1,2,6,3,"), {}, {}},
             {Field(kTemplateAccumulator, 5, 3, "Total", "999", "12"), {}, {}},
             {Field(kTemplatePrompt, 6, 4, "Memo", "\x1B" "Paid", "Memo?"), {}, {}},
             {Field(kTemplateFixedText, kTemplateFixedText, 5, "", "", "PAY TO THE ORDER OF"), {}, {}},
             {Field(kTemplateBox, kTemplateBox, 2, "100", "300", ""), {}, {}},
             {Field(kTemplatePicture, kTemplatePicture, 0, "", "257", "42"), {}, {}},
             {Field(kTemplatePicture, kTemplatePicture, 0, "", "258", "6"), {}, {}},
             {Field(kTemplatePicture, kTemplatePicture, 0, "", "-1", ""), {}, {}},
             {Field(1, 20, 2, "A000000000A", "", ""), {}, {}},
         })
        check.fields.push_back(f);
    const std::string whole = Written(folder, "Check", check);
    const std::string header = Written(folder, "Header", LayoutDocument{});

    // The second field's sample text says it has 60 characters.
    std::string overlong = whole;
    overlong[std::size_t(kTemplateHeaderSize) + 174 + 40] = char(60);
    const std::vector<std::string> all = {
        whole,
        header,
        header.substr(0, 20),
        whole.substr(0, whole.size() - 40),
        overlong,
    };
    int n = 0;
    for (const std::string& seed : all)
        if (!fuzz::WriteFile(seeds + "/layout-" + std::to_string(++n), seed)) fuzz::Fail("cannot write a seed");
    return 0;
}
