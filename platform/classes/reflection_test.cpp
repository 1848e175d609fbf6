/*
 * Exercises the published-property lists end to end with a small family of classes that publish
 * one property per kind of value. Each class's Publish function declares the properties,
 * StaticClass()->Properties() yields the merged list, and the tests look descriptors up by name
 * and read or write the members of a local object through them. The list's order, the enumeration
 * ordinals and the members behind the properties are shared by the tests, so a change to a sample
 * class shifts expected numbers in several of them. The lists are process-wide and can be freed by
 * ReleasePropertyLists, so each test fetches its list and descriptors afresh.
 */
#include "platform/classes/reflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/classes/persistent.h"

namespace refltest {

// The order of the names is part of the tests: taLeft, taCenter and taRight have the ordinals 0, 1
// and 2, which the range, default and ordinal checks below use as plain numbers.
ORB_ENUM(TTextAlign, taLeft, taCenter, taRight)
ORB_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline)
using TFontStyles = classes::SetOf<TFontStyle>;

using namespace classes;

// The object held by TSample's Font property. It has no Assign support of its own, so copying a
// Font property leaves the target's size alone, and the EConvertError from that attempt is
// swallowed by CopyPropertyValue.
class TFontInfo : public TPersistent {
  ORB_CLASS(TFontInfo, TPersistent)
 public:
  static void Publish(Publisher<TFontInfo>& p) { p.Property("Size", &TFontInfo::size); }
  int32_t size = 10;
};

// One property of every kind, through fields and member functions.
class TSample : public TPersistent {
  ORB_CLASS(TSample, TPersistent)
 public:
  // The order of these calls is the order of the list. I8 must stay first, I16 third and Bounds
  // last, and adding a property means changing the count of 26 in the first test.
  static void Publish(Publisher<TSample>& p) {
    p.Property("I8", &TSample::i8);
    p.Property("U8", &TSample::u8);
    p.Property("I16", &TSample::i16);
    p.Property("U16", &TSample::u16);
    // Default only records 7 in the descriptor; it does not set the member, and i32 still starts
    // at 0.
    p.Property("I32", &TSample::GetI32, &TSample::SetI32).Default(7);
    p.Property("U32", &TSample::u32);
    p.Property("Big", &TSample::big);
    p.Property("Letter", &TSample::letter);
    p.Property("Wide", &TSample::wide);
    p.Property("Flag", &TSample::flag).Default(false);
    p.Property("Align", &TSample::align).Default(taCenter);
    // A set's default is kept as a bit mask: fsItalic has ordinal 1, so the recorded default is 1
    // << 1 = 2.
    p.Property("Style", &TSample::style).Default(TFontStyles{fsItalic});
    p.Property("Ratio", &TSample::ratio);
    p.Property("Scale", &TSample::scale);
    p.Property("Precise", &TSample::precise);
    p.Property("Price", &TSample::price);
    // The member is a plain double like scale; only AsDateTime makes the property's type a
    // date-time, so its value kind becomes DateTime instead of Float.
    p.Property("When", &TSample::when).AsDateTime();
    p.Property("Short", &TSample::shortText);
    // The stored specifier is asked of the instance, so the answer changes with the text: empty is
    // not stored, anything else is.
    p.Property("Text", &TSample::GetText, &TSample::SetText).Stored(&TSample::IsTextStored);
    p.Property("WText", &TSample::wtext);
    p.Property("Font", &TSample::font);
    p.Property("OnChange", &TSample::onChange);
    p.Property("Value", &TSample::value);
    p.ReadOnly("Length", &TSample::Length);
    // A second property over the same member as I8. Writing either one changes both, but only this
    // one is marked as not stored.
    p.Property("Hidden", &TSample::i8).Stored(false);
    // A record is listed with its name and type but carries no value: its value kind is None and
    // reading it raises EPropertyError. HasSetter still answers true, since Declared assumes a
    // setter unless told otherwise.
    p.Declared("Bounds", OrbTypeInfoRecord());
    // Methods are kept apart from the properties, so this adds nothing to the property count. The
    // signature comes from the member function's own type, void(TObject*), which makes it match
    // TNotifyEvent.
    p.Method<&TSample::Changed>("Changed");
  }
  // The descriptor keeps the bare pointer, so the type information has to outlive the property
  // lists; the static constant provides that.
  static const TypeInfo* OrbTypeInfoRecord() {
    static constexpr TypeInfo kRecord = MakeType(TypeKind::Record, "TRect");
    return &kRecord;
  }

