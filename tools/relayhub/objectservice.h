// relayhub's procedures that take and give objects of the network's classes in the structured object stream:
//   "RPCEchoObjects"  every argument must be an object (a null object included): each is read as an object of its
//                     registered class and answered written again with all its properties, in the same order, so a
//                     client sees what the hub made of what it sent;
//   "RPCGetProtocols" answers a tProtocols describing the hub's transport: one tProtocol (id 1) naming the kernel
//                     and the address it listens on, with that address also in Connects.
// The classes the hub can read are those of the network (tProtocols, tFileIdentItem, tVarRecsStorage and the hall
// plan's THallPlanItems), registered by LoadObjectClasses. Procedures run on the kernel's connection threads.
#pragma once

#include <cstdint>
#include <string>

#include "norvane.h"
#include "tools/relayhub/requestlog.h"

namespace relayhub {

// The object stream's units as a program loads them: its error texts and the network's classes by name.
void LoadObjectClasses();
void UnloadObjectClasses();

class ObjectService {
 public:
  // The log must outlive the service.
  explicit ObjectService(RequestLog& log) : log_(log) {}
  // Registers the procedures; false with the kernel's reason in NvGetLastError().
  bool Register(NvServer* server);
  // The address RPCGetProtocols names; set before serving starts.
  void SetAddress(const std::string& host, uint16_t port);

 private:
  static void EchoObjects(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply);
  static void GetProtocols(void* user, const char* station, const NvArg* args, int32_t count, NvReply* reply);

  RequestLog& log_;
  std::string address_;
};

}  // namespace relayhub
