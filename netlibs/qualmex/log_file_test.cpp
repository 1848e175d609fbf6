/*
 * Drives the process-wide log through the exported C calls and checks what ends up on disk. A test
 * points the log at a file in a temporary folder, sends numbered records through Process or
 * ProcessErrorRec, then reads the files back; the numbers show which lines were kept, moved or
 * lost. The log outlives a test, so each test points it at its own path before relying on it.
 * Covered are rotation, size limits, changes of path, files and folders that vanish, rejected
 * paths and concurrent writers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <iostream>
#include <utility>
#include <vector>

#include "netlibs/qualmex/qualmex_test_support.h"

namespace qualmex::testing {
namespace {

namespace fs = std::filesystem;

// Index of a line written as "... 7: line <index> ..."; -1 when the line has no such part.
int LineIndex(const std::string& line) {
  static const std::regex index(R"( 7: line (\d+) )");
  std::smatch m;
  return std::regex_search(line, m, index) ? std::stoi(m[1].str()) : -1;
}

TEST(LogFile, RotatesToOneOlderCopyAtTheCap) {
  TempFolder folder;
  const std::string log = folder.File("rot.log");
  const std::string older = log + ".1";
  // A copy left from before must be replaced by the first rotation; if it were kept or appended
  // to, its text would give index -1 below.
  std::ofstream(older, std::ios::binary) << "stale copy\n";
  constexpr int32_t kCap = 400;
  ASSERT_EQ(PointLog(log, kCap, 65536), QUALMEX_OK);

  const int kLines = 12;
  for (int i = 0; i < kLines; ++i) Process(7, "line " + std::to_string(i) + " " + std::string(40, 'x'));

  const std::vector<std::string> current = ReadLines(log);
  const std::vector<std::string> previous = ReadLines(older);
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(previous.empty());
  EXPECT_LE(fs::file_size(log), static_cast<uintmax_t>(kCap));
  EXPECT_LE(fs::file_size(older), static_cast<uintmax_t>(kCap));
  // The older copy was full: one more line would have passed the cap.
  EXPECT_GT(fs::file_size(older) + current[0].size() + 1, static_cast<uintmax_t>(kCap));

  std::vector<std::string> all = previous;
  all.insert(all.end(), current.begin(), current.end());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(LineIndex(all[i]), static_cast<int>(kLines - all.size() + i)) << all[i];
  }
}

TEST(LogFile, LimitsAtOrBelowZeroMeanNone) {
  TempFolder folder;
  const std::string log = folder.File("unlimited.log");
  ASSERT_EQ(PointLog(log, 0, -1), QUALMEX_OK);
  // 247 bytes, close to the 255 a short text can hold; PutShortText throws beyond that.
  const std::string longMessage = "line 0 " + std::string(240, 'y');
  for (int i = 0; i < 20; ++i) Process(7, longMessage);
  EXPECT_FALSE(fs::exists(log + ".1"));
  const std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_TRUE(lines[0].ends_with(longMessage));
}

// The smaller of the limits above zero wins, and the newline counts towards it: 30/40 leaves 29
// characters and '\n', 1000/1 leaves the newline alone.
TEST(LogFile, LongLinesAreCutToTheLineLimitOrTheFileCap) {
  struct Case {
    int32_t maxFileSize;
    int32_t maxLineSize;
    size_t expectedLength;  // '\n' included
  };
  for (const Case& c : {Case{0, 40, 40}, Case{30, 0, 30}, Case{30, 40, 30}, Case{1000, 1, 1}}) {
    // The leading :: is needed, since a plain testing:: would find qualmex::testing here.
    SCOPED_TRACE(::testing::Message() << c.maxFileSize << "/" << c.maxLineSize);
    TempFolder folder;
    const std::string log = folder.File("cut.log");
    ASSERT_EQ(PointLog(log, c.maxFileSize, c.maxLineSize), QUALMEX_OK);
    Process(7, std::string(200, 'z'));
    // Read as raw bytes because ReadLines drops the newline that the length and the ending are
    // checked for.
    const std::string content = ReadAll(log);
    EXPECT_EQ(content.size(), c.expectedLength);
    EXPECT_TRUE(content.ends_with('\n'));
  }
}

TEST(LogFile, SamePathKeepsAppendingAndANewPathTakesOver) {
  TempFolder folder;
  const std::string first = folder.File("first.log");
  const std::string second = folder.File("second.log");
  // Content written before the log is first pointed here proves that opening appends and does not
  // truncate.
  std::ofstream(first, std::ios::binary) << "kept\n";
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(PointLog(first), QUALMEX_OK);
    Process(7, "line " + std::to_string(i) + " ");
  }
  ASSERT_EQ(PointLog(second), QUALMEX_OK);
  Process(7, "line 3 ");

  const std::vector<std::string> firstLines = ReadLines(first);
  ASSERT_EQ(firstLines.size(), 4u);
  EXPECT_EQ(firstLines[0], "kept");
  EXPECT_EQ(LineIndex(firstLines[3]), 2);
  const std::vector<std::string> secondLines = ReadLines(second);
  ASSERT_EQ(secondLines.size(), 1u);
  EXPECT_EQ(LineIndex(secondLines[0]), 3);
}

// Pointing again at the same file is answered quickly, but never past a change made by another thread meanwhile.
TEST(LogFile, PointingAgainAfterAnotherThreadMovedTheLogTakesItBack) {
  TempFolder folder;
  const std::string mine = folder.File("mine.log");
  const std::string theirs = folder.File("theirs.log");
  ASSERT_EQ(PointLog(mine), QUALMEX_OK);
  Process(7, "line 0 ");
  std::thread([&] { ASSERT_EQ(PointLog(theirs), QUALMEX_OK); }).join();
  Process(7, "line 1 ");
  ASSERT_EQ(PointLog(mine), QUALMEX_OK);
  Process(7, "line 2 ");
  ASSERT_EQ(PointLog(mine, 1048576, 100), QUALMEX_OK);  // new limits take effect too
  Process(7, "line 3 " + std::string(200, 'x'));

  const std::vector<std::string> mineLines = ReadLines(mine);
  ASSERT_EQ(mineLines.size(), 3u);
  EXPECT_EQ(LineIndex(mineLines[0]), 0);
  EXPECT_EQ(LineIndex(mineLines[1]), 2);
  // The limit of 100 includes the newline, which ReadLines strips.
  EXPECT_EQ(mineLines[2].size(), 99u);
  const std::vector<std::string> theirLines = ReadLines(theirs);
  ASSERT_EQ(theirLines.size(), 1u);
  EXPECT_EQ(LineIndex(theirLines[0]), 1);
}

TEST(LogFile, MissingFolderSendsLinesNowhereUntilItExists) {
  TempFolder folder;
  const std::string previous = folder.File("previous.log");
  const fs::path missingFolder = folder.path() / "missing";
  const std::string log = (missingFolder / "x.log").string();
  ASSERT_EQ(PointLog(previous), QUALMEX_OK);

  EXPECT_EQ(PointLog(log), QUALMEX_ERR_OPEN);
  // ProcessErrorRec is called directly because Process discards the status that matters here.
  const Record r = MakeRecord(RecordFields{}.Code(7).Message("line 0 "));
  EXPECT_EQ(ProcessErrorRec(r.data(), nullptr, 0), QUALMEX_ERR_WRITE);
  EXPECT_FALSE(fs::exists(missingFolder));
  // A failed change of path must not fall back to the file used before.
  EXPECT_TRUE(ReadLines(previous).empty());

  fs::create_directory(missingFolder);
  ASSERT_EQ(PointLog(log), QUALMEX_OK);
  EXPECT_EQ(ProcessErrorRec(r.data(), nullptr, 0), QUALMEX_OK);
  EXPECT_EQ(ReadLines(log).size(), 1u);
}

TEST(LogFile, AFileRemovedOrMovedAwayIsMadeAgainForTheNextLine) {
  TempFolder folder;
  const std::string log = folder.File("gone.log");
  ASSERT_EQ(PointLog(log), QUALMEX_OK);
  Process(7, "line 0 ");
  if (RunningUnderWine()) {
    // Wine keeps a file removed while open under its name until it is closed and reports no pending deletion.
    std::cout << "Not checked under Wine: a log file removed while open\n";
    Process(7, "line 1 ");
  } else {
    fs::remove(log);
    Process(7, "line 1 ");
    ASSERT_EQ(ReadLines(log).size(), 1u);
    EXPECT_EQ(LineIndex(ReadLines(log)[0]), 1);
  }

  const std::string moved = folder.File("gone.log.old");  // as a rotating program leaves it
  fs::rename(log, moved);
  // The renamed file is still the one last written to, so this line shows that the log follows the
  // path and not the open file.
  Process(7, "line 2 ");
  EXPECT_EQ(ReadLines(moved).size(), RunningUnderWine() ? 2u : 1u);
  ASSERT_EQ(ReadLines(log).size(), 1u);
  EXPECT_EQ(LineIndex(ReadLines(log)[0]), 2);

#ifndef _WIN32
  // A cleaned folder: lines are lost while it is missing and go to a new file as soon as it is back. (Windows
  // removes no folder that holds an open file.)
  fs::remove_all(folder.path());
  Process(7, "line 3 ");
  fs::create_directory(folder.path());
  Process(7, "line 4 ");
  ASSERT_EQ(ReadLines(log).size(), 1u);
  EXPECT_EQ(LineIndex(ReadLines(log)[0]), 4);
#endif
}

TEST(LogFile, InvalidPathsLeaveTheLogAlone) {
  TempFolder folder;
  const std::string log = folder.File("valid.log");
  ASSERT_EQ(PointLog(log), QUALMEX_OK);
  EXPECT_EQ(SetLogFileInfo(0, nullptr, 1048576, 65536), QUALMEX_ERR_INVALID_ARGUMENT);
  EXPECT_EQ(PointLog(""), QUALMEX_ERR_INVALID_ARGUMENT);
  // The zero byte is added as a one-character string, since a literal "\0" would convert to an
  // empty one. ShortPath copies by length, so the byte reaches the library.
  EXPECT_EQ(PointLog(std::string(folder.File("a")) + std::string(1, '\0') + "b"), QUALMEX_ERR_INVALID_ARGUMENT);
  Process(7, "line 0 ");
  EXPECT_EQ(ReadLines(log).size(), 1u);
}

TEST(LogFile, LinesFromManyThreadsStayWhole) {
  TempFolder folder;
  const std::string log = folder.File("threads.log");
  ASSERT_EQ(PointLog(log), QUALMEX_OK);
  // The 3200 lines must stay in one file, as rotation would move some out of the one read below.
  // The default cap of 1048576 bytes leaves room for 327 bytes a line.
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 400;
  const std::string padding(180, 'p');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes it; the rest is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLinesEach; ++i) {
        // The code repeats the thread number, so a head joined to another thread's message is
        // noticed: t3 must come with code 153.
        Process(150 + t, "t" + std::to_string(t) + " n" + std::to_string(i) + " " + padding);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  // The exact count of padding bytes makes a torn or interleaved line fail the match. Codes from
  // 150 up also carry the OS error part.
  const std::regex whole(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] (\d+): t(\d+) n(\d+) p{180} \| os \d+: .+$)");
  std::set<std::pair<int, int>> seen;
  for (const std::string& line : ReadLines(log)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
    const int t = std::stoi(m[2].str());
    EXPECT_EQ(std::stoi(m[1].str()), 150 + t);
    // A pair seen twice fails here; together with the final count this shows that no line was lost
    // or doubled.
    EXPECT_TRUE(seen.emplace(t, std::stoi(m[3].str())).second) << line;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesEach));
}

}  // namespace
}  // namespace qualmex::testing