  int32_t GetI32() const { return i32; }
  void SetI32(int32_t v) { i32 = v; }
  const AnsiString& GetText() const { return text; }
  void SetText(const AnsiString& v) { text = v; }
  bool IsTextStored() const { return !text.IsEmpty(); }
  int32_t Length() const { return static_cast<int32_t>(text.Length()); }
  void Changed(TObject* sender) { lastSender = sender; }

  int8_t i8 = 0;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t big = 0;
  char letter = 0;
  char16_t wide = 0;
  bool flag = false;
  TTextAlign align = taLeft;
  TFontStyles style;
  float ratio = 0;
  double scale = 0;
  rtl::Float80 precise;
  Currency price;
  double when = 0;
  rtl::ShortString shortText;
  AnsiString text;
  std::u16string wtext;
  // A plain pointer without ownership: the tests point it at local objects, and null is a valid
  // value.
  TFontInfo* font = nullptr;
  TNotifyEvent onChange;
  VariantValue value;
  // Not published; it records the sender so a test can tell on which object Changed ran and with
  // what argument.
  TObject* lastSender = nullptr;
};

// Republishes one inherited property, redeclares another, and adds one of its own.
class TDerived : public TSample {
  ORB_CLASS(TDerived, TSample)
 public:
  // Only Extra adds an entry at the end. Flag keeps its inherited access and gets a new default,
  // and "i16" matches the inherited "I16" because case is ignored, so it replaces that entry in
  // place.
  static void Publish(Publisher<TDerived>& p) {
    p.Property("Extra", &TDerived::extra);
    p.Republish("Flag").Default(true);
    p.Property("i16", &TDerived::GetI16Doubled, &TDerived::SetI16Halved);
  }
  // The pair works on the inherited i16 member with a factor of two, which shows which declaration
  // was used: setting 40 stores 20 and reads back 40. An odd value loses its last unit, 41 reading
  // back as 40.
  int16_t GetI16Doubled() const { return static_cast<int16_t>(i16 * 2); }
  void SetI16Halved(int16_t v) { i16 = static_cast<int16_t>(v / 2); }
  int32_t extra = 0;
};

// No declarations of its own: exactly the parent's list.
class TQuiet : public TDerived {
  ORB_CLASS(TQuiet, TDerived)
};

// Copies the names into strings, so a result can still be compared after the property lists it
// came from were freed.
std::vector<std::string> NamesOf(const TClass* cls) {
  std::vector<std::string> names;
  for (const PropInfo* p : cls->Properties()) names.emplace_back(p->Name());
  return names;
}

TEST(Reflection, InheritedFirstAndRepublishedKeepTheirPlace) {
  std::vector<std::string> base = NamesOf(TSample::StaticClass());
  // Asserted rather than expected because front, back and expected[2] below need the elements to
  // exist.
  ASSERT_EQ(base.size(), 26u);
  EXPECT_EQ(base.front(), "I8");
  EXPECT_EQ(base.back(), "Bounds");

  std::vector<std::string> derived = NamesOf(TDerived::StaticClass());
  std::vector<std::string> expected = base;
  expected[2] = "i16";  // redeclared: its own name and access, the inherited place
  expected.push_back("Extra");
  EXPECT_EQ(derived, expected);
  EXPECT_EQ(NamesOf(TQuiet::StaticClass()), expected);
  EXPECT_TRUE(TPersistent::StaticClass()->Properties().Count() == 0);

  const PropertyList& sampleProps = TSample::StaticClass()->Properties();
  const PropertyList& derivedProps = TDerived::StaticClass()->Properties();
  const PropInfo* baseFlag = sampleProps.Find("flag");
  const PropInfo* flag = derivedProps.Find("Flag");
  EXPECT_EQ(flag->Index(), baseFlag->Index());
  // Republishing must give TDerived a descriptor of its own; if it changed the shared one, the
  // parent's default would turn true here as well.
  EXPECT_FALSE(baseFlag->Default());
  EXPECT_TRUE(flag->Default());
  // The same descriptor serves the parent's properties that were left alone.
  EXPECT_EQ(derivedProps.Find("Ratio"), sampleProps.Find("Ratio"));

  TDerived d;
  derivedProps.Find("I16")->SetOrdinal(&d, 40);
  EXPECT_EQ(d.i16, 20);
  EXPECT_EQ(derivedProps.Find("I16")->GetOrdinal(&d), 40);
  flag->SetOrdinal(&d, 1);
  EXPECT_TRUE(d.flag);
}

