// Icons: icon families (the same picture in several sizes and depths) read
// from resources, plotted into the current port with a transform (normal,
// selected, disabled, ...) and hit-tested against their masks.
//
// Members of a family, by resource type (the stored layouts of the platform):
//   'ICN#' 32 x 32, 1 bit, icon (128 bytes) then mask (128 bytes);
//   'ics#' 16 x 16, 1 bit, icon (32) then mask (32);
//   'icl8' / 'ics8' 32 x 32 / 16 x 16, one byte a pixel (the platform's
//          256-colour table), masked by the 'ICN#' / 'ics#' of the family;
//   'icl4' / 'ics4' the same with four bits a pixel (the 16-colour table);
//   'ICON' 32 x 32, 1 bit, no mask (all of its square is the icon).
// An 'icns' resource (an icon family in one block: 'icns', total length, then
// elements of type, length and data) may hold any of the above as elements,
// and also 32-bit pictures ('is32', 'il32', 'ih32' with masks 's8mk',
// 'l8mk', 'h8mk') and PNG pictures ('icp4', 'icp5', 'icp6', 'ic07' to 'ic14').
//
// Plotting picks the member whose size suits the rectangle best (the largest
// not bigger than the rectangle's shorter side, else the smallest; among those
// of one size the deepest), scales it to a square of the rectangle's shorter
// side (but never beyond the member's own size when an alignment is given)
// and places the square by the alignment (kAlignNone: centred). The pixels are
// copied into the current port (CopyBits, with the mask; a port recording a
// picture records them as direct pixels with the mask as their region); the
// port's drawing list also gets an entry of its own before the copy:
//   op "PlotIcon", rect = the square drawn, a = the transform, b = the
//   alignment, size = the member's pixel size, text = the member's type
//   ("icl8"), mode = srcCopy.
// Transforms: kTransformDisabled (and Offline) draw the picture half way to
// white; kTransformSelected draws it half way to black; kTransformOpen fills
// the mask in light gray; the label transforms draw it normally.
//
// Hit testing (PtInIconSuite, PtInIconID, PtInIconRef): the point must be on
// a pixel of the mask of the member that would be plotted in the rectangle.
#pragma once

#include <string>
#include <vector>

#include "Files.h"
#include "MacTypes.h"
#include "QuickDraw.h"

using IconAlignmentType = SmallInt;
using IconTransformType = SmallInt;
using IconSelectorValue = uint32_t;
using IconServicesUsageFlags = uint32_t;
using IconSuiteRef = Handle;
using IconFamilyHandle = Handle;

enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = 0x05,
    kAlignCenterTop = 0x06,
    kAlignCenterBottom = 0x07,
    kAlignLeft = 0x08,
    kAlignCenterLeft = 0x09,
    kAlignTopLeft = 0x0A,
    kAlignBottomLeft = 0x0B,
    kAlignRight = 0x0C,
    kAlignCenterRight = 0x0D,
    kAlignTopRight = 0x0E,
    kAlignBottomRight = 0x0F,
};

enum : IconTransformType {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformOffline = 0x02,
    kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100,
    kTransformLabel2 = 0x0200,
    kTransformLabel3 = 0x0300,
    kTransformLabel4 = 0x0400,
    kTransformLabel5 = 0x0500,
    kTransformLabel6 = 0x0600,
    kTransformLabel7 = 0x0700,
    kTransformSelected = 0x4000,
    kTransformSelectedDisabled = 0x4001,
    kTransformSelectedOffline = 0x4002,
    kTransformSelectedOpen = 0x4003,
};

// Which members GetIconSuite loads.
enum : IconSelectorValue {
    kSelectorLarge1Bit = 0x00000001,
    kSelectorLarge4Bit = 0x00000002,
    kSelectorLarge8Bit = 0x00000004,
    kSelectorSmall1Bit = 0x00000100,
    kSelectorSmall4Bit = 0x00000200,
    kSelectorSmall8Bit = 0x00000400,
    kSelectorAllLargeData = 0x000000FF,
    kSelectorAllSmallData = 0x0000FF00,
    kSelectorAllAvailableData = 0xFFFFFFFF,
};

enum : IconServicesUsageFlags { kIconServicesNormalUsageFlag = 0 };

// Result codes of the icon calls.
enum : OSErr {
    noMaskFoundErr = -1000,
    invalidIconRefErr = -2580,
    noSuchIconErr = -2581,
};

struct IconRefRecord;
using IconRef = IconRefRecord*;

// A family made of the members (ICN#, ics#, icl8, ics8, icl4, ics4, ICON)
// with resource id theResID found in the resource chain, as selector asks;
// resNotFound when none is there.
OSErr GetIconSuite(IconSuiteRef* theIconSuite, SmallInt theResID, IconSelectorValue theSelector);
// An empty family, and adding one member's bytes (as stored) to it.
OSErr NewIconSuite(IconSuiteRef* theIconSuite);
OSErr AddIconToSuite(Handle theIconData, IconSuiteRef theSuite, ResType theType);
// A copy of a member's bytes (nil and noSuchIconErr when missing).
OSErr GetIconFromSuite(Handle* theIconData, IconSuiteRef theSuite, ResType theType);
OSErr DisposeIconSuite(IconSuiteRef theIconSuite, bool disposeData);
OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                    IconSuiteRef theIconSuite);
// GetIconSuite(all members), plot, dispose.
OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SmallInt theResID);
bool PtInIconSuite(Point testPt, const Rect* iconRect, IconAlignmentType align, IconSuiteRef theIconSuite);
bool PtInIconID(Point testPt, const Rect* iconRect, IconAlignmentType align, SmallInt iconID);

// Icon references: a family registered under a creator and a type.
// RegisterIconRefFromResource reads 'icns' resourceID of the file's resource
// fork, or else the classic members with that id there; the reference is
// counted (each registration and GetIconRef adds one, ReleaseIconRef takes
// one away). Registering a creator and type again replaces the family.
OSErr RegisterIconRefFromResource(OSType creator, OSType iconType, const FSSpec* resourceFile,
                                  SmallInt resourceID, IconRef* theIconRef);
// The same from an 'icns' block in memory.
OSErr RegisterIconRefFromIconFamily(OSType creator, OSType iconType, IconFamilyHandle iconFamily,
                                    IconRef* theIconRef);
OSErr GetIconRef(SmallInt vRefNum, OSType creator, OSType iconType, IconRef* theIconRef);
OSErr AcquireIconRef(IconRef theIconRef);
OSErr ReleaseIconRef(IconRef theIconRef);
// Forgets the registration (references held stay valid until released).
OSErr UnregisterIconRef(OSType creator, OSType iconType);
OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);
bool PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align,
                 IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);

namespace platform {
// The member types of a family, largest and deepest first ("icl8", "ICN#", ...).
std::vector<std::string> IconSuiteMembers(IconSuiteRef suite);
std::vector<std::string> IconRefMembers(IconRef ref);
// The square an icon of the given pixel size is plotted in for a rectangle
// and alignment (see above).
Rect IconPlotRect(const Rect& r, IconAlignmentType align, int memberSize);
// Builds an 'icns' block from members given as (type, stored bytes).
std::string EncodeIconFamily(const std::vector<std::pair<ResType, std::string>>& members);
// The number of live icon references (registered or held).
std::size_t IconRefCount();
void ResetIconsForTesting();
}  // namespace platform
