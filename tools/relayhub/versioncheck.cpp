/*
 * Checks the argument count, then the types, then the values, and raises CallError at the first
 * mismatch, so each step can rely on the ones before it.
 */
#include "tools/relayhub/versioncheck.h"

#include <string>

namespace relayhub {

void CheckCanLoadCollections(std::span<const CallValue> args) {
  if (args.size() != 2)
    throw CallError("RefCanLoadCollections expects 2 arguments (client version: text, collection format: integer), "
                    "got " + std::to_string(args.size()));
  if (args[0].type != CallValue::Type::Text)
    throw CallError("RefCanLoadCollections: argument 0 (client version) must be a text, got " +
                    DescribeValue(args[0]));
  if (args[1].type != CallValue::Type::Integer)
    throw CallError("RefCanLoadCollections: argument 1 (collection format) must be an integer, got " +
                    DescribeValue(args[1]));
  if (args[0].text != kAcceptedClientVersion)
    throw CallError("RefCanLoadCollections: client version " + args[0].text.substr(0, 40) +
                    " is not supported (this server accepts " + kAcceptedClientVersion + ")");
  if (args[1].integer != kAcceptedCollectionFormat)
    throw CallError("RefCanLoadCollections: collection format " + std::to_string(args[1].integer) +
                    " is not supported (this server accepts " + std::to_string(kAcceptedCollectionFormat) + ")");
}

}  // namespace relayhub