// The library's unload step frees the lists; each class builds its own again on its next use, the same.
TEST(Reflection, ReleasedListsAreBuiltAgainOnTheirNextUse) {
  const std::vector<std::string> derived = NamesOf(TDerived::StaticClass());
  // Descriptors and list references obtained earlier dangle after this call, so only the copied
  // names are held across it and later lookups start again from the class.
  ReleasePropertyLists();
  EXPECT_EQ(NamesOf(TDerived::StaticClass()), derived);
  // TDerived's list was rebuilt first by the line above, and it must still share the untouched
  // descriptors with its parent's list.
  EXPECT_EQ(TDerived::StaticClass()->Properties().Find("Ratio"), TSample::StaticClass()->Properties().Find("Ratio"));
  TDerived d;
  TDerived::StaticClass()->Properties().Find("I16")->SetOrdinal(&d, 40);
  EXPECT_EQ(d.i16, 20);
}

TEST(Reflection, TypeInformation) {
  const PropertyList& props = TSample::StaticClass()->Properties();
  struct Case {
    const char* name;
    TypeKind kind;
    OrdKind ord;
    int64_t min, max;
  };
  // The limits are those of the storage type for integers and characters, but for an enumeration
  // they follow its names: three names give Align the range 0 to 2 even though it is stored in 8
  // bits.
  for (const Case& c :
       {Case{"I8", TypeKind::Integer, OrdKind::SByte, -128, 127}, Case{"U8", TypeKind::Integer, OrdKind::UByte, 0, 255},
        Case{"I16", TypeKind::Integer, OrdKind::SWord, -32768, 32767},
        Case{"U16", TypeKind::Integer, OrdKind::UWord, 0, 65535},
        Case{"I32", TypeKind::Integer, OrdKind::SLong, INT32_MIN, INT32_MAX},
        Case{"U32", TypeKind::Integer, OrdKind::ULong, 0, UINT32_MAX},
        Case{"Letter", TypeKind::Char, OrdKind::UByte, 0, 255}, Case{"Wide", TypeKind::WChar, OrdKind::UWord, 0, 65535},
        Case{"Flag", TypeKind::Enumeration, OrdKind::UByte, 0, 1},
        Case{"Align", TypeKind::Enumeration, OrdKind::UByte, 0, 2}}) {
    const TypeInfo* t = props.Find(c.name)->PropType();
    EXPECT_EQ(t->kind, c.kind) << c.name;
    EXPECT_EQ(t->ordKind, c.ord) << c.name;
    EXPECT_EQ(t->minValue, c.min) << c.name;
    EXPECT_EQ(t->maxValue, c.max) << c.name;
  }
  const TypeInfo* align = props.Find("Align")->PropType();
  EXPECT_EQ(align->Name(), "TTextAlign");
  EXPECT_EQ(align->EnumName(2), "taRight");
  // Lookups outside the enumeration answer quietly: an ordinal past the last name gives an empty
  // name, and an unknown name gives -1. Names are matched without regard to case.
  EXPECT_EQ(align->EnumName(3), "");
  EXPECT_EQ(align->EnumValue("TACENTER"), 1);
  EXPECT_EQ(align->EnumValue("taMiddle"), -1);
  EXPECT_EQ(props.Find("Flag")->PropType()->EnumName(1), "True");
  const TypeInfo* style = props.Find("Style")->PropType();
  EXPECT_EQ(style->kind, TypeKind::Set);
  // Compared by address, which relies on one shared descriptor per type.
  EXPECT_EQ(style->elementType, TypeInfoOf<TFontStyle>());
  EXPECT_EQ(style->elementType->EnumName(2), "fsUnderline");

  // The first element spells out std::pair to fix the element type; the braced ones after it
  // convert to that type.
  for (auto [name, kind] : {std::pair{"Ratio", FloatKind::Single},
                            {"Scale", FloatKind::Double},
                            {"Precise", FloatKind::Extended},
                            {"Price", FloatKind::Currency},
                            {"When", FloatKind::DateTime}}) {
    EXPECT_EQ(props.Find(name)->Kind(), TypeKind::Float);
    EXPECT_EQ(props.Find(name)->PropType()->floatKind, kind) << name;
  }
  EXPECT_TRUE(props.Find("When")->PropType()->IsDateTime());
  EXPECT_EQ(props.Find("Short")->Kind(), TypeKind::ShortString);
  EXPECT_EQ(props.Find("Text")->Kind(), TypeKind::LString);
  EXPECT_EQ(props.Find("WText")->Kind(), TypeKind::WString);
  EXPECT_EQ(props.Find("Big")->Kind(), TypeKind::Int64);
  EXPECT_EQ(props.Find("Font")->Kind(), TypeKind::Class);
  EXPECT_EQ(props.Find("Font")->PropType()->ClassType(), TFontInfo::StaticClass());
  EXPECT_EQ(props.Find("Font")->PropType()->Name(), "TFontInfo");
  EXPECT_EQ(props.Find("OnChange")->Kind(), TypeKind::Method);
  EXPECT_EQ(props.Find("Value")->Kind(), TypeKind::Variant);
  EXPECT_EQ(props.Find("Bounds")->Kind(), TypeKind::Record);
  EXPECT_EQ(props.Find("Nothing"), nullptr);
}

