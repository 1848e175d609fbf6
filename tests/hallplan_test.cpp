// Hall plan pictures through the loaded library: payloads made here and served by the kernel's server half (the
// worked example, the edge cases, the failure table), and the plans of the demo central server's database.
// The pictures drawn are also written as PNG files under the build folder (test-output/hallplan/) to look at.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Standart/netwriter.h"
#include <cstdio>

#include "components/fonttype.h"
#include "monitor/hallplanitems.h"
#include "monitor/hallplanitems_testing.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/jpeg.h"
#include "platform/gfx/png.h"
#include "platform/rtl/filesystem.h"
#include "tests/fixture.h"
#include "tools/relayhub/sqlite.h"

namespace orbtest {
namespace {

using monitor::THallItemTextAlign;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The object stream's worked example: one item (id 5) at (100, 200), touch range 10, "T1" left of its square in
// font kind 2, colour 255.
const std::string kWorkedExample = monitor::testing::HallPlanWorkedExample();

struct Label {
  std::string text;
  int32_t left, top, range;
  int align;
  uint8_t fontType;
  int32_t color;
};

std::string Items(const std::vector<Label>& labels) {
  monitor::THallPlanItems items;
  int32_t id = 0;
  for (const Label& l : labels) {
    auto* item = static_cast<monitor::THallPlanItem*>(items.CreateItem(++id, nullptr));
    item->Text = rtl::ShortStringOf<40>(l.text);
    item->Left = l.left;
    item->Top = l.top;
    item->TouchRange = l.range;
    item->TextAlign = static_cast<THallItemTextAlign>(l.align);
    item->FontType = l.fontType;
    item->FontColor = l.color;
  }
  rtl::TMemoryStream stream;
  standart::WriteObject(&items, nullptr, stream, "*");
  return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

std::string Bmp(const gfx::TBitmap& picture) {
  rtl::TMemoryStream stream;
  picture.SaveToStream(stream);
  return {reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())};
}

gfx::TBitmap White(int32_t width, int32_t height) {
  gfx::TBitmap b(width, height);
  b.Canvas().Brush().Color = gfx::clWhite;
  b.Canvas().FillRect(gfx::Rect(0, 0, width, height));
  return b;
}

std::string Payload(const std::string& items, const std::string& bmp, const std::string& closing = "!") {
  return std::to_string(items.size()) + ";" + items + bmp + closing;
}

gfx::TBitmap LoadBmp(const std::string& path) {
  gfx::TBitmap b;
  b.LoadFromFile(rtl::AnsiString(path));
  return b;
}

// The mean difference per colour channel of two pictures of one size.
double MeanError(const gfx::TBitmap& a, const gfx::TBitmap& b) {
  double sum = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const gfx::TColor p = a.Pixel(x, y), q = b.Pixel(x, y);
      sum += std::abs(gfx::GetRValue(p) - gfx::GetRValue(q)) + std::abs(gfx::GetGValue(p) - gfx::GetGValue(q)) +
             std::abs(gfx::GetBValue(p) - gfx::GetBValue(q));
    }
  return sum / (3.0 * a.Width() * a.Height());
}

// The JPEG beside the BMP decodes to the same picture within the error of quality 60.
void ExpectJpegOfBmp(const std::string& base, double maxMeanError) {
  const gfx::TBitmap bmp = LoadBmp(base + ".bmp");
  gfx::TJPEGImage jpeg;
  jpeg.LoadFromFile(rtl::AnsiString(base + ".jpg"));
  ASSERT_EQ(jpeg.Width(), bmp.Width()) << base;
  ASSERT_EQ(jpeg.Height(), bmp.Height()) << base;
  EXPECT_LT(MeanError(jpeg.Bitmap(), bmp), maxMeanError) << base;
}

void SaveForViewing(const gfx::TBitmap& picture, const std::string& name) {
  std::filesystem::create_directories(ORB_TEST_OUTPUT_DIR);
  gfx::SavePngFile(picture, rtl::AnsiString(std::string(ORB_TEST_OUTPUT_DIR) + "/" + name + ".png"));
}

// Labels' texts measured as the library measures them (their kind's face and size from the font table, bold), by
// a program of its own: see tests/text_extent.cpp.
std::vector<gfx::TSize> Extents(const std::vector<std::pair<std::string, uint8_t>>& labels) {
  std::string command = TEXT_EXTENT_PATH;
  for (const auto& [text, kind] : labels) command += " " + std::to_string(kind) + " '" + text + "'";
  std::vector<gfx::TSize> extents;
  if (FILE* out = popen(command.c_str(), "r")) {
    gfx::TSize e;
    while (std::fscanf(out, "%d %d", &e.cx, &e.cy) == 2) extents.push_back(e);
    pclose(out);
  }
  EXPECT_EQ(extents.size(), labels.size()) << command;
  extents.resize(labels.size());
  return extents;
}

// The cell the placement rules give a text of this extent, in their closed form.
gfx::TRect Cell(int32_t left, int32_t top, int32_t range, int align, gfx::TSize e) {
  int32_t x = left - (e.cx + 1) / 2, y = top - (e.cy + 1) / 2;
  switch (align) {
    case 1: x = left - range - e.cx; break;
    case 2: x = left + range - e.cx % 2; break;
    case 3: y = top - range - e.cy; break;
    case 4: y = top + range - e.cy % 2; break;
    default: break;
  }
  return gfx::Bounds(x, y, e.cx, e.cy);
}

// The smallest rectangle of pixels inside `window` where the two pictures differ; empty when none does.
gfx::TRect DiffBox(const gfx::TBitmap& drawn, const gfx::TBitmap& background, const gfx::TRect& window) {
  gfx::TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = std::max(window.top, 0); y < std::min(window.bottom, drawn.Height()); ++y)
    for (int32_t x = std::max(window.left, 0); x < std::min(window.right, drawn.Width()); ++x)
      if (drawn.Pixel(x, y) != background.Pixel(x, y)) {
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
  return box.IsEmpty() ? gfx::TRect{} : box;
}

// The label's ink lies in its cell, starts and ends near the cell's sides and fills a good part of its height.
void ExpectInkInCell(const gfx::TRect& ink, const gfx::TRect& cell, const std::string& what) {
  ASSERT_FALSE(ink.IsEmpty()) << what;
  EXPECT_GE(ink.left, cell.left - 1) << what;
  EXPECT_LE(ink.left, cell.left + 4) << what;
  EXPECT_LE(ink.right, cell.right + 1) << what;
  EXPECT_GE(ink.right, cell.right - 4) << what;
  EXPECT_GE(ink.top, cell.top) << what;
  EXPECT_LE(ink.bottom, cell.bottom) << what;
  EXPECT_GE(ink.Height(), cell.Height() / 2) << what;
}

class HallPlans : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    pictures_ = dir_.Path() + "/pics/";
    std::filesystem::create_directory(pictures_);
    SetReport([this](const std::string&, const std::vector<NvArg>&, NvReply* reply) {
      std::lock_guard<std::mutex> g(payloadLock_);
      NvReplyAddString(reply, payload_.data(), static_cast<int32_t>(payload_.size()));
    });
  }
  Result Draw(const std::string& payload, const std::vector<Value>& args) {
    {
      std::lock_guard<std::mutex> g(payloadLock_);
      payload_ = payload;
    }
    return host_->Report(config_, ORB_RK_HALL_PLAN, args);
  }
  Result Draw(const std::string& payload) { return Draw(payload, {I(1), I(7), S(pictures_)}); }
  size_t FilesWritten() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(pictures_), {}));
  }

  std::mutex payloadLock_;
  std::string payload_;
  std::string pictures_;
};

