/*
 * Checks TStringList through its public methods: positions and objects in an unsorted list, the
 * three duplicates rules, both case rules, sorting by odd comparisons, Assign, and the number of
 * OnChange calls. Most checks compare the whole list through Texts, so a wrong order shows as well
 * as a missing entry. The steps within a test build on one another, and an inserted step shifts
 * the indexes and counts expected after it.
 */
#include "platform/classes/stringlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace classes {
namespace {

// Copies the texts out in list order, so that a failed comparison prints both lists in full.
std::vector<std::string> Texts(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i].ToStd());
  return out;
}

TEST(StringList, UnsortedAddInsertDeleteAndObjects) {
  TStringList list;
  TObject marker;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.AddObject("a", &marker), 1);
  list.Insert(0, "c");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(list.GetObject(2), &marker);
  EXPECT_EQ(list.IndexOf("B"), 1);  // letter case ignored by default
  EXPECT_EQ(list.IndexOfObject(&marker), 2);
  // c, b, a becomes a, b, c, and deleting index 1 leaves a, c.
  list.Exchange(0, 2);
  list.Delete(1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));
  // The two indexes just outside a list of two entries: one below the first and one past the last.
  for (int bad : {-1, 2}) {
    try {
      list.Get(bad);
      ADD_FAILURE();
    } catch (const rtl::EStringListError& e) {
      EXPECT_EQ(e.Message().ToStd(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  // Insert accepts index 2, the end of this list, so 3 is the first index it refuses.
  EXPECT_THROW(list.Insert(3, "x"), rtl::EStringListError);
}

TEST(StringList, SortedWithEachDuplicatesRule) {
  for (TDuplicates rule : {dupIgnore, dupAccept, dupError}) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(rule);
    for (const char* s : {"pear", "Apple", "fig"}) list.Add(s);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Apple", "fig", "pear"}));
    if (rule == dupError) {
      try {
        list.Add("FIG");
        ADD_FAILURE();
      } catch (const rtl::EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
      }
    } else {
      // Both rules answer 1 for different reasons: dupIgnore gives the place of the present "fig",
      // dupAccept the place where "FIG" was put in.
      EXPECT_EQ(list.Add("FIG"), 1);
    }
    EXPECT_EQ(list.Count(), rule == dupAccept ? 4 : 3);
    int index = -1;
    EXPECT_FALSE(list.Find("grape", index));
    // "grape" belongs just before "pear", which the accepted duplicate has pushed from 2 to 3.
    EXPECT_EQ(index, rule == dupAccept ? 3 : 2);
    EXPECT_THROW(list.Insert(0, "x"), rtl::EStringListError);
  }
}

TEST(StringList, SortingAndCaseRule) {
  TStringList list;
  for (const char* s : {"b", "B", "a", "\xE0", "\xC0"}) list.Add(s);  // Cyrillic a in lower and upper case
  // The list isn't sorted yet, so this only switches the comparison; the order changes with Sort.
  list.SetCaseSensitive(true);
  list.Sort();
  // Byte order: 0x42, 0x61, 0x62, 0xC0, 0xE0.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"B", "a", "b", "\xC0", "\xE0"}));
  // Negating the answer sorts in descending order, which brings the highest byte to the front.
  list.CustomSort([](TStringList* l, int a, int b) { return -l->CompareStrings(l->Get(a).View(), l->Get(b).View()); });
  EXPECT_EQ(list[0], "\xE0");
  // A comparison that answers nonsense still leaves every entry in the list.
  list.CustomSort([](TStringList*, int a, int b) { return (a * 7 + b) % 3 - 1; });
  EXPECT_EQ(list.Count(), 5);
  list.SetCaseSensitive(false);
  list.SetSorted(true);
  // Both letters compare alike now, so the binary search takes the same path for either and ends
  // on the same entry, though the list holds both.
  EXPECT_EQ(list.IndexOf("\xE0"), list.IndexOf("\xC0"));
  EXPECT_LT(list.IndexOf("b"), list.IndexOf("\xC0"));
}

TEST(StringList, Assign) {
  TStringList a, b;
  TObject marker;
  a.AddObject("x", &marker);
  b.Add("old");
  b.Assign(&a);
  EXPECT_EQ(Texts(b), std::vector<std::string>{"x"});
  EXPECT_EQ(b.GetObject(0), &marker);
  EXPECT_THROW(b.Assign(nullptr), rtl::EConvertError);
}

TEST(StringList, AssignIntoASortedListKeepsItsDuplicatesRule) {
  TStringList source;
  TObject first, second;
  source.AddObject("pear", &first);
  source.Add("fig");
  source.AddObject("PEAR", &second);
  struct Case {
    TDuplicates rule;
    std::vector<std::string> texts;  // empty: refused, the old content stays
  };
  // Sorted without regard to case, the source gives fig, pear, PEAR. dupAccept keeps all three,
  // dupIgnore drops "PEAR", and dupError refuses the whole assignment.
  for (const Case& c : {Case{dupAccept, {"fig", "pear", "PEAR"}}, Case{dupIgnore, {"fig", "pear"}},
                        Case{dupError, {}}}) {
    TStringList target;
    target.SetSorted(true);
    target.SetDuplicates(c.rule);
    target.Add("old");
    if (c.texts.empty()) {
      EXPECT_THROW(target.Assign(&source), rtl::EStringListError);
      EXPECT_EQ(Texts(target), std::vector<std::string>{"old"});
      continue;
    }
    target.Assign(&source);
    EXPECT_EQ(Texts(target), c.texts) << c.rule;
    // Holds under dupAccept as well, because the sort leaves "pear" ahead of "PEAR".
    EXPECT_EQ(target.GetObject(1), &first) << c.rule;  // the first of equal texts is the one kept
  }
}

}  // namespace
}  // namespace classes

namespace classes {
namespace {

// Counts the calls it gets; ListChanged takes the sender because TNotifyEvent passes one.
class ChangeCounter : public TObject {
  ORB_CLASS(ChangeCounter, TObject)

 public:
  void ListChanged(TObject*) { ++changes; }
  int changes = 0;
};

TEST(StringList, TellsEveryChangeAndOnceAtTheEndOfAHold) {
  TStringList list;
  ChangeCounter counter;
  list.OnChange = TNotifyEvent::Bind<&ChangeCounter::ListChanged>(&counter);
  list.Add("b");
  list.Insert(0, "a");
  list.Put(1, "c");
  list.Exchange(0, 1);
  list.Delete(0);
  // One call for each of the five edits, which leave the single text "a" for Clear to remove.
  EXPECT_EQ(counter.changes, 5);
  list.Clear();
  list.Clear();  // nothing left to change
  EXPECT_EQ(counter.changes, 6);

  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("x");
  list.Add("y");
  list.EndUpdate();
  // The inner EndUpdate only lowers the count from 2 to 1, so both additions are still unreported.
  EXPECT_EQ(counter.changes, 6);
  list.EndUpdate();
  EXPECT_EQ(counter.changes, 7);
  list.BeginUpdate();
  list.EndUpdate();  // nothing changed meanwhile
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(counter.changes, 7);

  TStringList other;
  other.Add("z");
  other.Add("a");
  list.Assign(&other);
  // Assign opens its own hold, so replacing the entries counts once.
  EXPECT_EQ(counter.changes, 8);
  list.SetSorted(true);
  // Two entries are needed here: with fewer the sort returns early and OnChange isn't called.
  EXPECT_EQ(counter.changes, 9);
}

}  // namespace
}  // namespace classes
