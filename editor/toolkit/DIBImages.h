// The skinned picture components: the picture list, the skinned container (a window of its
// own) and the image (drawn on its parent's face).
#pragma once

#include <vector>

#include "Bitmap.h"
#include "Component.h"

namespace tk {

class TDIBImageList : public TComponent {
 public:
  static const char* KindName() { return "TDIBImageList"; }
  explicit TDIBImageList(TForm* owner) : TComponent(owner) {}

  int Count() const { return static_cast<int>(pictures_.size()); }
  // Null for an index out of range.
  const TDIBPicture* Picture(int index) const;
  void Add(TDIBPicture picture) { pictures_.push_back(std::move(picture)); }

 private:
  std::vector<TDIBPicture> pictures_;
};

enum class TTileMethod { tmCenter };

class TDIBImageContainer : public TWinControl {
 public:
  static const char* KindName() { return "TDIBImageContainer"; }
  TDIBImageContainer(TForm* owner, TWinControl* parent);

  TDIBImageList* ImageList() const { return images_; }
  void SetImageList(TDIBImageList* images);
  // -1: no picture. An index that the list does not hold draws nothing either.
  int IndexImage() const { return index_; }
  void SetIndexImage(int index);
  TTileMethod TileMethod() const { return tile_; }
  void SetTileMethod(TTileMethod tile) { tile_ = tile; }

  void Paint(TCanvas& canvas) override;

 private:
  TDIBImageList* images_ = nullptr;
  int index_ = -1;
  TTileMethod tile_ = TTileMethod::tmCenter;
};

class TDIBImage : public TControl {
 public:
  static const char* KindName() { return "TDIBImage"; }
  TDIBImage(TForm* owner, TWinControl* parent) : TControl(owner, parent) {}

  TDIBImageList* ImageList() const { return images_; }
  void SetImageList(TDIBImageList* images);
  int IndexMain() const { return index_; }
  void SetIndexMain(int index);

  void Paint(TCanvas& canvas) override;

 private:
  TDIBImageList* images_ = nullptr;
  int index_ = -1;
};

}  // namespace tk
