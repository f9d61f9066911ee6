// Layout data: a form's components and settings as readable text, read when the form is
// created. Every component named in it is created with its settings, and every event is
// bound to the handler of the name it gives, through the window's table of handlers.
//
//   # a comment
//   TForm PluginEditorWindow
//     ClientWidth = 513
//     Font.Name = "MS Sans Serif"
//     TDIBImageList Knobs
//       Picture = "Knob" "knob.png" masked     # name in the list, resource, mask
//     end
//     TDIBImageContainer MainDisplay
//       Bounds = 0 0 513 553                   # left top width height
//       ImageList = Knobs
//       OnClick = MainDisplayClick
//       TDIBDial Gate1
//         Min = 0
//         PointerAngles = 225 270
//       end
//     end
//   end
//
// A line is a component ("Kind Name", closed by "end") or a setting ("Name = values").
// Values are integers (decimal, or hexadecimal as $5E1F00 or 0x5E1F00), texts in double
// quotes (\" and \\ escape), colour names (clBlack ...), True / False and other words.
// An unknown kind, setting, value word, picture list or handler is an error, never skipped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Form.h"
#include "Resources.h"
#include "StringGrid.h"

namespace tk {

// What a window offers its layout: handlers by name, and the members that receive the
// components of their names.
class TLayoutBindings {
 public:
  void Handler(std::string name, TNotifyEvent handler);
  void DrawCellHandler(std::string name, TDrawCellEvent handler);
  template <class W>
  void Handler(std::string name, W* window, void (W::*method)(TObject*)) {
    Handler(std::move(name), [window, method](TObject* sender) { (window->*method)(sender); });
  }
  template <class W>
  void DrawCellHandler(std::string name, W* window, void (W::*method)(TObject*, int, int, TRect, TGridDrawState)) {
    DrawCellHandler(std::move(name), [window, method](TObject* sender, int col, int row, TRect rect, TGridDrawState state) {
      (window->*method)(sender, col, row, rect, state);
    });
  }
  // After loading, field points to the component of that name; a missing component or one
  // of another kind is an error.
  template <class T>
  void Field(std::string name, T*& field) {
    fields_.push_back({std::move(name), T::KindName(), [&field](TComponent* c) {
                         field = dynamic_cast<T*>(c);
                         return field != nullptr;
                       }});
  }

  const TNotifyEvent* FindHandler(std::string_view name) const;
  const TDrawCellEvent* FindDrawCellHandler(std::string_view name) const;

  struct TField {
    std::string Name;
    const char* Kind;
    std::function<bool(TComponent*)> Assign;
  };
  const std::vector<TField>& Fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, TNotifyEvent>> handlers_;
  std::vector<std::pair<std::string, TDrawCellEvent>> drawCellHandlers_;
  std::vector<TField> fields_;
};

// Builds the form from the layout text; pictures come from the bundle. False with a
// message ("layout line 12: unknown setting ...") at the first error; the components made
// until then stay with the form, which then has no native window.
bool LoadLayout(TForm& form, std::string_view text, const TResourceBundle& resources, const TLayoutBindings& bindings,
                std::string& error);
// The same with the layout text taken from the bundle by name.
bool LoadLayoutResource(TForm& form, const TResourceBundle& resources, std::string_view name,
                        const TLayoutBindings& bindings, std::string& error);

}  // namespace tk
