// The object stream's writer and reader on a THallPlanItems of 100,000 and 1,000,000 labels, in nanoseconds per
// item, beside two baselines measured in the same run: a hand-written encoder and decoder of the very same bytes
// (direct field access, no reflection, no buffers of ours) and protobuf serialising and parsing an equivalent
// message (the id and the nine properties per item). A last case measures the memory a read of 1,000,000 items
// holds at its peak beyond the items it makes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Standart/comprw.h"
#include "Standart/netreader.h"
#include "Standart/netwriter.h"
#include "hallplan.pb.h"
#include "monitor/hallplanitems.h"

// ---- Allocation accounting, for the memory case only -----------------------------------------------------------

extern "C" {
// The glibc functions behind the public names. The replacements below forward to these, because
// calling malloc from inside malloc would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
// Gates the accounting. It is on only around the read in BM_Read_PeakMemory, so the timed cases
// pay one relaxed load per call and no shared additions.
std::atomic<bool> gCounting{false};
// Net bytes since the last reset, not the whole heap: a block made before counting began and freed
// during it takes the figure down.
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

// Adds delta to the live total and raises the peak if needed. fetch_add returns the value before
// the addition, so delta is added again to get the total this call produced, whatever other
// threads do meanwhile.
void Counted(int64_t delta) {
  const int64_t now = gLive.fetch_add(delta, std::memory_order_relaxed) + delta;
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak with the current value, so the loop ends once now is stored or
  // another thread has stored a peak at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
}  // namespace

extern "C" void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  // Counts the usable size, not the requested one, since free knows only the pointer and has to
  // subtract the same amount.
  if (p && gCounting.load(std::memory_order_relaxed)) Counted(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
extern "C" void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  if (p && gCounting.load(std::memory_order_relaxed)) Counted(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
extern "C" void* realloc(void* old, size_t size) {
  // The old size has to be read before the call, which may release the block. Only the difference
  // is counted: growing from 24 usable bytes to 40 adds 16.
  const int64_t before =
      old && gCounting.load(std::memory_order_relaxed) ? static_cast<int64_t>(malloc_usable_size(old)) : 0;
  void* p = __libc_realloc(old, size);
  if (p && gCounting.load(std::memory_order_relaxed)) Counted(static_cast<int64_t>(malloc_usable_size(p)) - before);
  return p;
}
extern "C" void free(void* p) {
  // Measured first, because the block's size can no longer be asked for once it is freed.
  if (p && gCounting.load(std::memory_order_relaxed)) Counted(-static_cast<int64_t>(malloc_usable_size(p)));
  __libc_free(p);
}

namespace {

using monitor::THallPlanItem;
using monitor::THallPlanItems;

// Runs both loaders during static initialisation, so they are done before main starts a case that
// writes or reads.
const bool kLoaded = [] {
  standart::LoadCompRW();
  monitor::LoadHallPlanClasses();
  return true;
}();

// Fills by index alone, with no random source, so each run measures the same labels. Ids start at
// 1.
void Fill(THallPlanItems& items, int count) {
  for (int i = 0; i < count; ++i) {
    auto* item = static_cast<THallPlanItem*>(items.CreateItem(i + 1, nullptr));
    item->Left = i % 1920;
    item->Top = (i * 7) % 1080;
    item->ImageIndex = i % 16;
    item->Text = rtl::ShortStringOf<40>("T" + std::to_string(i % 1000));
    item->TextAlign = static_cast<monitor::THallItemTextAlign>(i % 5);
    // The unsigned factor makes the product wrap modulo 2^32, and the mask keeps the low 24 bits:
    // i = 1 gives 0x3779B1. Most colours therefore need PutInteger's five-byte form, while the
    // small properties take its two-byte form.
    item->FontColor = (i * 2654435761u) & 0xFFFFFF;
    item->FontType = static_cast<uint8_t>(i % 14);
    item->TouchRange = 10 + i % 20;
    item->Synchronized = i % 3 == 0;
  }
}

std::string Contents(rtl::TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string WrittenByTheStream(THallPlanItems& items) {
  rtl::TMemoryStream out;
  standart::WriteObject(&items, nullptr, out, "*");
  return Contents(out);
}

// ---- The hand-written codec: the same bytes, field by field ---------------------------------------------------

const std::string kStruc = [] {
  std::string s;
  auto name = [&](std::string_view n) {
    // One length byte, then the characters without a terminator: "Left" becomes 04 and four
    // letters. A name must stay below 256 characters.
    s += static_cast<char>(n.size());
    s += n;
  };
  name("THallPlanItems");
  // The explicit length keeps both bytes; built from the bare literal, the string would end at its
  // leading zero and be empty.
  s += std::string("\0\1", 2);
  // The values carry no names, so this order must match the order in which HandEncode writes the
  // properties and HandDecode reads them.
  for (std::string_view n :
       {"Left", "Top", "ImageIndex", "Text", "TextAlign", "FontColor", "FontType", "TouchRange", "Synchronized"}) {
    name(n);
  }
  s += std::string("\0\1", 2);
  return s;
}();

// Writes a tag byte and the value, low byte first, in the shortest form that holds it: 100 is 02
// 64, 1000 is 03 E8 03, 100000 is 04 A0 86 01 00. The ranges are signed, so 128 already takes the
// three-byte form; in one byte it would read back as -128.
inline void PutInteger(std::string& out, int32_t v) {
  if (v >= -128 && v <= 127) {
    const char b[2] = {2, static_cast<char>(v)};
    out.append(b, 2);
  } else if (v >= -32768 && v <= 32767) {
    const char b[3] = {3, static_cast<char>(v), static_cast<char>(v >> 8)};
    out.append(b, 3);
  } else {
    const char b[5] = {4, static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.append(b, 5);
  }
}

// Writes the length of kStruc, kStruc itself, the byte 0E, the items and a closing zero. The first
// label of Fill takes 22 bytes: 02 01 for the id, 01, three integers, 06 02 "T0", four integers
// and 09 for true. Labels compares the result with the stream's output, so a change of format or
// property has to be made here too.
std::string HandEncode(const THallPlanItems& items) {
  std::string out;
  const auto strucLength = static_cast<uint32_t>(kStruc.size());
  out.append(reinterpret_cast<const char*>(&strucLength), 4);
  out += kStruc;
  out += '\x0E';
  for (int32_t i = 0; i < items.Count(); ++i) {
    const THallPlanItem* item = items.Items(i);
    PutInteger(out, item->Id);
    out += '\x01';
    PutInteger(out, item->Left);
    PutInteger(out, item->Top);
    PutInteger(out, item->ImageIndex);
    out += '\x06';
    out += static_cast<char>(item->Text.length);
    out.append(item->Text.chars, item->Text.length);
    PutInteger(out, item->TextAlign);
    PutInteger(out, item->FontColor);
    PutInteger(out, item->FontType);
    PutInteger(out, item->TouchRange);
    out += item->Synchronized ? '\x09' : '\x08';
  }
  // Ends the list. It cannot be taken for another item, because an item begins with the tag of its
  // id, which is 2, 3 or 4.
  out += '\0';
  return out;
}

// A read position in bytes it does not own; end is one past the last. Its methods check the
// remaining length before reading and throw when too little is left.
struct Cursor {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t Byte() {
    if (p == end) throw std::runtime_error("truncated");
    return *p++;
  }
  int32_t Integer() {
    switch (Byte()) {
      // The cast to a signed type extends the sign, so 02 FF gives -1; the two-byte case does the
      // same through int16_t.
      case 2: return static_cast<int8_t>(Byte());
      case 3: {
        if (end - p < 2) throw std::runtime_error("truncated");
        const auto v = static_cast<int16_t>(p[0] | p[1] << 8);
        p += 2;
        return v;
      }
      case 4: {
        if (end - p < 4) throw std::runtime_error("truncated");
        int32_t v;
        // Copied rather than read through a cast pointer, since p can stand at an odd address.
        std::memcpy(&v, p, 4);
        p += 4;
        return v;
      }
      default: throw std::runtime_error("not an integer");
    }
  }
};

void HandDecode(const std::string& bytes, THallPlanItems& items) {
  Cursor c{reinterpret_cast<const uint8_t*>(bytes.data()),
           reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
  uint32_t strucLength;
  std::memcpy(&strucLength, c.p, 4);
  // The description must equal kStruc byte for byte. That lets the loop below read the properties
  // in a fixed order without looking up a name.
  if (strucLength != kStruc.size() || std::memcmp(c.p + 4, kStruc.data(), kStruc.size()) != 0) {
    throw std::runtime_error("another schema");
  }
  c.p += 4 + strucLength;
  if (c.Byte() != 0x0E) throw std::runtime_error("not a collection");
  // Emptied only after the header has matched, so a stream of another schema throws and leaves the
  // collection as it was. An error further on leaves the items read so far.
  items.FreeAll();
  while (*c.p != 0) {
    const int32_t id = c.Integer();
    if (c.Byte() != 1) throw std::runtime_error("no item");
    auto* item = static_cast<THallPlanItem*>(items.CreateItem(id, nullptr));
    item->Left = c.Integer();
    item->Top = c.Integer();
    item->ImageIndex = c.Integer();
    if (c.Byte() != 6) throw std::runtime_error("no text");
    const uint8_t length = c.Byte();
    // Checked before the view is formed, as the length byte comes from the input and may exceed
    // what is left.
    if (c.end - c.p < length) throw std::runtime_error("truncated");
    item->Text = rtl::ShortStringOf<40>(std::string_view(reinterpret_cast<const char*>(c.p), length));
    c.p += length;
    item->TextAlign = static_cast<monitor::THallItemTextAlign>(c.Integer());
    item->FontColor = c.Integer();
    item->FontType = static_cast<uint8_t>(c.Integer());
    item->TouchRange = c.Integer();
    item->Synchronized = c.Byte() == 9;
  }
}

// ---- Protobuf: the equivalent message ----------------------------------------------------------------------------

orbbench::HallPlanItems ToMessage(const THallPlanItems& items) {
  orbbench::HallPlanItems message;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const THallPlanItem* item = items.Items(i);
    // The message owns the new element; m only points into it.
    orbbench::HallPlanItem* m = message.add_items();
    m->set_id(item->Id);
    m->set_left(item->Left);
    m->set_top(item->Top);
    m->set_image_index(item->ImageIndex);
    m->set_text(std::string(item->Text.View()));
    m->set_text_align(item->TextAlign);
    m->set_font_color(item->FontColor);
    m->set_font_type(item->FontType);
    m->set_touch_range(item->TouchRange);
    m->set_synchronized(item->Synchronized);
  }
  return message;
}

// ---- Cases ---------------------------------------------------------------------------------------------------------

// The labels of each size, made once.
THallPlanItems& Labels(int count) {
  static THallPlanItems* small = nullptr;
  static THallPlanItems* large = nullptr;
  // A reference to the static pointer, so the assignment below is kept for later calls. Every
  // count other than 100000 shares the second slot, and count matters only when a slot is first
  // filled: another size would need a slot of its own.
  THallPlanItems*& slot = count == 100000 ? small : large;
  if (!slot) {
    slot = new THallPlanItems();
    Fill(*slot, count);
    // The baseline is only fair if both writers produce identical bytes, so a difference stops the
    // program. Callers fetch their labels ahead of their loops, which keeps this check out of the
    // timing.
    if (HandEncode(*slot) != WrittenByTheStream(*slot)) {
      std::fprintf(stderr, "stream_bench: the hand-written encoder does not write the stream's bytes\n");
      std::abort();
    }
  }
  return *slot;
}

void PerItem(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_Write_Stream(benchmark::State& state) {
  THallPlanItems& items = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new stream each time, so growing its memory and releasing it are part of the measured
    // write, as they are for the strings of the other two writers.
    rtl::TMemoryStream out;
    standart::WriteObject(&items, nullptr, out, "*");
    benchmark::DoNotOptimize(out.Memory());
  }
  PerItem(state);
}

void BM_Write_HandWritten(benchmark::State& state) {
  THallPlanItems& items = Labels(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string out = HandEncode(items);
    benchmark::DoNotOptimize(out.data());
  }
  PerItem(state);
}

void BM_Write_Protobuf(benchmark::State& state) {
  // Converted ahead of the loop, so only the serialising is timed.
  const orbbench::HallPlanItems message = ToMessage(Labels(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string out;
    message.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  }
  PerItem(state);
}

// Each read makes its collection as protobuf's makes its message, and frees it (items and index) untimed, as
// protobuf's message is freed.
void BM_Read_Stream(benchmark::State& state) {
  const std::string bytes = WrittenByTheStream(Labels(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto items = std::make_unique<THallPlanItems>();
    standart::ReadObjectFromText(items.get(), bytes);
    benchmark::DoNotOptimize(items->Count());
    state.PauseTiming();  // freeing the labels is not part of reading them
    items.reset();
    state.ResumeTiming();
  }
  PerItem(state);
}

void BM_Read_HandWritten(benchmark::State& state) {
  // Decodes the stream writer's output, so both readers of this format get the same input.
  const std::string bytes = WrittenByTheStream(Labels(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto items = std::make_unique<THallPlanItems>();
    HandDecode(bytes, *items);
    benchmark::DoNotOptimize(items->Count());
    state.PauseTiming();
    items.reset();
    state.ResumeTiming();
  }
  PerItem(state);
}

void BM_Read_Protobuf(benchmark::State& state) {
  std::string bytes;
  ToMessage(Labels(static_cast<int>(state.range(0)))).SerializeToString(&bytes);
  for (auto _ : state) {
    auto message = std::make_unique<orbbench::HallPlanItems>();
    message->ParseFromString(bytes);
    benchmark::DoNotOptimize(message->items_size());
    state.PauseTiming();
    message.reset();
    state.ResumeTiming();
  }
  PerItem(state);
}

// What a read of 1,000,000 items holds at its peak beyond what it leaves behind (the items and their index). The
// heap is counted through malloc: items_bytes is what the read leaves there, the items and an index below 8 MiB;
// an index of 8 MiB and more lives in pages of its own (platform/rtl/resizableblock.h), outside the heap.
// index_bytes is the index's capacity either way.
void BM_Read_PeakMemory(benchmark::State& state) {
  const std::string bytes = WrittenByTheStream(Labels(static_cast<int>(state.range(0))));
  int64_t items = 0, peakExtra = 0, index = 0;
  for (auto _ : state) {
    auto labels = std::make_unique<THallPlanItems>();
    // Reset after the collection object is made and before counting starts, so neither that object
    // nor earlier allocations enter the figures.
    gLive = 0;
    gPeak = 0;
    gCounting = true;
    standart::ReadObjectFromText(labels.get(), bytes);
    gCounting = false;
    items = gLive.load();
    // The peak less what remains: a read that reaches 70 MB and leaves 64 MB held 6 MB extra.
    peakExtra = gPeak.load() - items;
    // Capacity rather than Count, because the index occupies its spare slots as well.
    index = int64_t{labels->Capacity()} * static_cast<int64_t>(sizeof(classes::TObject*));
    // Freed with counting already off and the figures already taken.
    labels.reset();
  }
  state.counters["items_bytes"] = static_cast<double>(items);
  state.counters["index_bytes"] = static_cast<double>(index);
  state.counters["peak_extra_bytes"] = static_cast<double>(peakExtra);
  state.counters["stream_bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK(BM_Write_Stream)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_HandWritten)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Protobuf)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Stream)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_HandWritten)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Protobuf)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// One iteration is enough, as the result is the byte counters and not a time to be averaged.
BENCHMARK(BM_Read_PeakMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!kLoaded) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
