// The process-wide class registry: classes registered by name, so that the object stream can create objects from
// the class names it reads. Load steps register their classes and unload steps remove them. Names are compared
// without regard to a-z letter case. Thread-safe: lookups may run on any thread while classes are registered.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/classes/object.h"

namespace classes {

// Registers a class under its class name. Registering the same class again changes nothing; another class with the
// same name raises EFilerError "A class named %s already exists". Null is ignored.
void RegisterClass(const TClass* cls);
void RegisterClasses(std::initializer_list<const TClass*> classes);
// Removes the class if it is registered (under its name, by this reference).
void UnRegisterClass(const TClass* cls);
void UnRegisterClasses(std::initializer_list<const TClass*> classes);

// The class registered under the name, or null.
const TClass* GetClass(std::string_view name);
// The class registered under the name; EClassNotFound "Class %s not found" when there is none.
const TClass* FindClass(std::string_view name);

}  // namespace classes
