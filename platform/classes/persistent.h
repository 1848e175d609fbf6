// TPersistent: the base of objects that can copy each other (Assign/AssignTo), carry published properties into the
// object stream, declare extra stream properties (DeclareProperties) and name themselves by a path through their
// owners (GetOwner/GetNamePath).
#pragma once

#include "platform/classes/object.h"

namespace classes {

// The stream filer that DeclareProperties receives (filer.h).
class TFiler;

class TPersistent : public TObject {
  ORB_CLASS(TPersistent, TObject)

 public:
  TPersistent() = default;

  // Copies `source` into this object. The base asks the source's AssignTo; a null source, or a source that
  // cannot copy itself here, raises EConvertError "Cannot assign a %s to a %s" (source class or "nil", this class).
  virtual void Assign(const TPersistent* source);

  // Declares properties that the object stream carries besides the published ones. The base declares none.
  virtual void DeclareProperties(TFiler* filer);

  // The object this one belongs to for naming (the base: none).
  virtual TPersistent* GetOwner() const;
  // The owner's name path, a dot, then the class name; the class name alone when there is no owner or its path is
  // empty.
  virtual AnsiString GetNamePath() const;

 protected:
  // Copies this object into `dest`. The base cannot: EConvertError as Assign describes (this class as the source).
  virtual void AssignTo(TPersistent* dest) const;
  // Raises EConvertError "Cannot assign a <source class or nil> to a <this class>".
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

}  // namespace classes
