/*
 * Builds a form's components from layout text and connects them to the bindings' handlers and
 * fields. LoadLayout parses the text into a node tree, applies the root's settings to the existing
 * form, then has Build create each child and descend depth first. Apply looks each setting up in
 * the table of its kind and lets a TArgs read the values. One TLoad carries the form, resources,
 * bindings and the names seen so far through it all. Work runs in layout order, so a picture list
 * has to come before the controls that name it. The first problem ends the build.
 */
#include "Layout.h"

#include <map>

#include "DIBImages.h"
#include "Dial.h"
#include "Labels.h"
#include "LayoutSyntax.h"
#include "StringGrid.h"
#include "Timer.h"

namespace tk {

void TLayoutBindings::Handler(std::string name, TNotifyEvent handler) {
  handlers_.emplace_back(std::move(name), std::move(handler));
}

void TLayoutBindings::DrawCellHandler(std::string name, TDrawCellEvent handler) {
  drawCellHandlers_.emplace_back(std::move(name), std::move(handler));
}

// The first entry of that name wins, so a second one registered under it is never found. The
// result points into the bindings and lasts no longer than they do; null means the name is
// unknown.
const TNotifyEvent* TLayoutBindings::FindHandler(std::string_view name) const {
  for (const auto& [n, handler] : handlers_)
    if (n == name) return &handler;
  return nullptr;
}

const TDrawCellEvent* TLayoutBindings::FindDrawCellHandler(std::string_view name) const {
  for (const auto& [n, handler] : drawCellHandlers_)
    if (n == name) return &handler;
  return nullptr;
}

namespace {

using layout::Fail;
using layout::TNode;
using layout::TSetting;
using layout::TValue;

// Lives for one LoadLayout call and refers to its arguments. Kinds grows as components are made;
// it serves to refuse repeated names and to check the bound fields at the end.
struct TLoad {
  TForm& Form;
  const TResourceBundle& Resources;
  const TLayoutBindings& Bindings;
  std::map<std::string, std::string, std::less<>> Kinds;  // component name -> kind
};

const std::map<std::string_view, TColor>& ColorNames() {
  static const std::map<std::string_view, TColor> names = {
      {"clBlack", clBlack},         {"clMaroon", clMaroon},           {"clGreen", clGreen},
      {"clOlive", clOlive},         {"clNavy", clNavy},               {"clPurple", clPurple},
      {"clTeal", clTeal},           {"clGray", clGray},               {"clSilver", clSilver},
      {"clRed", clRed},             {"clLime", clLime},               {"clYellow", clYellow},
      {"clBlue", clBlue},           {"clFuchsia", clFuchsia},         {"clAqua", clAqua},
      {"clWhite", clWhite},         {"clNone", clNone},               {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace},     {"clHighlight", clHighlight},     {"clHighlightText", clHighlightText},
      {"clWindow", clWindow},       {"clBtnHighlight", clBtnHighlight},
  };
  return names;
}

// The values of one setting, taken in order; the first problem is kept as the message.
class TArgs {
 public:
  TArgs(const TSetting& setting, TLoad& load) : setting_(setting), load_(load) {}

