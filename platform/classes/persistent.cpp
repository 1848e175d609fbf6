/*
 * Copies objects by a call in two steps: Assign on the destination asks the source's AssignTo, and
 * the base AssignTo hands the refusal back to the destination, so the error can name both classes.
 */
#include "platform/classes/persistent.h"

#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace classes {

void TPersistent::Assign(const TPersistent* source) {
  // AssignError does not return, so the next line has a source.
  if (!source) AssignError(nullptr);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  std::string_view sourceName = source ? source->ClassName() : std::string_view("nil");
  throw rtl::EConvertError(rtl::Format(rtl::consts::kAssignError, {sourceName, ClassName()}));
}

void TPersistent::DeclareProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() const { return nullptr; }

AnsiString TPersistent::GetNamePath() const {
  AnsiString path(ClassName());
  if (TPersistent* owner = GetOwner()) {
    AnsiString ownerPath = owner->GetNamePath();
    if (!ownerPath.IsEmpty()) path = ownerPath + "." + path;
  }
  return path;
}

}  // namespace classes
