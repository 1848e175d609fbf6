// The baseline of the picture benchmarks: libjpeg alone encoding a bitmap at quality 60, baseline, on one thread,
// into a file handled as our saves handle theirs (a new file beside the target, renamed over it), so that both pay
// the same file system costs; and the median ratio of our steps over it, measured in turn in the same run.
#pragma once

#include <functional>
#include <string>

#include "platform/gfx/bitmap.h"

namespace orbbench {

// `target` is named as the library names files (rtl/filesystem.h).
void BareJpegEncode(const gfx::TBitmap& pixels, const std::string& target);

// Medians of `ours` and of `bare` over runs taken in turn, so that both see the same load of the machine; returns
// ours over the baseline's and gives the baseline's median in seconds. With `oneProcessor` both run on the processor
// the caller runs on (threads they start inherit that), so that the comparison does not depend on where the
// scheduler moves them. `prepare`, when given, runs untimed before each run of `ours`.
double MedianRatio(const std::function<void()>& ours, const std::function<void()>& bare, bool oneProcessor,
                   double& bareSeconds, const std::function<void()>& prepare = {});

}  // namespace orbbench
