// Typed-value storage: arrays of typed values kept inside objects of the object stream. tVarRecsStorage holds two
// texts of an error as published properties and an array of typed values as its declared binary property
// "VarArray", so the stream carries it like any other object (FORMAT.md of the stream, "VarArray").
//
// Stream form of one typed value (little-endian): the tag byte, then by tag
//   0 integer 4 bytes | 1 boolean, 2 char: the low byte | 3 extended: 10 bytes | 4 short string: length, chars
//   6 zero-ended text: 4-byte length, chars (no zero) | 7 object: the one-stream layout, "*" | 11 text: 4-byte length,
//   chars | 12 currency, 16 int64: 8 bytes | any other tag: nothing, and error 330 (write) or 331 (read)
// The array: a 4-byte count, the values, then 8 bytes carried unchanged (Tail).
//
// Load step: LoadVarRecsStorage registers tVarRecsStorage by name; UnloadVarRecsStorage removes it.
#pragma once

#include <cstdint>
#include <memory>

#include "Standart/autocreate.h"
#include "platform/rtl/stream.h"
#include "rpc/varrec.h"

namespace storage {

// An array of typed values that owns every payload its elements point to, objects included.
using tErVarRecDinamicArray = rpc::tVarRecDinamicArray;

// Frees the blocks of tags 3, 4, 6, 12 and 16, destroys the objects of tag 7, releases the texts of tag 11 (other
// tags own nothing), in index order; then empties the array.
void ReleaseStoredValues(tErVarRecDinamicArray& values);
// One value into or out of the stream. Blocks come from the C heap, texts are reference-counted, objects are made
// from their class names. A value without a block (a pointer-carried tag holding none) is written as the zero
// value of its tag. Reading bounds every length by what the stream holds; a failing value keeps its tag and no
// payload. Tags outside the table: ProcessError 330 or 331 (which raise while the RPC binding is loaded).
void WriteStoredValue(rtl::TStream& stream, const rpc::TVarRec& value);
void ReadStoredValue(rtl::TStream& stream, rpc::TVarRec& value);

class tVarRecsStorage : public standart::tAutoCreatePersistent {
  ORB_CLASS(tVarRecsStorage, standart::tAutoCreatePersistent)

 public:
  tVarRecsStorage() = default;
  // Releases the values (ReleaseStoredValues) and the source stream.
  ~tVarRecsStorage() override;
  // Mes, ExcMessage, always stored.
  static void Publish(classes::Publisher<tVarRecsStorage>& p);
  // The inherited declarations, then the binary property "VarArray" (has data).
  void DeclareProperties(classes::TFiler* filer) override;

  // "VarArray": the source stream's whole content when there is one, else the count, the values and Tail.
  void WriteVarArray(rtl::TStream& stream);
  // Releases the values held, reads the count (negative: ERangeError), the values and up to 8 bytes of Tail.
  void ReadVarArray(rtl::TStream& stream);

  tErVarRecDinamicArray Values;
  std::unique_ptr<rtl::TStream> SourceStream;  // written in place of the values when present
  rtl::AnsiString Mes;
  rtl::AnsiString ExcMessage;
  uint8_t Tail[8] = {};
};

void LoadVarRecsStorage();
void UnloadVarRecsStorage();

}  // namespace storage