TEST_F(HallPlans, TheWorkedExampleDrawsT1InRedLeftOfItsSquare) {
  const gfx::TBitmap background = White(240, 320);
  ASSERT_EQ(kWorkedExample.size(), 127u);
  Result r = Draw("127;" + kWorkedExample + Bmp(background) + "\x7f");
  ASSERT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "hall7.jpg");
  const gfx::TBitmap drawn = LoadBmp(pictures_ + "hall7.bmp");
  SaveForViewing(drawn, "hallplan_worked_example");
  const gfx::TRect cell = Cell(100, 200, 10, 1, Extents({{"T1", components::ftProp11}})[0]);
  const gfx::TRect ink = DiffBox(drawn, background, gfx::Rect(0, 0, 240, 320));
  ExpectInkInCell(ink, cell, "T1");
  EXPECT_LE(ink.right, 91);  // outside the square from (90, 190) to (110, 210)
  int red = 0;
  for (int32_t y = ink.top; y < ink.bottom; ++y)
    for (int32_t x = ink.left; x < ink.right; ++x) {
      const gfx::TColor p = drawn.Pixel(x, y);
      EXPECT_EQ(gfx::GetRValue(p), 255) << x << "," << y;  // red over white: only green and blue fade
      EXPECT_EQ(gfx::GetGValue(p), gfx::GetBValue(p)) << x << "," << y;
      red += p == gfx::clRed;
    }
  EXPECT_GT(red, 0);
  ExpectJpegOfBmp(pictures_ + "hall7", 4);
}

