// Component trees in the object stream. A component travels with the components below it: in the data part the
// signature "TPF0" starts a tree, then each component is an optional prefix byte (0xF0 + flags: 1 inherited,
// 2 a child position follows, 4 inline), its class name and name as short strings, its property values, its
// children laid out the same way, and tagNull. In the struc part each component adds its property names and an
// end marker, all at the tree's level, the component before its children.
//
// Writing (WriteObject of a component, netwriter.h) writes what each component enumerates as its children for the
// root; a component marked inline becomes the root of its own children. A component-valued property is a reference
// by name inside a tree (ComponentReference) and an embedded tree outside one.
//
// Reading (ReadObject, and ReadComponentStream for the platform's own format; netreader.h) holds the component name
// space lock for writing while it reads a tree, makes each child of the class of a published field of the root's
// class or of the registered class of its name, in the child owner and under the child parent of the component
// above it, gathers the references of the tree and resolves them when the root's data is read
// (classes::ResolveFixup: a reference that finds nothing is nil, nothing waits), and tells every component read that
// loading is done. A failure frees the components the read made and releases the lock.
//
// Cost is linear in the number of components (names are found through each owner's index, only components that
// asked are notified). Trees are bounded alike for reading and writing: at most kMaxTreeComponents components,
// nested at most TFiler::kMaxNesting deep.
#pragma once

#include "platform/classes/component.h"

namespace standart {

// The most components one tree may hold, the root included: reading and writing refuse a larger one with
// classes::EFilerLimit "Component tree holds more than 1000000 components". A tree of the bound takes some hundred
// megabytes and a few seconds to read; the stream of one is at least 6 MB (6 bytes a component at the least).
inline constexpr int kMaxTreeComponents = 1000000;

// The name path under which a tree whose lookup root is `lookupRoot` refers to `component`: its name when the
// lookup root owns it; "Owner" for the lookup root itself; the owner's name, ".", its name when both have names;
// its name and ".Owner" when it has a name and no owner. False when none of these holds (nothing is written).
bool ComponentReference(const classes::TComponent* component, const classes::TComponent* lookupRoot,
                        rtl::AnsiString& reference);

}  // namespace standart
