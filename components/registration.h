// The component library's load and unload steps: at library start the shared bitmap table is loaded, the component
// classes are registered with the class registry (so that the object stream creates them by name) and ImageSource
// is set to the shared bitmap lookup; at library end all of it is undone in the reverse order.
#pragma once

namespace components {

void LoadComponentLibrary();
void UnloadComponentLibrary();

}  // namespace components
