// A small writer of tax-table files for the tests: collects resources of the
// tax-table file format (records in host order, swapped to stored order on
// the way in) and writes them as the resource fork of a new file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "taxtables/BracketTables.h"
#include "taxtables/engine/RivodadiEngine.h"

namespace taxtest {

struct Resource {
    ResType type;
    ResID id;
    std::string bytes;
};

class TaxFileBuilder {
public:
    void addBytes(ResType type, ResID id, const std::string& bytes) { resources_.push_back({type, id, bytes}); }
    template <typename Rec>
    void addRecord(ResType type, ResID id, Rec rec) {
        RBLSwapRecord(rec);
        addBytes(type, id, std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
    }
    // Formula and option texts: "\n" in the test's text becomes a carriage return.
    void addText(ResType type, ResID id, std::string text) {
        for (char& c : text)
            if (c == '\n') c = '\r';
        addBytes(type, id, text);
    }

    void simple(ResID id, LongInt taxItem, double rateE, double rateR, double limitE = 0, double limitR = 0,
                double aboveE = 0, double aboveR = 0, LongInt flags = 1 << kRBSimpleUserChangeable) {
        RBSimpleMethodRec r{};
        r.rateEmpE = rateE;
        r.rateEmpR = rateR;
        r.limitEmpE = limitE;
        r.limitEmpR = limitR;
        r.rateAboveEmpE = aboveE;
        r.rateAboveEmpR = aboveR;
        r.taxTypeID = taxItem;
        r.flags = flags;
        addRecord(kRBSimpleMethodType, id, r);
    }
    void userOverride(ResID id, const char* ein, LongInt taxItem, double rateE, double rateR) {
        RBUserOverrideRec r{};
        r.method.rateEmpE = rateE;
        r.method.rateEmpR = rateR;
        r.method.taxTypeID = taxItem;
        r.method.flags = 1 << kRBSimpleUserChangeable;
        r.companyKey = Str255(ein);
        addRecord(kRBUserOverrideType, id, r);
    }
    void complex(ResID id, LongInt taxItem, LongInt flags, double pc = 0, double fr = 0, double sr = 0) {
        RBComplexMethodRec r{};
        r.pc = pc;
        r.fr = fr;
        r.sr = sr;
        r.taxItemID = taxItem;
        r.flags = flags;
        addRecord(kRBComplexMethodType, id, r);
    }
    void location(ResID id, const char* name, LongInt locationID, LongInt parentID, LongInt code) {
        RBLocationRec r{};
        r.name = Str255(name);
        r.locationID = locationID;
        r.parent = parentID == 0 ? 0 : 1024 + parentID;
        r.jurisdiction = code;
        addRecord(kRBLocationType, id, r);
    }
    void baseTax(ResID id, LongInt taxItem, const char* name, LongInt locationID, bool simpleMethod,
                 LongInt income = 0, LongInt deduction = 2, LongInt employer = 0, LongInt formsItem = 0,
                 LongInt extraFlags = 0) {
        RBBaseTaxRec r{};
        r.name = Str255(name);
        r.displayName = Str255(std::string(name) + " (display)");
        r.incomeSide = income;
        r.deductionSide = deduction;
        r.employerSide = employer;
        r.locationID = locationID;
        r.taxItemID = taxItem;
        r.formsItemID = formsItem;
        r.flags = (simpleMethod ? 1 : 0) | extraFlags;
        addRecord(kRBBaseTaxType, id, r);
    }
    struct Row {
        double from, through, subtract, multiply, add;
    };
    void table(ResID id, LongInt taxItem, LongInt number, const char* name, const std::vector<Row>& rows,
               LongInt flags = 0) {
        RBTableSetRec t{};
        t.name = Str255(name);
        t.tableNumber = number;
        t.taxItemID = taxItem;
        t.flags = flags;
        addRecord(kRBTableSetType, id, t);
        std::string bytes;
        for (const Row& row : rows) {
            RBTableRowRec r{};
            r.from = row.from;
            r.through = row.through;
            r.subtract = row.subtract;
            r.multiply = row.multiply;
            r.add = row.add;
            RBLSwapRecord(r);
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        addBytes(kRBTableRowsType, id, bytes);
    }
    void variable(ResID id, LongInt taxItem, const char* name, const char* title, const char* defaultText,
                  SmallInt entryKind = 1, const char* options = nullptr) {
        RBVariableRec v{};
        v.title = Str255(title);
        v.text2 = Str255(std::string("Prompt of ") + title);
        v.defaultValue = Str255(defaultText);
        std::strncpy(v.name, name, 5);
        v.entryKind = entryKind;
        v.taxItemID = taxItem;
        v.variableID = id;
        v.value774 = 7;
        addRecord(kRBVariableType, id, v);
        if (options) addText(kRBVariableOptionsType, id, options);
    }
    void settings(LongInt year, LongInt build, const char* copyright = "Copyright test") {
        RBFileSettingsRec s{};
        s.copyright = Str255(copyright);
        s.year = year + kRBTaxYearOffset;
        s.build = build;
        addRecord(kRBFileSettingsType, 128, s);
    }

    // Writes a new file holding the resources (an existing one is replaced).
    void write(const FSSpec& spec) const {
        FSpDelete(&spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0), noErr);
        FSpCreateResFile(&spec, FourCC("DivA"), FourCC("RBtx"), 0);
        ASSERT_EQ(ResError(), noErr);
        SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        UseResFile(ref);
        for (const Resource& r : resources_) {
            Handle h = NewHandle(Size(r.bytes.size()));
            if (!r.bytes.empty()) std::memcpy(*h, r.bytes.data(), r.bytes.size());
            AddResource(h, r.type, r.id, Str255());
            ASSERT_EQ(ResError(), noErr);
        }
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }

private:
    std::vector<Resource> resources_;
};

// A folder of the scratch volume (created when missing).
inline LongInt Folder(const char* name) {
    LongInt dirID = 0;
    OSErr err = DirCreate(kVolumeRefNum, fsRtDirID, Str255(name), &dirID);
    if (err == dupFNErr) {
        CatInfo info;
        GetCatInfo(kVolumeRefNum, fsRtDirID, 0, Str255(name), &info);
        dirID = info.dirID;
    }
    return dirID;
}

inline FSSpec Spec(LongInt dirID, const char* name) {
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, dirID, Str255(name), &spec);
    return spec;
}

// The resource ids of a type in a file.
inline std::vector<ResID> ResourceIDs(const FSSpec& spec, ResType type) {
    std::vector<ResID> ids;
    SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref == -1) return ids;
    UseResFile(ref);
    SmallInt n = Count1Resources(type);
    for (SmallInt i = 1; i <= n; ++i) {
        Handle h = Get1IndResource(type, i);
        if (h == nullptr) continue;
        ResID id;
        ResType t;
        Str255 name;
        GetResInfo(h, &id, &t, name);
        ids.push_back(id);
        ReleaseResource(h);
    }
    CloseResFile(ref);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A chain of bracket tables in the order given (BRACKETTABLES_DISPOSETABLES frees it).
inline TaxRecPtr BracketChain(std::initializer_list<NewTaxRec> tables) {
    TaxRecPtr first = nullptr, last = nullptr;
    for (const NewTaxRec& t : tables) {
        auto* n = new TaxRecNode{t, nullptr};
        (last ? last->next : first) = n;
        last = n;
    }
    return first;
}

}  // namespace taxtest
