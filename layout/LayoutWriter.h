// Writing a layout file whole: the header and the field records of its data
// fork (big-endian, through the record store) and its resource fork (the
// version stamp, the formulas of total fields, the pictures, the background
// picture and the data-file reference). The program's own check forms are
// made with it at build time; the layout editor saves through its own
// document routines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "layout/TemplateFiles.h"
#include "platform/MacTypes.h"
#include "storage/FileSortUtils.h"

// The page description of a layout file's header.
struct LayoutPage {
    LongInt pageHeight = 1100;  // hundredths of an inch
    LongInt pageWidth = 850;
    LongInt pageFlags = 0;      // bit 0 the body repeats, 20 header shown, 21 footer shown
    Str31 defaultFontName = "Helvetica";
    SmallInt totalAfter = 0;    // a report's "Total After" count
    SmallInt defaultFontSize = 10;
    int8_t defaultFontStyle = 0;
};

// One field to write. A total field (kind 5) whose nameText is digits only
// and that has a formula gets an 'Acum' resource, and its valueText becomes
// that resource's id; a picture field (kind 254) with picture bytes gets a
// 'PICT' resource the same way; one without its formula or picture gets an
// empty valueText (no resource). nextLink is written as 0.
struct LayoutField {
    TemplateRec rec{};
    std::optional<AccumulatorRec> formula;  // host order
    std::vector<uint8_t> picture;           // a picture's stored bytes
};

struct LayoutDocument {
    LayoutPage page;
    std::vector<LayoutField> fields;        // in drawing order
    std::vector<uint8_t> background;        // 'PICT' -1 when not empty
    EZEntryRec dataFile{};                  // 'DfDt' 0: a report's data file (empty name for none)
    // Read only, never written: the file's resource fork could not be read,
    // so its pictures, formulas, background and data file are missing here.
    bool resourcesDamaged = false;
};

// The largest page side a layout may have, in hundredths of an inch, and the
// bounds of the other header values; what a file holds beyond them is
// clamped when it is read.
constexpr LongInt kMaxLayoutPageSide = 4500;
constexpr SmallInt kMaxTotalAfter = 255;
constexpr SmallInt kMaxLayoutFontSize = 128;  // the largest size the size dialog takes
// What the resources of one layout file may take together, each with its
// 4-byte length: a resource fork addresses its data with three bytes.
constexpr std::size_t kMaxLayoutResourceBytes = 0xFFFFFF;

// Reads the layout file name of folder folderId whole, for editing: the
// header (sizes, "Total After" and font sizes clamped to the bounds above),
// every field record with a copy of its formula (total fields whose
// nameText is digits only) or picture, the background picture and the data
// file reference, all from that file's own resource fork only (a fork that
// cannot be read, or that is missing while fields name resources in it,
// sets resourcesDamaged). noErr; fnfErr
// when there is no such file (or the name is no plain file name); ioErr
// when the data fork is short or damaged or holds more than
// kMaxTemplateFields records, as ReadTemplateFile refuses it (doc then
// holds nothing; why, when given, says what is wrong).
OSErr ReadLayoutFile(const Str255& name, LongInt folderId, LayoutDocument& doc, std::string* why = nullptr);

// Writes doc as the file name of folder folderId (creator 'DivA', type
// fileType: kFormLayoutType or kReportLayoutType), replacing a file of that
// name. The new file is made beside it under a scratch name and takes its
// place only when both forks are complete, so a failure leaves an existing
// file as it was. noErr, or the first failure.
OSErr WriteLayoutFile(const Str255& name, LongInt folderId, OSType fileType, const LayoutDocument& doc);
