/*
 * Keeps the error records and turns an error number into an exception. Records and built-in
 * formats are parallel arrays: loading fills each record's message from the format at the same
 * index, and reporting falls back to that format while the message is empty.
 */
#include "Standart/comprwerror.h"

#include "platform/classes/assertion.h"

namespace standart {

namespace {

// The table; its message texts exist between the load and the unload step. Constant-initialised and trivially
// destructible: no exit handler touches it.
constinit tPERec gPERecs[] = {
    {kSortCollectionWriteError, true, {}, 0, nullptr, 0, 0}, {kCanNotCreateObject, true, {}, 0, nullptr, 0, 0},
    {kIllegalSelectString, true, {}, 0, nullptr, 0, 0},      {kCanNotCreateItem, false, {}, 0, nullptr, 0, 0},
    {kItemsOfOneType, true, {}, 0, nullptr, 0, 0},           {kPropertyReadError, true, {}, 0, nullptr, 0, 0},
};
// The message formats, in the order of the table.
constexpr const char* kFormats[] = {
    "Sort collection %s writing error: %s",
    "Can not create object of type %s",
    "Illegal select string %s",
    "Can not create item with id %d for collection %s, error:%s",
    "tSortCollection items must be of the same type.",
    "Error reading property \"%s\" of %s: \"%s\"",
};
constexpr int kRecords = static_cast<int>(sizeof kFormats / sizeof kFormats[0]);
// Catches a record added without a format or the reverse, but not a wrong order, which would pair
// a number with another error's text.
static_assert(sizeof gPERecs / sizeof gPERecs[0] == kRecords);

}  // namespace

const tPERec* FindPERec(int32_t number) {
  for (const tPERec& r : gPERecs) {
    if (r.Number == number) return &r;
  }
  return nullptr;
}

void CompRWError(int32_t number, std::initializer_list<rtl::FormatArg> args) {
  for (int i = 0; i < kRecords; ++i) {
    const tPERec& r = gPERecs[i];
    if (r.Number != number) continue;
    // kCanNotCreateItem has its flag clear, so reporting it returns here and the caller carries
    // on.
    if (!r.Raise || r.Number <= 100) return;
    const rtl::AnsiString loaded = rtl::AnsiString::Share(r.Message);
    // The view points into `loaded` or a literal, so `loaded` must stay alive until Format
    // returns.
    std::string_view format = loaded.IsEmpty() ? std::string_view(kFormats[i]) : loaded.View();
    throw eCompRWException(number, rtl::Format(format, args));
  }
}

void CompRWAssert(int line) { classes::AssertionFailure("comprw", line); }

void LoadCompRWErrors() {
  for (int i = 0; i < kRecords; ++i) {
    // Skipping filled records lets a repeated load keep the existing texts instead of losing their
    // pointers. Detach hands the text over to the record.
    if (!gPERecs[i].Message) gPERecs[i].Message = rtl::AnsiString(kFormats[i]).Detach();
  }
}

void UnloadCompRWErrors() {
  for (tPERec& r : gPERecs) rtl::textraw::Release(r.Message);
}

}  // namespace standart