TEST_F(HallPlans, AnEmptyItemListWritesBothFilesWithThePictureUnchanged) {
  gfx::TBitmap background(64, 48);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) background.SetPixel(x, y, gfx::RGB(x * 4, y * 5, 128));
  Result r = Draw(Payload(Items({}), Bmp(background)));
  ASSERT_EQ(r.code, 0) << r.reason;
  EXPECT_EQ(r.text, "hall7.jpg");
  EXPECT_EQ(ReadFile(pictures_ + "hall7.bmp"), Bmp(background));
  ExpectJpegOfBmp(pictures_ + "hall7", 3);
}

TEST_F(HallPlans, ThePictureEndsOneByteBeforeThePayload) {
  const std::string bmp = Bmp(White(8, 8));
  EXPECT_EQ(Draw(Payload(Items({}), bmp, "")).code, 1);  // its last byte lost, the BMP file is cut short
  EXPECT_EQ(Draw(Payload(Items({}), bmp, "x")).code, 0);
  EXPECT_EQ(Draw(Payload(Items({}), bmp, "xyz")).code, 0);  // bytes after the BMP file's pixels are not read
  EXPECT_EQ(ReadFile(pictures_ + "hall7.bmp"), bmp);
}

TEST_F(HallPlans, FileNamesComeFromFolderConfigurationNameAndNumber) {
  const std::string payload = Payload(Items({}), Bmp(White(4, 4)));
  {
    std::lock_guard<std::mutex> g(payloadLock_);
    payload_ = payload;
  }
  const struct {
    std::string config;
    int32_t number;
    const char* jpeg;
  } cases[] = {
      {OtherConfig("mon.ini", "Mon"), 7, "mon7.jpg"},
      {OtherConfig("mon", "Mon"), 7, "mon7.jpg"},  // no extension: the name is used whole
      {OtherConfig("bar.2.ini", "Bar"), -12, "bar.2-12.jpg"},
  };
  for (const auto& c : cases) {
    Result r = host_->Report(c.config, ORB_RK_HALL_PLAN, {I(3), I(c.number), S(pictures_)});
    EXPECT_EQ(r.code, 0) << r.reason;
    EXPECT_EQ(r.text, c.jpeg);
    const std::string base = pictures_ + std::string(c.jpeg).substr(0, std::string(c.jpeg).size() - 4);
    EXPECT_TRUE(std::filesystem::exists(base + ".bmp")) << base;
    EXPECT_TRUE(std::filesystem::exists(base + ".jpg")) << base;
  }
  EXPECT_EQ(FilesWritten(), 4u);  // mon7 twice, bar.2-12
}

