// The object stream unit: the read and write procedures that the RPC kernel binding hands to the kernel, and the
// unit's load and unload steps. The stream itself is netwriter.h (writing), netreader.h (reading), netmask.h
// (select strings) and comprwerror.h (its errors); FORMAT.md beside them describes the bytes.
#pragma once

#include "Standart/transport.h"
#include "platform/classes/persistent.h"

namespace standart {

// Reads one object from the kernel's transports (either may be null: a null struc transport means the one-stream
// layout in the data transport). Each transport is wrapped in a tTransportStream for the call. Returns the object
// read (`object` itself, a new one, or null); raises on failure.
classes::TPersistent* NetReadPersistent(classes::TPersistent* object, ITransportStream* struc, ITransportStream* data);
// Writes one object into the kernel's transports under the zero-ended select text (null: "*"). Raises on failure.
void NetWritePersistent(classes::TPersistent* object, ITransportStream* struc, ITransportStream* data,
                        const char* select);

// The unit's load step makes the stream's error texts; the unload step releases them.
void LoadCompRW();
void UnloadCompRW();

}  // namespace standart
