/*
 * Draws pictures chosen by index from a list that the controls point to but do not own, so the
 * list must outlive their painting. The lookup happens at each paint, and an index without a
 * picture draws nothing.
 */
#include "DIBImages.h"

namespace tk {

const TDIBPicture* TDIBImageList::Picture(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // Points into the vector: a later Add may move the pictures, so the pointer should not be kept.
  return &pictures_[static_cast<std::size_t>(index)];
}

TDIBImageContainer::TDIBImageContainer(TForm* owner, TWinControl* parent) : TWinControl(owner, parent) {}

void TDIBImageContainer::SetImageList(TDIBImageList* images) {
  ChangeSetting(images_, images);
}

void TDIBImageContainer::SetIndexImage(int index) {
  ChangeSetting(index_, index);
}

void TDIBImageContainer::Paint(TCanvas& canvas) {
  TWinControl::Paint(canvas);
  const TDIBPicture* picture = images_ ? images_->Picture(index_) : nullptr;
  if (!picture) return;
  // A larger picture gets a negative offset: width 100 and picture 140 start at -20, losing 20 on
  // each side.
  canvas.Draw((Width() - picture->Width()) / 2, (Height() - picture->Height()) / 2, *picture);
}

void TDIBImage::SetImageList(TDIBImageList* images) {
  ChangeSetting(images_, images);
}

void TDIBImage::SetIndexMain(int index) {
  ChangeSetting(index_, index);
}

void TDIBImage::Paint(TCanvas& canvas) {
  if (const TDIBPicture* picture = images_ ? images_->Picture(index_) : nullptr) canvas.Draw(0, 0, *picture);
}

}  // namespace tk