TEST(Reflection, OrdinalAccessCutsToStorageAndKeepsUnnamedOrdinals) {
  TSample s;
  const PropertyList& props = TSample::StaticClass()->Properties();
  struct Case {
    const char* name;
    int64_t set, get;
  };
  // Values too wide for the member wrap to its size: 200 in a signed byte reads back as 200 - 256
  // = -56, and 256 in an unsigned byte as 0. Style 5 is binary 101, so bits 0 and 2 are set:
  // fsBold and fsUnderline.
  for (const Case& c :
       {Case{"I8", -5, -5}, Case{"I8", 200, -56}, Case{"U8", 255, 255}, Case{"U8", 256, 0}, Case{"I16", -30000, -30000},
        Case{"U16", 65535, 65535}, Case{"I32", -7, -7}, Case{"U32", 4294967295LL, 4294967295LL},
        Case{"Big", INT64_MIN, INT64_MIN}, Case{"Letter", 0xE9, 0xE9}, Case{"Wide", 0x416, 0x416}, Case{"Flag", 1, 1},
        Case{"Align", 2, 2}, Case{"Style", 5, 5}}) {
    props.Find(c.name)->SetOrdinal(&s, c.set);
    EXPECT_EQ(props.Find(c.name)->GetOrdinal(&s), c.get) << c.name;
  }
  EXPECT_EQ(s.letter, '\xE9');
  EXPECT_EQ(s.align, taRight);
  EXPECT_TRUE(s.style.Contains(fsBold) && s.style.Contains(fsUnderline) && !s.style.Contains(fsItalic));
  // A newer peer's ordinal beyond the names is kept, cut to the 8-bit storage; any Boolean but 0 is true.
  props.Find("Align")->SetOrdinal(&s, 7);
  EXPECT_EQ(props.Find("Align")->GetOrdinal(&s), 7);
  // 258 is 256 + 2, so the cut to 8 bits leaves 2.
  props.Find("Align")->SetOrdinal(&s, 258);
  EXPECT_EQ(props.Find("Align")->GetOrdinal(&s), 2);
  props.Find("Flag")->SetOrdinal(&s, -1);
  EXPECT_TRUE(s.flag);
  // The cut to 8 bits comes before the test for zero: 256 becomes 0 and so false, while -1 keeps
  // all its bits and is true.
  props.Find("Flag")->SetOrdinal(&s, 256);
  EXPECT_FALSE(s.flag);
}