  bool Int(int& out) {
    const TValue* v = Next("a number");
    if (!v) return false;
    // The range test comes before the cast, so 3000000000 is refused rather than turned into some
    // other int.
    if (v->Kind != TValue::TKind::Integer || v->Integer < INT32_MIN || v->Integer > INT32_MAX)
      return Fail("expected a number, not '" + v->Text + "'");
    out = static_cast<int>(v->Integer);
    return true;
  }
  bool Bool(bool& out) {
    std::string word;
    if (!Word(word)) return false;
    if (word == "True") out = true;
    else if (word == "False") out = false;
    else return Fail("expected True or False, not '" + word + "'");
    return true;
  }
  bool Text(std::string& out) {
    const TValue* v = Next("a text in quotes");
    if (!v) return false;
    if (v->Kind != TValue::TKind::Text) return Fail("expected a text in quotes, not '" + v->Text + "'");
    out = v->Text;
    return true;
  }
  bool Word(std::string& out) {
    const TValue* v = Next("a word");
    if (!v) return false;
    if (v->Kind != TValue::TKind::Word) return Fail("expected a word, not '" + v->Text + "'");
    out = v->Text;
    return true;
  }
  // Exactly the one word that the toolkit supports for this setting.
  bool Only(std::string_view allowed) {
    std::string word;
    if (!Word(word)) return false;
    if (word != allowed) return Fail("'" + word + "' is not supported (only " + std::string(allowed) + ")");
    return true;
  }
  bool Color(TColor& out) {
    const TValue* v = Next("a colour");
    if (!v) return false;
    // A colour is a number from 0 up or one of the known names. A quoted text is sent to end()
    // below and refused, even if it spells a name such as clRed.
    if (v->Kind == TValue::TKind::Integer) {
      if (v->Integer < 0) return Fail("a colour cannot be negative");
      out = static_cast<TColor>(v->Integer);
      return true;
    }
    auto found = v->Kind == TValue::TKind::Word ? ColorNames().find(v->Text) : ColorNames().end();
    if (found == ColorNames().end()) return Fail("unknown colour '" + v->Text + "'");
    out = found->second;
    return true;
  }
  bool Handler(TNotifyEvent& out) {
    std::string name;
    if (!Word(name)) return false;
    const TNotifyEvent* handler = load_.Bindings.FindHandler(name);
    if (!handler) {
      if (load_.Bindings.FindDrawCellHandler(name)) return Fail("handler '" + name + "' is a cell-drawing handler");
      return Fail("unknown handler '" + name + "'");
    }
    out = *handler;
    return true;
  }
  bool DrawCellHandler(TDrawCellEvent& out) {
    std::string name;
    if (!Word(name)) return false;
    const TDrawCellEvent* handler = load_.Bindings.FindDrawCellHandler(name);
    if (!handler) {
      if (load_.Bindings.FindHandler(name)) return Fail("handler '" + name + "' is not a cell-drawing handler");
      return Fail("unknown handler '" + name + "'");
    }
    out = *handler;
    return true;
  }
  bool List(TDIBImageList*& out) {
    std::string name;
    if (!Word(name)) return false;
    // The cast gives null for a component of another kind, so naming a timer is refused too. Only
    // lists made earlier can be found, because settings are applied while the tree is still being
    // built.
    out = dynamic_cast<TDIBImageList*>(load_.Form.FindComponent(name));
    if (!out) return Fail("no picture list '" + name + "' before this line");
    return true;
  }
  bool Picture(TDIBPicture& out) {
    std::string resource, mask;
    if (!Text(out.Name) || !Text(resource)) return false;
    bool masked = false;
    if (More()) {
      if (!Word(mask)) return false;
      if (mask != "masked") return Fail("expected 'masked' or nothing after the picture, not '" + mask + "'");
      masked = true;
    }
    auto bytes = load_.Resources.Find(resource);
    if (bytes.empty()) return Fail("no resource '" + resource + "'");
    if (!DecodePng(bytes, masked, out)) return Fail("resource '" + resource + "' is not a PNG picture");
    return true;
  }

  bool More() const { return next_ < setting_.Values.size(); }
  // Returns false so that a reader can report and return in one statement. Inside this class the
  // name hides layout::Fail, which takes the error string and a line.
  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  // Steps past a value even if the caller then finds it of the wrong kind; that does no harm,
  // since the setting has failed by then. Null means the values ran out, with the message already
  // set, so callers just return false.
  const TValue* Next(const char* what) {
    if (next_ >= setting_.Values.size()) {
      Fail(std::string("expected ") + what + " after the others");
      return nullptr;
    }
    return &setting_.Values[next_++];
  }

