// TStringList: a list of texts, each with an attached object reference (not owned), optionally kept sorted, with a
// rule for duplicate texts in a sorted list. The default comparison ignores letter case under the system code page
// (rtl::AnsiCompareText); with CaseSensitive it compares the bytes. OnChange tells of every change of the texts,
// their objects or their order, except while updates are held. In an object stream the texts travel as the
// declared property "Strings": a list of string values (the objects do not travel). One thread at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/classes/typeinfo.h"

namespace classes {

class TReader;
class TWriter;

// What a sorted list does with a text it already holds: leave it out, add it again, or raise EStringListError
// "String list does not allow duplicates".
ORB_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStringList;
// Compares the entries at two indexes: negative, 0 or positive.
using TStringListSortCompare = int (*)(TStringList* list, int index1, int index2);

class TStringList : public TPersistent {
  ORB_CLASS(TStringList, TPersistent)

 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Index errors raise EStringListError "List index out of bounds (%d)".
  const AnsiString& Get(int index) const;
  virtual void Put(int index, const AnsiString& text);
  TObject* GetObject(int index) const;
  void PutObject(int index, TObject* object);
  const AnsiString& operator[](int index) const { return Get(index); }

  // Appends, or in a sorted list inserts at the place Find gives, applying the duplicates rule; returns the index
  // (for an ignored duplicate, the index of the present text).
  int Add(const AnsiString& text) { return AddObject(text, nullptr); }
  virtual int AddObject(const AnsiString& text, TObject* object);
  // Inserting at an index in a sorted list raises EStringListError "Operation not allowed on sorted string list".
  void Insert(int index, const AnsiString& text) { InsertObject(index, text, nullptr); }
  void InsertObject(int index, const AnsiString& text, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int index1, int index2);

  // The index of the first equal text (binary search when sorted), or -1.
  virtual int IndexOf(std::string_view text) const;
  int IndexOfObject(const TObject* object) const;

  // Binary search of a sorted list by CompareStrings: true when found. `index` is an equal entry (with dupAccept the
  // first of them; under the other rules the list holds only one), or where the text would be inserted.
  virtual bool Find(std::string_view text, int& index) const;
  // Sorts by CompareStrings.
  virtual void Sort();
  // Sorts by the comparison; entries that compare equal keep no particular order. The comparison always sees the
  // entries in their places before the sort, so an inconsistent one cannot make the sort misbehave.
  virtual void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return sorted_; }
  // Turning sorting on sorts the list.
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  // Changing the comparison re-sorts a sorted list.
  void SetCaseSensitive(bool caseSensitive);

  // From another TStringList: the texts and objects; the sorting settings stay. A sorted list applies its
  // duplicates rule as adding the texts one by one would; under dupError a duplicate leaves the list unchanged.
  void Assign(const TPersistent* source) override;

  // Declares "Strings" (has data when the list is not empty). Reading it replaces the texts.
  void DeclareProperties(TFiler* filer) override;

  // The list's comparison of two texts, by which it sorts, finds and looks up: negative, 0 or positive. The base
  // follows the case rule as set; a subclass may compare otherwise.
  virtual int CompareStrings(std::string_view a, std::string_view b) const;

  // Holds the change notification; the outermost EndUpdate tells OnChange once if anything changed meanwhile.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // Called after each change (the sender is the list), or once at the end of a hold.
  TNotifyEvent OnChange;

 protected:
  void CheckIndex(int index) const;
  void InsertItem(int index, const AnsiString& text, TObject* object);
  // Tells OnChange now, or at the end of the hold.
  virtual void Changed();
  void ReadStrings(TReader& reader);
  void WriteStrings(TWriter& writer);

 private:
  struct Item {
    AnsiString text;
    TObject* object;
  };
  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
  int updateCount_ = 0;
  bool changedWhileHeld_ = false;
};

}  // namespace classes