TEST(Reflection, CurrencyAndExtendedConvertExactly) {
  TSample s;
  const PropertyList& props = TSample::StaticClass()->Properties();
  const PropInfo* price = props.Find("Price");
  const PropInfo* precise = props.Find("Precise");
  // Amounts are counted in ten-thousandths in an int64. The first value and the two limits need
  // more than the 53 significant bits of a double or sit at the edge of the range, so a detour
  // through double would show up as a changed last digit.
  for (int64_t units : {int64_t{12345678901234567}, INT64_MAX, INT64_MIN, int64_t{-1}, int64_t{5}, int64_t{0}}) {
    s.price = Currency{units};
    rtl::Float80 wide = price->GetExtended(&s);
    // Cleared so that the comparison below cannot succeed on the value left from before the write.
    s.price = Currency{};
    price->SetExtended(&s, wide);
    EXPECT_EQ(s.price.value, units);
    precise->SetCurrency(&s, Currency{units});
    EXPECT_EQ(precise->GetCurrency(&s).value, units);
  }
  // 1e300 fits the 80-bit form but not a currency, so reading it as one must raise; the next check
  // does the same for a write, where the property itself is the currency.
  s.precise = rtl::Float80::FromDouble(1e300);
  EXPECT_THROW(precise->GetCurrency(&s), rtl::ERangeError);
  EXPECT_THROW(price->SetExtended(&s, rtl::Float80::FromDouble(1e19)), rtl::ERangeError);
}

TEST(Reflection, ValueKindsAndTheirCopyAndComparison) {
  const PropertyList& props = TSample::StaticClass()->Properties();
  struct Case {
    const char* name;
    PropValueKind kind;
  };
  for (const Case& c : {Case{"I8", PropValueKind::Integer}, Case{"Letter", PropValueKind::Char},
                        Case{"Wide", PropValueKind::WideChar}, Case{"Flag", PropValueKind::Enumeration},
                        Case{"Style", PropValueKind::Set}, Case{"Big", PropValueKind::Int64},
                        Case{"Price", PropValueKind::Float}, Case{"When", PropValueKind::DateTime},
                        Case{"Short", PropValueKind::Text}, Case{"Text", PropValueKind::Text},
                        Case{"WText", PropValueKind::WideText}, Case{"Font", PropValueKind::Object},
                        Case{"OnChange", PropValueKind::Method}, Case{"Value", PropValueKind::Variant},
                        Case{"Bounds", PropValueKind::None}}) {
    EXPECT_EQ(props.Find(c.name)->ValueKind(), c.kind) << c.name;
  }

  TSample a, b;
  TFontInfo fa, fb;
  a.font = &fa;
  b.font = &fb;
  fa.size = 31;
  a.big = -5;
  a.price = Currency{INT64_MAX};
  a.shortText = rtl::ShortString("short");
  a.wtext.assign(1, u'\u0416');
  a.value = VariantValue::Integer(3);
  for (const PropInfo* p : props) {
    // Length has no setter and a write to it would raise, so it is skipped. Objects are let
    // through regardless, since their copy goes into the object already held instead of through
    // the setter. Bounds passes the test too, but its kind copies nothing.
    if (p->HasSetter() || p->ValueKind() == PropValueKind::Object) CopyPropertyValue(p, &a, &b);
  }
  EXPECT_EQ(b.big, -5);
  EXPECT_EQ(b.price.value, INT64_MAX);
  EXPECT_EQ(b.shortText.View(), "short");
  EXPECT_EQ(b.wtext, u"\u0416");
  EXPECT_EQ(b.font, &fb);  // the held object is assigned, not replaced; TFontInfo cannot copy itself
  EXPECT_EQ(b.value.ToText(), "3");
  // This holds for Font as well, although fa.size is 31 and fb.size is still 10, because objects
  // are not compared here.
  for (const PropInfo* p : props) EXPECT_FALSE(PlainValuesDiffer(p, &a, &b)) << p->Name();
  b.shortText = rtl::ShortString("Short");
  EXPECT_TRUE(PlainValuesDiffer(props.Find("Short"), &a, &b));
  b.price = Currency{1};
  EXPECT_FALSE(PlainValuesDiffer(props.Find("Price"), &a, &b));  // floats are not compared
}

