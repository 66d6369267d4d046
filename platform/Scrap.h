// The desk scrap (clipboard) of the program: one set of flavours, each a
// type ('TEXT', 'PICT', or any other) and its bytes. It lives in the process;
// a live front end exchanges its 'TEXT' and 'PICT' with the desktop's
// clipboard (DesktopClipboard.h).
#pragma once

#include <cstdint>
#include <string>

#include "MacTypes.h"

struct ScrapRecord;
using ScrapRef = ScrapRecord*;
using ScrapFlavorType = OSType;
using ScrapFlavorFlags = uint32_t;

constexpr ScrapFlavorType kScrapFlavorTypeText = FourCC("TEXT");
constexpr ScrapFlavorType kScrapFlavorTypePicture = FourCC("PICT");
enum : ScrapFlavorFlags { kScrapFlavorMaskNone = 0 };
constexpr OSErr noScrapErr = -100;
constexpr OSErr noTypeErr = -102;

OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap();
// Adds or replaces a flavour.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flags, Size flavorSize,
                        const void* flavorData);
// noTypeErr when the scrap has no such flavour.
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// Copies at most *byteCount bytes; *byteCount becomes the number copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination);

// The older calls: ZeroScrap empties the scrap; PutScrap adds a flavour;
// GetScrap resizes hDest to the flavour's bytes (nil: only measures) and
// returns their length, or noTypeErr.
long ZeroScrap();
long PutScrap(long length, ResType theType, const void* source);
long GetScrap(Handle hDest, ResType theType, long* offset);

namespace platform {
// The bytes of a flavour ("" when missing) and whether it is there.
std::string ScrapBytes(ScrapFlavorType type);
bool ScrapHas(ScrapFlavorType type);
// Counts every change of the scrap (emptied, a flavour put), so that a front
// end can tell whether it changed since it looked.
uint64_t ScrapGeneration();
void ResetScrapForTesting();
}  // namespace platform