TEST_F(HallPlans, EveryPlacementPutsItsLabelWhereTheRulesSay) {
  const gfx::TBitmap background = White(400, 300);
  std::vector<Label> labels;
  for (int align = 0; align <= 4; ++align)
    labels.push_back({"Table " + std::to_string(align), 60 + (align % 3) * 130, 60 + (align / 3) * 120, 15, align,
                      static_cast<uint8_t>(3 + align), gfx::RGB(0, 0, static_cast<uint8_t>(40 * align))});
  labels.push_back({"Seven", 330, 250, 30, 7, 4, gfx::clBlack});  // any other placement is centred
  labels.push_back({"Wide", 70, 250, 5, 0, 200, gfx::clBlack});   // a kind past the table: the default font
  Result r = Draw(Payload(Items(labels), Bmp(background)));
  ASSERT_EQ(r.code, 0) << r.reason;
  const gfx::TBitmap drawn = LoadBmp(pictures_ + "hall7.bmp");
  SaveForViewing(drawn, "hallplan_placements");
  std::vector<std::pair<std::string, uint8_t>> texts;
  for (const Label& l : labels) texts.emplace_back(l.text, l.fontType);  // the helper maps a kind past the table too
  const std::vector<gfx::TSize> extents = Extents(texts);
  for (size_t i = 0; i < labels.size(); ++i) {
    const Label& l = labels[i];
    const gfx::TRect cell = Cell(l.left, l.top, l.range, l.align, extents[i]);
    const gfx::TRect window = gfx::Rect(cell.left - 6, cell.top - 6, cell.right + 6, cell.bottom + 6);
    ExpectInkInCell(DiffBox(drawn, background, window), cell, l.text);
  }
}

TEST_F(HallPlans, EachFailureGivesItsCode) {
  const std::string bmp = Bmp(White(16, 16)), items = Items({{"A", 8, 8, 2, 0, 3, 0}});
  const struct {
    const char* what;
    std::string payload;
    std::vector<Value> args;
    int32_t code;
    const char* reason;  // part of OrbLastError
  } cases[] = {
      {"a folder that does not exist", Payload(items, bmp), {I(1), I(7), S(pictures_ + "none/")}, 1,
       "DrawHallPlan: Cannot create file"},
      {"no ';'", "127" + kWorkedExample + bmp + "!", {I(1), I(7), S(pictures_)}, -1, ""},
      {"a negative length", "-127;" + kWorkedExample + bmp + "!", {I(1), I(7), S(pictures_)}, -1, ""},
      {"no integer before ';'", "12x;" + kWorkedExample + bmp + "!", {I(1), I(7), S(pictures_)}, -1, ""},
      {"an empty payload", "", {I(1), I(7), S(pictures_)}, -1, ""},
      {"two host arguments", Payload(items, bmp), {I(1), I(7)}, -1, ""},
      {"a broken BMP", Payload(items, "BM" + std::string(60, '\x01')), {I(1), I(7), S(pictures_)}, 1,
       "DrawHallPlan: Bitmap image is not valid"},
      {"no BMP at all", Payload(items, ""), {I(1), I(7), S(pictures_)}, 1, "DrawHallPlan: Bitmap image is not valid"},
      {"a broken collection", Payload(items.substr(0, items.size() - 3), bmp), {I(1), I(7), S(pictures_)}, 1,
       "DrawHallPlan: "},
      {"a collection of another class", Payload(Bytes({5, 0, 0, 0, 4}) + "TXyz" + Bytes({0, 1}), bmp),
       {I(1), I(7), S(pictures_)}, 1, "DrawHallPlan: "},
      {"a folder that is no text", Payload(items, bmp), {I(1), I(7), I(3)}, 1,
       "DrawHallPlan: illegal type for string"},
  };
  for (const auto& c : cases) {
    Result r = Draw(c.payload, c.args);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_EQ(r.text, "") << c.what;
    EXPECT_EQ(r.reason.find(c.reason), 0u) << c.what << ": " << r.reason;
    EXPECT_EQ(FilesWritten(), 0u) << c.what;  // each is found before anything is written
  }
  EXPECT_FALSE(std::filesystem::exists(pictures_ + "none"));
}