TEST(Reflection, NamedIntegersAndBoundedShortStrings) {
  const TypeInfo* color = ColorTypeInfo();
  int64_t value = 0;
  EXPECT_TRUE(color->IdentToInt("CLRED", value));
  EXPECT_EQ(value, 0x0000FF);
  EXPECT_TRUE(color->IdentToInt("clBtnFace", value));
  // The value arrives sign-extended to 64 bits, as -2147483633; without the cast the expected
  // number would be the positive 2147483663 and the check would fail.
  EXPECT_EQ(value, static_cast<int32_t>(0x8000000F));
  EXPECT_FALSE(color->IdentToInt("clPink", value));
  std::string_view name;
  EXPECT_TRUE(color->IntToIdent(0xFFFFFF, name));
  EXPECT_EQ(name, "clWhite");
  EXPECT_FALSE(color->IntToIdent(0x123456, name));
  EXPECT_TRUE(TypeInfoOf<int32_t>()->idents.empty());

  const TypeInfo* label = TypeInfoOf<rtl::ShortStringOf<40>>();
  EXPECT_EQ(label->kind, TypeKind::ShortString);
  EXPECT_EQ(label->maxLength, 40);
  EXPECT_EQ(TypeInfoOf<rtl::ShortString>()->maxLength, 255);
}

TEST(Reflection, FloatTextObjectMethodAndVariantAccess) {
  TSample s;
  const PropertyList& props = TSample::StaticClass()->Properties();
  props.Find("Ratio")->SetFloat(&s, 0.5);
  props.Find("Precise")->SetFloat(&s, 1.25);
  // Rounded to four decimals: 12.34567 is 123456.7 ten-thousandths, stored as 123457. The other
  // values in this group are exact in binary, so they can be compared for equality.
  props.Find("Price")->SetFloat(&s, 12.34567);
  props.Find("When")->SetFloat(&s, 1.5);
  EXPECT_EQ(s.ratio, 0.5f);
  EXPECT_EQ(s.precise.ToDouble(), 1.25);
  EXPECT_EQ(s.price.value, 123457);
  EXPECT_EQ(props.Find("Price")->GetCurrency(&s).value, 123457);
  EXPECT_EQ(s.when, 1.5);
  EXPECT_THROW(props.Find("Price")->SetFloat(&s, 1e300), rtl::ERangeError);
  EXPECT_THROW(props.Find("Price")->SetFloat(&s, NAN), rtl::ERangeError);
  // Unlike currency, a single does not raise when the value is too large; it becomes infinity.
  props.Find("Ratio")->SetFloat(&s, 1e300);
  EXPECT_TRUE(std::isinf(s.ratio));

  // A short string holds at most 255 characters, and longer text is cut without an error.
  props.Find("Short")->SetText(&s, AnsiString(std::string(300, 'x')));
  EXPECT_EQ(s.shortText.length, 255);
  props.Find("Text")->SetText(&s, "abc");
  EXPECT_EQ(props.Find("Length")->GetOrdinal(&s), 3);
  props.Find("WText")->SetText(&s, "\xC4\xE0");  // two Cyrillic letters in the default code page
  EXPECT_EQ(s.wtext, u"\u0414\u0430");
  EXPECT_EQ(props.Find("WText")->GetText(&s), "\xC4\xE0");

  TFontInfo font;
  props.Find("Font")->SetObject(&s, &font);
  EXPECT_EQ(props.Find("Font")->GetObject(&s), &font);
  TSample wrongClass;
  // The instance is right but the value is of an unrelated class, hence EPropertyError here and
  // not the EInvalidCast that a wrong instance raises.
  EXPECT_THROW(props.Find("Font")->SetObject(&s, &wrongClass), rtl::EPropertyError);
  props.Find("Font")->SetObject(&s, nullptr);
  EXPECT_EQ(s.font, nullptr);

  // A published method found by name, assigned to an event, and named again from its code.
  TSample target;
  // Looked up through TDerived although TSample publishes it, so this covers inherited methods as
  // well as the ignored case.
  const MethodInfo* changed = TDerived::StaticClass()->Properties().FindMethod("CHANGED");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(props.FindMethod("changed", props.Find("OnChange")->PropType())->code, changed->code);
  EXPECT_EQ(props.FindMethod("changed", TypeInfoOf<TEvent<void()>>()), nullptr);  // another signature
  EXPECT_EQ(changed->signature, props.Find("OnChange")->PropType());
  // An event is a pair of code and object: the call below runs Changed on target with s as the
  // sender, so target.lastSender is the one that changes.
  props.Find("OnChange")->SetMethod(&s, TMethod{changed->code, &target});
  s.onChange(&s);
  EXPECT_EQ(target.lastSender, &s);
  EXPECT_EQ(props.MethodName(props.Find("OnChange")->GetMethod(&s).code), "Changed");
  // Binding in code must yield the same code pointer as publishing, or MethodName could not name a
  // handler attached that way.
  EXPECT_EQ(TNotifyEvent::Bind<&TSample::Changed>(&target).Method().code, changed->code);
  EXPECT_EQ(props.FindMethod("Missing"), nullptr);
  EXPECT_EQ(props.MethodName(nullptr), "");

  props.Find("Value")->SetVariant(&s, VariantValue::Text("v"));
  VariantValue copy = props.Find("Value")->GetVariant(&s);
  EXPECT_EQ(copy.ToText(), "v");
  props.Find("Value")->SetVariant(&s, VariantValue::WideText(u"w"));
  EXPECT_EQ(props.Find("Value")->GetVariant(&s).WideView(), u"w");
}

