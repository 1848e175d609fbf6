// Helpers shared by the graphics tests: reference pictures read with libpng (WIC on Windows), scratch files,
// simple pictures; what differs by system in gfx_testing_posix.cpp / gfx_testing_win32.cpp. Linked as orb_gfx_testing: its sources are compiled into each test program, with the program's
// ORB_TEST_OUTPUT_DIR.
#pragma once

#include <string>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"

namespace gfx::testing {

// The bmpsuite folder of the shared test data.
std::string SuitePath(const std::string& relative);
// A PNG file read through libpng as a 24-bit bitmap; an empty bitmap when it cannot be read.
TBitmap ReadPng(const std::string& path);
// A path in the test's scratch folder.
std::string ScratchPath(const std::string& name);
// A path in the test program's build folder, for pictures a person may open after the run.
std::string OutputPath(const std::string& name);
// A smooth colour picture (gradients with a soft disc) that JPEG compresses with little error.
TBitmap SmoothPicture(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24bit);
// A bitmap filled with one colour.
TBitmap Filled(int32_t width, int32_t height, TColor color);
// A font of the face, size in points and weight.
TFont MakeFont(const char* face, int points, bool bold, uint8_t charset = DEFAULT_CHARSET, TColor color = clBlack);
// True when the test runs under Wine rather than Windows (some of Wine's codecs ignore settings Windows honours).
bool RunningUnderWine();
// The smallest rectangle holding every pixel that differs from `background`; empty when none does.
TRect InkBox(const TBitmap& bitmap, TColor background);

}  // namespace gfx::testing