TEST_F(HallPlans, ABmpWrittenBeforeAFailingJpegStays) {
  std::filesystem::create_directory(pictures_ + "hall7.jpg");  // the JPEG file cannot be made
  const gfx::TBitmap background = White(120, 80);
  Result r = Draw(Payload(Items({{"Stays", 60, 40, 0, 0, 4, gfx::clBlack}}), Bmp(background)));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.reason, "DrawHallPlan: Cannot create file " + pictures_ + "hall7.jpg");
  const gfx::TBitmap drawn = LoadBmp(pictures_ + "hall7.bmp");
  EXPECT_FALSE(DiffBox(drawn, background, gfx::Rect(0, 0, 120, 80)).IsEmpty());
}

// Paths as hosts write them: '\\' between folders, names in the system code page ("зал" in Windows-1251). The files,
// the log and the kernel's configuration are found under the file system's form of those names.
TEST_F(HallPlans, PathsWithBackslashesAndCodePageNamesLandWhereTheyName) {
  namespace fs = std::filesystem;
  const std::string hallUtf8 = "\xD0\xB7\xD0\xB0\xD0\xBB", hall1251 = "\xE7\xE0\xEB";
  const std::string dir = dir_.Path(), hostDir = rtl::FromFileSystemPath(dir).ToStd();
  for (const char* folder : {"/cfg", "/out/n1"}) fs::create_directories(dir + folder);
  fs::create_directories(dir + "/" + hallUtf8);
  const std::string config = ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", server_.Port()}});
  WriteFile(dir + "/cfg/bar.ini", config);
  WriteFile(dir + "/" + hallUtf8 + ".ini", config);
  {
    std::lock_guard<std::mutex> g(payloadLock_);
    payload_ = Payload(Items({}), Bmp(White(4, 4)));
  }
  const struct {
    std::string config, folder;  // as the host writes them
    std::string text;            // in the code page
    std::string files, log;      // on disk
  } cases[] = {
      {hostDir + "\\cfg\\bar.ini", hostDir + "\\out\\n1\\", "bar7.jpg", dir + "/out/n1/bar7", dir + "/cfg/bar.log"},
      {hostDir + "/" + hall1251 + ".ini", hostDir + "/" + hall1251 + "\\", hall1251 + "7.jpg",
       dir + "/" + hallUtf8 + "/" + hallUtf8 + "7", dir + "/" + hallUtf8 + ".log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Result r = host_->Report(c.config, ORB_RK_HALL_PLAN, {I(1), I(7), S(c.folder)});
    ASSERT_EQ(r.code, 0) << r.reason;  // the kernel found its server in the file's [Norvane] section
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(fs::is_regular_file(c.files + ".bmp"));
    EXPECT_TRUE(fs::is_regular_file(c.files + ".jpg"));
    EXPECT_FALSE(LogLines(c.log).empty());
  }
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
}

TEST_F(HallPlans, APictureFileThatCannotBeWrittenIsKept) {
  const std::string bmp = pictures_ + "hall7.bmp";
  WriteFile(bmp, "kept");
  ASSERT_EQ(chmod(bmp.c_str(), 0444), 0);
  Result r = Draw(Payload(Items({}), Bmp(White(8, 8))));
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.reason, "DrawHallPlan: Cannot create file " + bmp);
  EXPECT_EQ(ReadFile(bmp), "kept");
  struct stat info {};
  ASSERT_EQ(stat(bmp.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(FilesWritten(), 1u);  // and no JPEG
}

// A machine without usable fonts (fontconfig given a configuration that names none): the labels cannot be drawn,
// and the report says so instead of answering a picture without them.
TEST_F(HallPlans, WithoutAUsableFontTheReportFailsNamingTheFontKind) {
  const std::string noFonts = dir_.File("no-fonts.conf");
  WriteFile(noFonts, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n");
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  setenv("FONTCONFIG_FILE", noFonts.c_str(), 1);
  Result r = Draw("127;" + kWorkedExample + Bmp(White(240, 320)) + "!");
  if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.reason, "DrawHallPlan: no font for the font kind ftProp11 (\"Small Fonts\", 7 pt, bold)");
  EXPECT_EQ(FilesWritten(), 0u);
}

// The demo central server: each plan of its database comes back as both files, with every table's label on it.
class CentralHallPlans : public testing::Test {
 protected:
  void SetUp() override {
    hub_ = std::make_unique<RelayHub>(dir_.Path());
    ASSERT_NE(hub_->Port(), 0);
    config_ = dir_.File("bar.ini");
    WriteFile(config_, ConfigText({{"Station", "Bar2"}}, {{"RELAYHUB", hub_->Port()}}));
    pictures_ = dir_.Path() + "/pics/";
    std::filesystem::create_directory(pictures_);
  }
  void TearDown() override {
    host_.Close();
    EXPECT_EQ(hub_->Stop(), 0);
  }

  TempDir dir_;
  std::unique_ptr<RelayHub> hub_;
  std::string config_, pictures_;
  Host host_;
};

TEST_F(CentralHallPlans, EveryPlanIsDrawnWithItsLabelsWhereThePlacementPutsThem) {
  relayhub::SqliteDatabase db(dir_.File("relayhub.db"));
  for (int plan : {1, 2, 3}) {
    SCOPED_TRACE(plan);
    Result r = host_.Report(config_, ORB_RK_HALL_PLAN, {I(plan), I(plan), S(pictures_)});
    ASSERT_EQ(r.code, 0) << r.reason;
    EXPECT_EQ(r.text, "bar" + std::to_string(plan) + ".jpg");
    const std::string base = pictures_ + "bar" + std::to_string(plan);
    ExpectJpegOfBmp(base, 3);
    const gfx::TBitmap drawn = LoadBmp(base + ".bmp");
    SaveForViewing(drawn, "hallplan_relayhub_plan" + std::to_string(plan));

    relayhub::SqliteStatement picture = db.Prepare("SELECT picture FROM hall_plans WHERE id = ?");
    picture.Bind(1, plan);
    ASSERT_TRUE(picture.Step());
    const std::string stored = picture.Blob(0);
    rtl::TMemoryStream storedFile;
    storedFile.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
    storedFile.SetPosition(0);
    gfx::TBitmap background;
    background.LoadFromStream(storedFile);
    ASSERT_EQ(background.Width(), drawn.Width());

    relayhub::SqliteStatement tables = db.Prepare(
        "SELECT label, pos_left, pos_top, touch_range, text_align, font_type, font_color, "
        "  EXISTS(SELECT 1 FROM orders o WHERE o.table_id = t.id AND o.closed_at IS NULL) "
        "FROM hall_tables t WHERE hall_plan_id = ?");
    tables.Bind(1, plan);
    struct Table {
      std::string text;
      int32_t left, top, range;
      int align;
      uint8_t kind;
      gfx::TColor color;
    };
    std::vector<Table> rows;
    std::vector<std::pair<std::string, uint8_t>> texts;
    while (tables.Step()) {
      // The state shows in the label's colour: red while an order is open, the table's own colour while free.
      rows.push_back({tables.Text(0), static_cast<int32_t>(tables.Integer(1)), static_cast<int32_t>(tables.Integer(2)),
                      static_cast<int32_t>(tables.Integer(3)), static_cast<int>(tables.Integer(4)),
                      static_cast<uint8_t>(tables.Integer(5)),
                      tables.Integer(7) ? gfx::clRed : static_cast<gfx::TColor>(tables.Integer(6))});
      texts.emplace_back(rows.back().text, rows.back().kind);  // ASCII labels: the same in UTF-8 and the code page
    }
    const std::vector<gfx::TSize> extents = Extents(texts);
    std::vector<gfx::TRect> windows;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Table& t = rows[i];
      const gfx::TRect cell = Cell(t.left, t.top, t.range, t.align, extents[i]);
      windows.push_back(gfx::Rect(cell.left - 8, cell.top - 8, cell.right + 8, cell.bottom + 8));
      const gfx::TRect ink = DiffBox(drawn, background, windows.back());
      ExpectInkInCell(ink, cell, t.text);
      int inColor = 0;
      for (int32_t y = ink.top; y < ink.bottom; ++y)
        for (int32_t x = ink.left; x < ink.right; ++x) inColor += drawn.Pixel(x, y) == t.color;
      EXPECT_GT(inColor, 3) << t.text;
    }
    // Nothing but the labels changed.
    int64_t strays = 0;
    for (int32_t y = 0; y < drawn.Height(); ++y)
      for (int32_t x = 0; x < drawn.Width(); ++x)
        if (drawn.Pixel(x, y) != background.Pixel(x, y) &&
            std::none_of(windows.begin(), windows.end(), [&](const gfx::TRect& w) { return w.Contains(x, y); }))
          ++strays;
    EXPECT_EQ(strays, 0);
  }
}

// The host program names the files it finds beside the report's text, with their sizes, in the terminal's encoding:
// a folder with or without its trailing separator, '\\' or '/', and names outside ASCII, which it converts into the
// code page for the library and back.
TEST_F(CentralHallPlans, OrbelinReportShowsThePictureFiles) {
  const std::string hall = "\xD0\xB7\xD0\xB0\xD0\xBB";  // "зал" in UTF-8, the terminal's encoding here
  std::filesystem::create_directory(dir_.Path() + "/" + hall);
  WriteFile(dir_.File(hall + ".ini"), ReadFile(config_));
  const struct {
    std::string config, folder;  // as typed
    std::string jpeg;            // the text
    std::string shown;           // the files as shown, without their extension
    std::string files;           // on disk
  } cases[] = {
      {config_, pictures_, "bar5.jpg", pictures_ + "bar5", pictures_ + "bar5"},
      {config_, dir_.Path() + "/pics", "picsbar5.jpg", dir_.Path() + "/picsbar5", dir_.Path() + "/picsbar5"},
      {dir_.File(hall + ".ini"), dir_.Path() + "/" + hall + "\\", hall + "5.jpg",
       dir_.Path() + "/" + hall + "\\" + hall + "5", dir_.Path() + "/" + hall + "/" + hall + "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string command = "LC_ALL=C.UTF-8 " + std::string(ORBELIN_REPORT_PATH) + " '" + c.config +
                                "' rkHallPlan i:2 i:5 's:" + c.folder + "' 2>&1";
    std::string output;
    if (FILE* out = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, out)) output += buffer;
      EXPECT_EQ(pclose(out), 0) << output;
    }
    ASSERT_TRUE(std::filesystem::exists(c.files + ".jpg")) << output;
    EXPECT_EQ(output, "code: 0\n" + c.jpeg + "\npicture: " + c.shown + ".bmp (" + std::to_string(640 * 400 * 3 + 54) +
                          " bytes)\npicture: " + c.shown + ".jpg (" +
                          std::to_string(std::filesystem::file_size(c.files + ".jpg")) + " bytes)\n");
  }
}

}  // namespace
}  // namespace orbtest