TEST(Reflection, StoredDefaultsAndAccessErrors) {
  TSample s;
  const PropertyList& props = TSample::StaticClass()->Properties();
  EXPECT_FALSE(props.Find("Text")->IsStored(&s));
  s.text = "x";
  EXPECT_TRUE(props.Find("Text")->IsStored(&s));
  EXPECT_FALSE(props.Find("Hidden")->IsStored(&s));
  EXPECT_TRUE(props.Find("I8")->IsStored(&s));

  EXPECT_TRUE(props.Find("I32")->HasDefault());
  EXPECT_EQ(props.Find("I32")->Default(), 7);
  EXPECT_EQ(props.Find("Align")->Default(), 1);
  // The mask of the set holding only fsItalic, bit 1.
  EXPECT_EQ(props.Find("Style")->Default(), 2);
  EXPECT_FALSE(props.Find("U8")->HasDefault());

  const PropInfo* length = props.Find("Length");
  EXPECT_TRUE(length->HasGetter());
  EXPECT_FALSE(length->HasSetter());
  // Three different causes lead to the same exception type here: no setter, access of another
  // category than the property's kind, and a kind that carries no value.
  EXPECT_THROW(length->SetOrdinal(&s, 1), rtl::EPropertyError);
  EXPECT_THROW(props.Find("Text")->GetOrdinal(&s), rtl::EPropertyError);
  EXPECT_THROW(props.Find("I8")->GetText(&s), rtl::EPropertyError);
  EXPECT_THROW(props.Find("Bounds")->GetOrdinal(&s), rtl::EPropertyError);
  TFontInfo other;
  // The instance is checked against the property's class before the member is touched, so an
  // unrelated object or null raises EInvalidCast instead of reading foreign memory.
  EXPECT_THROW(props.Find("I8")->GetOrdinal(&other), EInvalidCast);
  EXPECT_THROW(props.Find("I8")->GetOrdinal(nullptr), EInvalidCast);
}

}  // namespace refltest