  const TSetting& setting_;
  TLoad& load_;
  std::size_t next_ = 0;
  std::string error_;
};

struct TEntry {
  std::string_view Name;
  std::function<bool(TComponent&, TArgs&)> Apply;
};

// The static_cast is unchecked: T has to be the kind that the table serves or a base of it. Build
// and LoadLayout keep to this by pairing each component with the table of its own kind. T is named
// at each call, which lets a captureless lambda convert to the function pointer.
template <class T>
void Add(std::vector<TEntry>& table, std::string_view name, bool (*apply)(T&, TArgs&)) {
  table.push_back({name, [apply](TComponent& c, TArgs& a) { return apply(static_cast<T&>(c), a); }});
}

// A setting of one value: `read` takes it from the values, `set` hands it to the component.
template <class T, class V, class Setter>
void AddValue(std::vector<TEntry>& table, std::string_view name, Setter set, bool (TArgs::*read)(V&)) {
  // Setter is a deduced type because setters differ in how they take the value: TForm::SetCaption
  // by value, TLabel::SetCaption by const reference. The setter runs only if the read succeeds, so
  // a bad value leaves the component as it was.
  table.push_back({name, [set, read](TComponent& c, TArgs& a) {
                     V value{};
                     if (!(a.*read)(value)) return false;
                     (static_cast<T&>(c).*set)(value);
                     return true;
                   }});
}

template <class T>
void AddInt(std::vector<TEntry>& table, std::string_view name, void (T::*set)(int)) {
  AddValue<T, int>(table, name, set, &TArgs::Int);
}

template <class T>
void AddBool(std::vector<TEntry>& table, std::string_view name, void (T::*set)(bool)) {
  AddValue<T, bool>(table, name, set, &TArgs::Bool);
}

template <class T>
void AddColor(std::vector<TEntry>& table, std::string_view name, void (T::*set)(TColor)) {
  AddValue<T, TColor>(table, name, set, &TArgs::Color);
}

template <class T>
void AddCaption(std::vector<TEntry>& table) {
  AddValue<T, std::string>(table, "Caption", &T::SetCaption, &TArgs::Text);
}

template <class T>
void AddImageList(std::vector<TEntry>& table) {
  AddValue<T, TDIBImageList*>(table, "ImageList", &T::SetImageList, &TArgs::List);
}

// PointerAngles gives both angles; PointerAngles.Start and .Range one, keeping the other.
void AddPointerAngles(std::vector<TEntry>& table) {
  struct TAngles {
    std::string_view Name;
    bool Start, Range;
  };
  static constexpr TAngles kAngles[] = {
      {"PointerAngles", true, true}, {"PointerAngles.Start", true, false}, {"PointerAngles.Range", false, true}};
  for (const TAngles& angles : kAngles)
    table.push_back({angles.Name, [angles](TComponent& c, TArgs& a) {
                       auto& dial = static_cast<TDIBDial&>(c);
                       // Starting from the dial's present angles is what keeps the one not given.
                       // With angles 30 and 200, PointerAngles.Range with the value 90 reads only
                       // the range and passes on 30 and 90; PointerAngles reads both, start first.
                       int start = dial.PointerStart(), range = dial.PointerRange();
                       if ((angles.Start && !a.Int(start)) || (angles.Range && !a.Int(range))) return false;
                       dial.SetPointerAngles(start, range);
                       return true;
                     }});
}

void AddFont(std::vector<TEntry>& table) {
  // Each font entry copies the current font, changes one part and sets the whole again, so the
  // font lines of a layout add up in any order.
  Add<TControl>(table, "Font.Name", [](TControl& c, TArgs& a) {
    TFont font = c.Font();
    if (!a.Text(font.Name)) return false;
    if (!IsKnownFontName(font.Name)) return a.Fail("unknown font '" + font.Name + "'");
    c.SetFont(font);
    return true;
  });
  Add<TControl>(table, "Font.Height", [](TControl& c, TArgs& a) {
    TFont font = c.Font();
    if (!a.Int(font.Height)) return false;
    if (font.Height <= 0) return a.Fail("a font height is a number of pixels above 0");
    c.SetFont(font);
    return true;
  });
  Add<TControl>(table, "Font.Color", [](TControl& c, TArgs& a) {
    TFont font = c.Font();
    if (!a.Color(font.Color)) return false;
    c.SetFont(font);
    return true;
  });
  Add<TControl>(table, "Font.Style", [](TControl& c, TArgs& a) {
    TFont font = c.Font();
    // The words replace the earlier style instead of adding to it: fsBold on one line and
    // fsUnderline on a later one leave only the underline. No words at all clear the style.
    font.Style = 0;
    while (a.More()) {
      std::string word;
      if (!a.Word(word)) return false;
      if (word == "fsBold") font.Style |= fsBold;
      else if (word == "fsUnderline") font.Style |= fsUnderline;
      else return a.Fail("unknown font style '" + word + "'");
    }
    c.SetFont(font);
    return true;
  });
}

// Settings of every control placed on a parent.
std::vector<TEntry> ControlSettings() {
  std::vector<TEntry> t;
  AddInt<TControl>(t, "Left", &TControl::SetLeft);
  AddInt<TControl>(t, "Top", &TControl::SetTop);
  AddInt<TControl>(t, "Width", &TControl::SetWidth);
  AddInt<TControl>(t, "Height", &TControl::SetHeight);
  Add<TControl>(t, "Bounds", [](TControl& c, TArgs& a) {
    int left = 0, top = 0, width = 0, height = 0;
    if (!a.Int(left) || !a.Int(top) || !a.Int(width) || !a.Int(height)) return false;
    c.SetBounds(left, top, width, height);
    return true;
  });
  AddBool<TControl>(t, "Visible", &TControl::SetVisible);
  Add<TControl>(t, "OnClick", [](TControl& c, TArgs& a) { return a.Handler(c.OnClick); });
  AddFont(t);
  return t;
}

std::vector<TEntry> FormSettings() {
  // Does not start from ControlSettings: a form takes no Left, Top or Bounds from a layout, and
  // its size goes through ClientWidth and ClientHeight.
  std::vector<TEntry> t;
  AddInt<TForm>(t, "ClientWidth", &TForm::SetClientWidth);
  AddInt<TForm>(t, "ClientHeight", &TForm::SetClientHeight);
  AddColor<TWinControl>(t, "Color", &TWinControl::SetColor);
  AddBool<TControl>(t, "Visible", &TControl::SetVisible);
  AddCaption<TForm>(t);
  // Borderless and unscaled is all the toolkit draws: its forms are always so.
  Add<TForm>(t, "BorderStyle", [](TForm&, TArgs& a) { return a.Only("bsNone"); });
  Add<TForm>(t, "Scaled", [](TForm&, TArgs& a) { return a.Only("False"); });
  Add<TForm>(t, "Ctl3D", [](TForm&, TArgs& a) { return a.Only("False"); });
  AddFont(t);
  return t;
}

// Copying the shared table and appending to it gives the kind both sets of settings. Apply lets
// the later row win, so a kind can redefine a shared setting by adding a row of the same name.
std::vector<TEntry> ContainerSettings() {
  std::vector<TEntry> t = ControlSettings();
  AddColor<TWinControl>(t, "Color", &TWinControl::SetColor);
  AddImageList<TDIBImageContainer>(t);
  AddInt<TDIBImageContainer>(t, "IndexImage", &TDIBImageContainer::SetIndexImage);
  Add<TDIBImageContainer>(t, "TileMethod", [](TDIBImageContainer&, TArgs& a) { return a.Only("tmCenter"); });
  return t;
}

std::vector<TEntry> ImageSettings() {
  std::vector<TEntry> t = ControlSettings();
  AddImageList<TDIBImage>(t);
  AddInt<TDIBImage>(t, "IndexMain", &TDIBImage::SetIndexMain);
  return t;
}

std::vector<TEntry> DialSettings() {
  std::vector<TEntry> t = ControlSettings();
  AddInt<TDIBDial>(t, "Min", &TDIBDial::SetMin);
  AddInt<TDIBDial>(t, "Max", &TDIBDial::SetMax);
  AddInt<TDIBDial>(t, "Position", &TDIBDial::SetPosition);
  AddImageList<TDIBDial>(t);
  AddInt<TDIBDial>(t, "IndexMain", &TDIBDial::SetIndexMain);
  AddInt<TDIBDial>(t, "IndexPointer", &TDIBDial::SetIndexPointer);
  AddPointerAngles(t);
  AddInt<TDIBDial>(t, "PointerRadius", &TDIBDial::SetPointerRadius);
  AddBool<TDIBDial>(t, "PointerRotate", &TDIBDial::SetPointerRotate);
  Add<TDIBDial>(t, "OnChange", [](TDIBDial& d, TArgs& a) { return a.Handler(d.OnChange); });
  return t;
}

std::vector<TEntry> LabelSettings() {
  std::vector<TEntry> t = ControlSettings();
  AddCaption<TLabel>(t);
  AddColor<TLabel>(t, "Color", &TLabel::SetColor);
  AddBool<TLabel>(t, "Transparent", &TLabel::SetTransparent);
  return t;
}

std::vector<TEntry> FadeLabelSettings() {
  std::vector<TEntry> t = LabelSettings();
  // SetOpacity clamps to 0..255, so an Opacity of 300 is accepted here and becomes 255.
  AddInt<TDIBFadeLabel>(t, "Opacity", &TDIBFadeLabel::SetOpacity);
  AddColor<TDIBFadeLabel>(t, "ColorHighlighted", &TDIBFadeLabel::SetColorHighlighted);
  AddInt<TDIBFadeLabel>(t, "FrameCount", &TDIBFadeLabel::SetFrameCount);
  AddInt<TDIBFadeLabel>(t, "FrameDelay", &TDIBFadeLabel::SetFrameDelay);
  return t;
}

std::vector<TEntry> GridSettings() {
  std::vector<TEntry> t = ControlSettings();
  AddColor<TWinControl>(t, "Color", &TWinControl::SetColor);
  AddInt<TStringGrid>(t, "ColCount", &TStringGrid::SetColCount);
  AddInt<TStringGrid>(t, "RowCount", &TStringGrid::SetRowCount);
  AddInt<TStringGrid>(t, "FixedCols", &TStringGrid::SetFixedCols);
  AddInt<TStringGrid>(t, "FixedRows", &TStringGrid::SetFixedRows);
  AddInt<TStringGrid>(t, "DefaultColWidth", &TStringGrid::SetDefaultColWidth);
  AddInt<TStringGrid>(t, "DefaultRowHeight", &TStringGrid::SetDefaultRowHeight);
  AddInt<TStringGrid>(t, "GridLineWidth", &TStringGrid::SetGridLineWidth);
  AddColor<TStringGrid>(t, "FixedColor", &TStringGrid::SetFixedColor);
  AddBool<TStringGrid>(t, "DefaultDrawing", &TStringGrid::SetDefaultDrawing);
  AddInt<TStringGrid>(t, "TabOrder", &TStringGrid::SetTabOrder);
  Add<TStringGrid>(t, "Options", [](TStringGrid& g, TArgs& a) {
    // The options start from none, so the line states the full set: one that names only goVertLine
    // drops any others set before.
    unsigned options = 0;
    while (a.More()) {
      std::string word;
      if (!a.Word(word)) return false;
      if (word == "goFixedVertLine") options |= goFixedVertLine;
      else if (word == "goFixedHorzLine") options |= goFixedHorzLine;
      else if (word == "goVertLine") options |= goVertLine;
      else if (word == "goHorzLine") options |= goHorzLine;
      else return a.Fail("unknown grid option '" + word + "'");
    }
    g.SetOptions(options);
    return true;
  });
  Add<TStringGrid>(t, "BorderStyle", [](TStringGrid&, TArgs& a) { return a.Only("bsNone"); });
  Add<TStringGrid>(t, "ScrollBars", [](TStringGrid&, TArgs& a) { return a.Only("ssNone"); });
  Add<TStringGrid>(t, "OnDrawCell", [](TStringGrid& g, TArgs& a) { return a.DrawCellHandler(g.OnDrawCell); });
  return t;
}

std::vector<TEntry> TimerSettings() {
  std::vector<TEntry> t;
  AddInt<TTimer>(t, "Interval", &TTimer::SetInterval);
  AddBool<TTimer>(t, "Enabled", &TTimer::SetEnabled);
  Add<TTimer>(t, "OnTimer", [](TTimer& timer, TArgs& a) { return a.Handler(timer.OnTimer); });
  return t;
}

std::vector<TEntry> ImageListSettings() {
  std::vector<TEntry> t;
  // Adds rather than replaces: every Picture line hands the list one more picture, in layout
  // order.
  Add<TDIBImageList>(t, "Picture", [](TDIBImageList& list, TArgs& a) {
    TDIBPicture picture;
    if (!a.Picture(picture)) return false;
    list.Add(std::move(picture));
    return true;
  });
  return t;
}

enum class TPlace { Root, Form, Parent };

// A row ties a kind's name to where it may stand, how it is made and which settings it knows. A
// kind other than the root that has Holds set must derive from TWinControl, because Build casts it
// to one for its children.
struct TKind {
  std::string_view Name;
  TPlace Place;
  bool Holds;  // may hold controls
  // Null for TForm, since the form exists before loading; Build turns down Root kinds before it
  // would call this.
  TComponent* (*Create)(TForm& form, TWinControl* parent, const std::string& name);
  std::vector<TEntry> (*Settings)();
};

template <class T>
TComponent* MakeControl(TForm& form, TWinControl* parent, const std::string& name) {
  return form.Make<T>(name, parent);
}

template <class T>
TComponent* MakeComponent(TForm& form, TWinControl*, const std::string& name) {
  return form.Make<T>(name);
}

const TKind kKinds[] = {
    {"TForm", TPlace::Root, true, nullptr, &FormSettings},
    {"TDIBImageList", TPlace::Form, false, &MakeComponent<TDIBImageList>, &ImageListSettings},
    {"TTimer", TPlace::Form, false, &MakeComponent<TTimer>, &TimerSettings},
    {"TDIBImageContainer", TPlace::Parent, true, &MakeControl<TDIBImageContainer>, &ContainerSettings},
    {"TDIBImage", TPlace::Parent, false, &MakeControl<TDIBImage>, &ImageSettings},
    {"TDIBDial", TPlace::Parent, false, &MakeControl<TDIBDial>, &DialSettings},
    {"TDIBFadeLabel", TPlace::Parent, false, &MakeControl<TDIBFadeLabel>, &FadeLabelSettings},
    {"TLabel", TPlace::Parent, false, &MakeControl<TLabel>, &LabelSettings},
    {"TStringGrid", TPlace::Parent, false, &MakeControl<TStringGrid>, &GridSettings},
};

const TKind* FindKind(std::string_view name) {
  for (const TKind& kind : kKinds)
    if (kind.Name == name) return &kind;
  return nullptr;
}

// Applies the node's settings in the order in which they are written, not in table order, and
// stops at the first that fails; those before it stay applied. The error names setting, component
// and cause, as in Left of 'Knob': expected a number, not 'wide'.
bool Apply(TLoad& load, const TKind& kind, const TNode& node, TComponent& component, std::string& error) {
  std::vector<TEntry> settings = kind.Settings();
  for (const TSetting& setting : node.Settings) {
    const TEntry* entry = nullptr;
    // A later entry of the same name overrides an inherited one.
    for (const TEntry& e : settings)
      if (e.Name == setting.Name) entry = &e;
    if (!entry)
      return Fail(error, setting.Line, "unknown setting '" + setting.Name + "' for " + std::string(kind.Name) + " '" + node.Name + "'");
    TArgs args(setting, load);
    bool ok = entry->Apply(component, args);
    // Leftover values are an error, but they are noticed after the setter has run: Left with 10
    // and 20 first sets 10 and then fails.
    if (ok && args.More()) ok = args.Fail("too many values");
    if (!ok) return Fail(error, setting.Line, setting.Name + " of '" + node.Name + "': " + args.Error());
  }
  return true;
}

// Creates one component, applies its settings and then builds its children, so a parent is fully
// set before its first child is made. The checks of kind, place and name come before Create, so a
// misplaced or repeated component is never made.
bool Build(TLoad& load, const TNode& node, TWinControl* parent, std::string& error) {
  const TKind* kind = FindKind(node.Kind);
  if (!kind) return Fail(error, node.Line, "unknown component kind '" + node.Kind + "'");
  if (kind->Place == TPlace::Root) return Fail(error, node.Line, "a " + node.Kind + " can only be the root");
  if (kind->Place == TPlace::Form && parent != &load.Form)
    return Fail(error, node.Line, "a " + node.Kind + " belongs to the form itself, not inside '" + parent->Name() + "'");
  // Names are unique over the whole form, not only among siblings, since picture lists and bound
  // fields are found by name alone. The root's name is tested apart because it is not in Kinds.
  if (load.Kinds.count(node.Name) || node.Name == load.Form.Name())
    return Fail(error, node.Line, "a second component named '" + node.Name + "'");
  TComponent* component = kind->Create(load.Form, parent, node.Name);
  load.Kinds.emplace(node.Name, std::string(kind->Name));
  if (!Apply(load, *kind, node, *component, error)) return false;
  // This has to come before the loop: only a kind with Holds set may be cast to TWinControl. A
  // TDIBImage with a child fails here, at the child's line.
  if (!node.Children.empty() && !kind->Holds)
    return Fail(error, node.Children.front().Line, "a " + node.Kind + " holds no components");
  for (const TNode& child : node.Children)
    if (!Build(load, child, static_cast<TWinControl*>(component), error)) return false;
  return true;
}

}  // namespace

bool LoadLayout(TForm& form, std::string_view text, const TResourceBundle& resources, const TLayoutBindings& bindings,
                std::string& error) {
  TNode root;
  // Both early returns come before BeginLoading, so a text that does not parse, or that has
  // another root, leaves the form untouched.
  if (!layout::Parse(text, root, error)) return false;
  if (root.Kind != "TForm") return Fail(error, root.Line, "the root is a '" + root.Kind + "', not a TForm");
  TLoad load{form, resources, bindings, {}};
  form.BeginLoading();
  form.SetName(root.Name);
  bool ok = Apply(load, *FindKind("TForm"), root, form, error);
  for (std::size_t i = 0; ok && i < root.Children.size(); ++i) ok = Build(load, root.Children[i], &form, error);
  // Fields are checked last, when every component exists. Their messages carry no line number,
  // since a field comes from the bindings and not from a place in the text.
  for (std::size_t i = 0; ok && i < bindings.Fields().size(); ++i) {
    const TLayoutBindings::TField& field = bindings.Fields()[i];
    // The kind has to match by name, and Assign is called only if it does: a TDIBFadeLabel does
    // not satisfy a field that wants a TLabel, although the class derives from it. Fields assigned
    // before a failing one stay assigned.
    auto kind = load.Kinds.find(field.Name);
    if (kind == load.Kinds.end()) {
      error = "layout: no component '" + field.Name + "' for the window's " + field.Kind;
      ok = false;
    } else if (kind->second != field.Kind || !field.Assign(form.FindComponent(field.Name))) {
      error = "layout: '" + field.Name + "' is a " + kind->second + ", the window wants a " + field.Kind;
      ok = false;
    }
  }
  // Reached on success and failure alike, because it ends what BeginLoading began; without it the
  // form would stay in the loading state, with no events firing. Components made before a failure
  // are not removed here.
  form.EndLoading(ok);
  return ok;
}

bool LoadLayoutResource(TForm& form, const TResourceBundle& resources, std::string_view name,
                        const TLayoutBindings& bindings, std::string& error) {
  auto bytes = resources.Find(name);
  if (bytes.empty()) {
    error = "layout: no resource '" + std::string(name) + "'";
    return false;
  }
  // The text is viewed in place, without a copy, so the bytes have to stay valid until LoadLayout
  // returns. The same bundle then supplies the pictures that the layout names.
  return LoadLayout(form, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), resources,
                    bindings, error);
}

}  // namespace tk
