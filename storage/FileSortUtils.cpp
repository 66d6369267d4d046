#include "storage/FileSortUtils.h"

#include <new>

#include "app/GlobalVariables.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/PayrollVariables.h"

FileSortHandle FILESORTUTILS_FIRSTFILESORT = nullptr;
FileSortHandle FILESORTUTILS_CURRENTFILESORT = nullptr;
SmallInt FILESORTUTILS_DATACOUNT = 0;

namespace {

// The text each menu item gets before its real name is set, so that the name
// itself is never read as a menu definition.
const Str255 kPlaceholderItem("Deruvud");

// -1, 0 or 1 as a sorts before, with or after b: names upper-cased (accents
// kept), byte by byte, a shorter name first when it begins the longer.
int CompareUpper(const Str255& a, const Str255& b) {
    std::string_view x = a.bytes(), y = b.bytes();
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t cx = MacRomanUpper(uint8_t(x[i])), cy = MacRomanUpper(uint8_t(y[i]));
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

bool SameName(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

LongInt NumberOf(const Str255& text) {
    long n = 0;
    StringToNum(text, &n);
    return LongInt(n);
}

void Populate(ListHandle list, const Str255* match) {
    if (!list) return;
    for (FileSortHandle e = FILESORTUTILS_FIRSTFILESORT; e; e = (**e).next) {
        const FileSortRec& r = **e;
        // The row just appended receives the name and the data values.
        SmallInt row = LAddRow(1, LRowCount(list), list);
        LSetCell(r.name.text, SmallInt(r.name.size()), Cell{row, 0}, list);
        if (match && SameName(r.name, *match)) LSetSelect(true, Cell{row, 0}, list);
        if (!r.data1.empty()) {
            LSetCell(r.data1.text, SmallInt(r.data1.size()), Cell{row, 1}, list);
            if (!r.data2.empty()) LSetCell(r.data2.text, SmallInt(r.data2.size()), Cell{row, 2}, list);
        }
    }
}

void PopulateMenu(MenuRef menu, const Str255* match) {
    if (!menu) return;
    for (FileSortHandle e = FILESORTUTILS_FIRSTFILESORT; e; e = (**e).next) {
        AppendMenu(menu, kPlaceholderItem);
        SmallInt item = CountMenuItems(menu);
        SetMenuItemText(menu, item, (**e).name);
        if (match && SameName((**e).name, *match)) CheckMenuItem(menu, item, true);
    }
}

}  // namespace

namespace {
// The entry added last, with the list's first entry then: names mostly come
// in order (a folder's listing), and the next one's place is looked for from
// there rather than from the start of a list of thousands.
FileSortHandle gLastAdded = nullptr;
FileSortHandle gFirstWhenAdded = nullptr;
}  // namespace

void FILESORTUTILS_INITFILESORT() {
    gLastAdded = gFirstWhenAdded = nullptr;
    FILESORTUTILS_FIRSTFILESORT = nullptr;
    FILESORTUTILS_CURRENTFILESORT = nullptr;
    FILESORTUTILS_DATACOUNT = 0;
}

void FILESORTUTILS_ADDTOFILESORT(const Str255& name) {
    FILESORTUTILS_DATACOUNT = 0;
    auto entry = TypedHandle<FileSortRec>(NewHandle(Size(sizeof(FileSortRec))));
    FILESORTUTILS_CURRENTFILESORT = entry;
    if (!entry) return;
    new (*entry) FileSortRec{name, Str255(), Str255(), nullptr};

    FileSortHandle first = FILESORTUTILS_FIRSTFILESORT;
    if (!first || CompareUpper(name, (**first).name) < 0) {
        (**entry).next = first;
        FILESORTUTILS_FIRSTFILESORT = entry;
        gLastAdded = entry;
        gFirstWhenAdded = entry;
        return;
    }
    // After every entry that sorts before or with the new name: from the
    // entry added last when it is one of them (the list is in order).
    FileSortHandle prev = first;
    if (gLastAdded && gFirstWhenAdded == first && CompareUpper((**gLastAdded).name, name) <= 0) prev = gLastAdded;
    while ((**prev).next && CompareUpper((**(**prev).next).name, name) <= 0) prev = (**prev).next;
    (**entry).next = (**prev).next;
    (**prev).next = entry;
    gLastAdded = entry;
    gFirstWhenAdded = first;
}

void FILESORTUTILS_ADDDATATOFILESORT(const Str255& value) {
    FileSortHandle e = FILESORTUTILS_CURRENTFILESORT;
    if (!e || FILESORTUTILS_DATACOUNT >= 2) return;
    if (FILESORTUTILS_DATACOUNT == 0)
        (**e).data1 = value;
    else
        (**e).data2 = value;
    ++FILESORTUTILS_DATACOUNT;
}

void FILESORTUTILS_ADDNUMBERTOFILESORT(LongInt n) {
    Str255 text;
    NumToString(n, text);
    FILESORTUTILS_ADDDATATOFILESORT(text);
}

void FILESORTUTILS_POPULATEFILELIST(ListHandle list) { Populate(list, nullptr); }

void FILESORTUTILS_POPULATEFILELISTWITHMATCH(ListHandle list, const Str255& s) { Populate(list, &s); }

void FILESORTUTILS_POPULATEFILEMENU(MenuRef menu) { PopulateMenu(menu, nullptr); }

void FILESORTUTILS_POPULATEFILEMENUWITHMATCH(MenuRef menu, const Str255& s) { PopulateMenu(menu, &s); }

void FILESORTUTILS_FILESORTWRITEFILEDEFAULTS(SmallInt refNum) {
    for (FileSortHandle e = FILESORTUTILS_FIRSTFILESORT; e; e = (**e).next) {
        FileDefaults rec{};  // padding and the Boolean zero
        rec.name = PStr<32>((**e).name);
        rec.dirID = NumberOf((**e).data1);
        rec.kind = SmallInt(uint16_t(uint32_t(NumberOf((**e).data2)) & 0xFFFF));
        LongInt count = LongInt(sizeof rec);
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(refNum, &count, &rec, "FileDefaults");
    }
}

void FILESORTUTILS_FILESORTWRITEEZENTRYREC(SmallInt refNum) {
    for (FileSortHandle e = FILESORTUTILS_FIRSTFILESORT; e; e = (**e).next) {
        EZEntryRec rec{};
        rec.name = PStr<32>((**e).name);
        rec.dirID = NumberOf((**e).data1);
        LongInt count = LongInt(sizeof rec);
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(refNum, &count, &rec, "EZEntryRec");
    }
}

void FILESORTUTILS_CLEANUPFILESORT() {
    FileSortHandle e = FILESORTUTILS_FIRSTFILESORT;
    while (e) {
        FileSortHandle next = (**e).next;
        DisposeHandle(reinterpret_cast<Handle>(e));
        e = next;
    }
    FILESORTUTILS_INITFILESORT();
}

void FILESORTUTILS_RESETALL() { FILESORTUTILS_CLEANUPFILESORT(); }

namespace {
const GlobalReset kResetFilesortutils(&FILESORTUTILS_RESETALL);
}
