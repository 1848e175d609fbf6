/*
 * Supplies small component classes with published properties, parent links and notifications, and
 * renders a component tree as text so that two trees can be compared. Ownership and parenthood are
 * separate: a panel lists the controls placed in it, while paths and child filtering go by owner.
 * DescribeTree walks GetChildren recursively and prints each component's published values, so
 * whatever a class publishes or enumerates appears in the text.
 */
#include "Standart/comptree_test_support.h"

#include <algorithm>
#include <iterator>

#include "platform/classes/registry.h"
#include "platform/rtl/exception.h"

namespace comptreetest {

using classes::PropInfo;
using classes::PropValueKind;

void TTestFont::Publish(Publisher<TTestFont>& p) {
  p.Property("Name", &TTestFont::Name);
  p.Property("Size", &TTestFont::Size).Default(10);
  p.Property("Source", &TTestFont::Source);
}

// The state flags are copied during construction, because they may change later in the object's
// life.
TTestControl::TTestControl(TComponent* owner)
    : TComponent(owner), Font(new TTestFont), constructionMarks(ComponentState()) {}

TTestControl::~TTestControl() {
  // Leaves the parent's list first; otherwise the panel would keep a pointer to a destroyed
  // control.
  SetParent(nullptr);
  delete Font;
}

void TTestControl::Publish(Publisher<TTestControl>& p) {
  p.Property("Left", &TTestControl::Left).Default(0);
  p.Property("Top", &TTestControl::Top).Default(0);
  p.Property("Caption", &TTestControl::Caption);
  p.Property("Align", &TTestControl::Align).Default(taNone);
  p.Property("Visible", &TTestControl::Visible).Default(true);
  p.Property("Link", &TTestControl::Link, &TTestControl::SetLink);
  p.ReadOnly("Font", &TTestControl::GetFont);
  p.Property("OnClick", &TTestControl::OnClick);
}

void TTestControl::SetLink(TComponent* link) {
  Link = link;
  // Asks the target to announce its destruction, so that Notification can clear Link before it
  // dangles.
  if (link) link->FreeNotification(this);
}

TComponent* TTestControl::GetParentComponent() const { return parent_; }

// A parent that is not a TTestPanel becomes null here, which leaves the control without a parent.
void TTestControl::SetParentComponent(TComponent* parent) { SetParent(classes::As<TTestPanel>(parent)); }

void TTestControl::SetParent(TTestPanel* parent) {
  // Setting the same parent again must not move the control to the end of the list.
  if (parent == parent_) return;
  if (parent_) {
    // Controls mostly leave in the reverse order of their coming: looked for from the end.
    auto& list = parent_->controls_;
    auto it = std::find(list.rbegin(), list.rend(), this);
    // A reverse iterator's base() lies one past its element, so the iterator is advanced first to
    // make base() name the element itself.
    if (it != list.rend()) list.erase(std::next(it).base());
  }
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
}

void TTestControl::Loaded() {
  TComponent::Loaded();
  ++loadedCount;
  // Records whether the global name space was held for writing at the moment Loaded ran.
  loadedUnderLock = classes::GlobalNameSpace().IsWriting();
}

void TTestControl::Notification(TComponent* component, classes::TOperation operation) {
  TComponent::Notification(component, operation);
  // Handles only the link; the inherited call before it does the component's own bookkeeping.
  if (operation == classes::opRemove && component == Link) Link = nullptr;
}

TTestPanel::~TTestPanel() {
  // Children may outlive the panel. Their parent is cleared directly, since SetParent would erase
  // from the list being walked.
  for (TTestControl* c : controls_) c->parent_ = nullptr;
}

void TTestPanel::Publish(Publisher<TTestPanel>& p) { p.Property("BevelWidth", &TTestPanel::BevelWidth).Default(1); }

void TTestPanel::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // A handler may reparent; walk a copy.
  std::vector<TTestControl*> controls = controls_;
  for (TTestControl* c : controls) {
    // Controls placed here but owned by another component are left out, so the caller must pass
    // the owner whose children it wants.
    if (c->Owner() == root) proc(c);
  }
}

void TTestPanel::SetChildOrder(TComponent* child, int order) {
  auto it = std::find(controls_.begin(), controls_.end(), child);
  if (it == controls_.end()) return;
  TTestControl* control = *it;
  controls_.erase(it);
  // Clamped after the removal, when the list is one shorter: moving A to 9 in A, B, C leaves B, C,
  // clamps to 2 and gives B, C, A. A negative order means the front.
  size_t at = std::clamp<size_t>(order < 0 ? 0 : static_cast<size_t>(order), 0, controls_.size());
  controls_.insert(controls_.begin() + static_cast<std::ptrdiff_t>(at), control);
}

void TTestButton::Publish(Publisher<TTestButton>& p) { p.Property("Default", &TTestButton::Default).Default(false); }

void TTestLabel::Publish(Publisher<TTestLabel>& p) {
  p.Property("FocusControl", &TTestLabel::FocusControl, &TTestLabel::SetFocusControl);
}

void TTestLabel::SetFocusControl(TTestControl* control) {
  FocusControl = control;
  if (control) control->FreeNotification(this);
}

// The label holds a second reference besides Link, so both levels must react to a removal.
void TTestLabel::Notification(TComponent* component, classes::TOperation operation) {
  TTestControl::Notification(component, operation);
  if (operation == classes::opRemove && component == FocusControl) FocusControl = nullptr;
}

void TTestTimer::Publish(Publisher<TTestTimer>& p) {
  p.Property("Interval", &TTestTimer::Interval).Default(1000);
  p.Property("OnTimer", &TTestTimer::OnTimer);
}

