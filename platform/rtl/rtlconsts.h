// The platform's standard message texts. Forms with %s and %d are filled with Format.
#pragma once

namespace rtl::consts {

// Being `inline constexpr`, each pointer is one entity for every source file that includes this
// header, and it is constant-initialised, so a message can be read before any constructor runs.
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kOperationAborted = "Operation aborted";
inline constexpr const char* kRangeError = "Range check error";
inline constexpr const char* kIntOverflow = "Integer overflow";
inline constexpr const char* kDivByZero = "Division by zero";
// StrToInt and StrToInt64 fill this with the text they were given: "12a" yields "'12a' is not a
// valid integer value".
inline constexpr const char* kInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* kInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* kInvalidFormat = "Format '%s' invalid or incompatible with argument";
// Both places take text, so only the order of the arguments tells them apart: the value's side
// first, the destination second.
inline constexpr const char* kAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* kClassNotFound = "Class %s not found";
inline constexpr const char* kDuplicateString = "String list does not allow duplicates";
inline constexpr const char* kListIndexError = "List index out of bounds (%d)";
inline constexpr const char* kListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* kSortedListError = "Operation not allowed on sorted string list";
// ReadBuffer raises this text as it stands, and a test compares it word for word.
inline constexpr const char* kReadError = "Stream read error";
// Shared by WriteBuffer's EWriteError and the EStreamError of TViewStream::SetSize, so a new
// wording changes both.
inline constexpr const char* kWriteError = "Stream write error";
inline constexpr const char* kFCreateError = "Cannot create file %s";
inline constexpr const char* kFOpenError = "Cannot open file %s";
inline constexpr const char* kMemoryStreamError = "Out of memory while expanding memory stream";
inline constexpr const char* kInvalidImage = "Invalid stream format";
inline constexpr const char* kInvalidProperty = "Invalid property value";
inline constexpr const char* kInvalidPropertyPath = "Invalid property path";
inline constexpr const char* kUnknownProperty = "Property %s does not exist";
// The first three texts run together with nothing between them, so the caller passes any separator
// as an argument: "Form", ".", "Width" and "bad" give "Error reading Form.Width: bad".
inline constexpr const char* kPropertyException = "Error reading %s%s%s: %s";
inline constexpr const char* kDuplicateName = "A component named %s already exists";
inline constexpr const char* kInvalidName = "''%s'' is not a valid component name";
inline constexpr const char* kAncestorNotFound = "Ancestor for '%s' not found";
inline constexpr const char* kInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* kInvalidGraphic = "Invalid graphic format";
inline constexpr const char* kJpegError = "JPEG error #%d";
inline constexpr const char* kInvalidVarCast = "Invalid variant type conversion";
// The numeric code comes first and the text follows on a line of its own, so the filled message
// spans two lines.
inline constexpr const char* kOSError = "System Error.  Code: %d.\n%s";
inline constexpr const char* kInvalidPointer = "Invalid pointer operation";
inline constexpr const char* kAbstractError = "Abstract Error";
inline constexpr const char* kInvalidCast = "Invalid class typecast";
inline constexpr const char* kDuplicateClass = "A class named %s already exists";
inline constexpr const char* kAssertionFailed = "Assertion failure";
inline constexpr const char* kAssertError = "%s (%s, line %d)";

}  // namespace rtl::consts