void TTestTimer::Loaded() {
  TComponent::Loaded();
  // One particular interval makes loading fail after the inherited step, giving tests a way to
  // raise an error from Loaded.
  if (Interval == kFailingInterval) throw rtl::EInvalidOperation("Timer failed to load");
}

void TTestForm::Publish(Publisher<TTestForm>& p) {
  // Publishing the handler by name is what lets DescribeValues turn a method address back into
  // text.
  p.Method<&TTestForm::ButtonClick>("ButtonClick");
  p.Field("OkButton", &TTestForm::OkButton);
  p.Field("Title", &TTestForm::Title);
}

void TTestForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (int i = 0; i < ComponentCount(); ++i) {
    // Owned components without a parent would be reached by no panel, so they are reported here;
    // those with a parent are left to the panel walk.
    if (!Components(i)->HasParent()) proc(Components(i));
  }
  TTestPanel::GetChildren(proc, root);
}

TTestHolder::~TTestHolder() { delete Part; }

void TTestHolder::SetPart(TComponent* part) {
  // The holder owns its part and deletes the old one on replacement, so assigning the same part
  // again must return before the delete.
  if (part == Part) return;
  delete Part;
  Part = part;
}

void TTestHolder::Publish(Publisher<TTestHolder>& p) {
  p.Property("Count", &TTestHolder::Count);
  p.Property("Part", &TTestHolder::Part, &TTestHolder::SetPart);
}

namespace {
// The array behind a namespace-scope initializer_list lives as long as the list, so both functions
// below can use the same set.
const std::initializer_list<const classes::TClass*> kRegistered = {
    TTestControl::StaticClass(), TTestPanel::StaticClass(), TTestLabel::StaticClass(), TTestFrame::StaticClass(),
    TTestTimer::StaticClass(),   TTestForm::StaticClass(),  TTestHolder::StaticClass()};
}  // namespace

void RegisterTreeClasses() { classes::RegisterClasses(kRegistered); }
void UnRegisterTreeClasses() { classes::UnRegisterClasses(kRegistered); }

namespace {

// A path that names `target`: "Owner" for the root, else the names of its owners down to it from the root, or
// from a component without an owner (then marked as outside the tree).
std::string PathOf(const TComponent* target, const TComponent* root) {
  if (!target) return "nil";
  if (target == root) return "Owner";
  std::string path = target->Name().ToStd();
  const TComponent* o = target->Owner();
  // Prepends each owner's name while climbing: a button Ok owned by Frame1, itself owned by the
  // root, gives "Frame1.Ok". Running out of owners before the root marks the path as outside.
  for (; o && o != root; o = o->Owner()) path = o->Name().ToStd() + "." + path;
  return o == root ? path : "outside:" + path;
}

void DescribeValues(const TPersistent* object, const TComponent* root, std::string& out) {
  for (const PropInfo* p : object->ClassType()->Properties()) {
    if (p->Name() == "Name" && object->Is<TComponent>()) continue;  // shown beside the class
    out += ' ';
    out += p->Name();
    out += '=';
    switch (p->ValueKind()) {
      case PropValueKind::Integer:
      case PropValueKind::Char:
      case PropValueKind::WideChar:
      case PropValueKind::Enumeration:
      case PropValueKind::Set:
      case PropValueKind::Int64:
        out += std::to_string(p->GetOrdinal(object));
        break;
      case PropValueKind::Float:
      case PropValueKind::DateTime:
        out += std::to_string(p->GetFloat(object));
        break;
      case PropValueKind::Text:
      case PropValueKind::WideText:
        out += '"' + p->GetText(object).ToStd() + '"';
        break;
      case PropValueKind::Object: {
        classes::TObject* value = p->GetObject(object);
        // Tested before TPersistent, which a component also is. References to components print as
        // paths and are not expanded, so components linking to each other cannot cause endless
        // recursion.
        if (auto* c = classes::As<TComponent>(value)) {
          out += PathOf(c, root);
        } else if (auto* nested = classes::As<TPersistent>(value)) {
          out += '{';
          DescribeValues(nested, root, out);
          out += " }";
        } else {
          out += "nil";
        }
        break;
      }
      case PropValueKind::Method: {
        classes::TMethod m = p->GetMethod(object);
        // The name is looked up in the root's class and used only when the method is bound to the
        // root; a method bound to another object prints as "foreign".
        std::string_view name = root ? root->ClassType()->Properties().MethodName(m.code) : std::string_view();
        out += m.Assigned() ? (m.data == root ? std::string(name) : "foreign") : "nil";
        break;
      }
      default:
        out += '?';
    }
  }
}

void DescribeComponent(TComponent* c, TComponent* root, int depth, std::string& out) {
  out += std::string(static_cast<size_t>(depth) * 2, ' ');
  out += std::string(c->ClassName()) + ' ' + c->Name().ToStd();
  out += " owner=" + (c->Owner() ? PathOf(c->Owner(), root) : std::string("none"));
  TComponent* parent = c->GetParentComponent();
  out += " parent=" + (parent ? PathOf(parent, root) : std::string("none"));
  if (c->HasState(classes::csInline)) out += " inline";
  DescribeValues(c, root, out);
  out += '\n';
  // An inline component acts as the root for its own children: their paths are relative to it, and
  // a child it owns prints "owner=Owner". The component itself was described above against the
  // outer root.
  TComponent* childRoot = c->HasState(classes::csInline) ? c : root;
  c->GetChildren([&](TComponent* child) { DescribeComponent(child, childRoot, depth + 1, out); }, childRoot);
}

}  // namespace

std::string DescribeTree(TComponent* root) {
  std::string out;
  // A null root gives an empty text.
  if (root) DescribeComponent(root, root, 0, out);
  return out;
}

}  // namespace comptreetest
