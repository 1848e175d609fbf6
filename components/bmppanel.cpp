/*
 * Shows one bitmap, either the panel's own or a shared one, through currentImage_, which points
 * into the panel itself when no shared bitmap is held. References are kept in pairs: SetImage
 * takes one, and ReleaseShared gives it back before pointing to the own picture again.
 * SetImageIndex feeds SetImage from ImageSource, and PaintContent draws what results.
 */
#include "components/bmppanel.h"

namespace components {

TGCustomBMPPanel::TGCustomBMPPanel(classes::TComponent* owner) : TBasePanel(owner), currentImage_(&picture_) {
  // A picture read from a stream (or drawn on) shows at once.
  picture_.OnChange = classes::TNotifyEvent::Bind<&TGCustomBMPPanel::PictureChanged>(this);
}

TGCustomBMPPanel::~TGCustomBMPPanel() { ReleaseShared(); }

void TGCustomBMPPanel::PictureChanged(classes::TObject*) {
  if (currentImage_ == &picture_) Repaint();
}

void TGCustomBMPPanel::ReleaseShared() {
  if (auto* shared = classes::As<tReusableBitmap>(currentImage_)) Release(shared);
  currentImage_ = &picture_;
}

void TGCustomBMPPanel::SetImage(ui::TBitmap* image) {
  if (auto* shared = classes::As<tReusableBitmap>(image)) {
    AddRef(shared);  // before the old one goes, which may be the same bitmap
    ReleaseShared();
    currentImage_ = shared;
    return;
  }
  if (image || !picture_.Empty()) picture_.Assign(image);
  ReleaseShared();
}

void TGCustomBMPPanel::SetPicture(ui::TBitmap* picture) {
  // The index goes back before the copy: the answer for index 0 may itself be copied into
  // picture_, or empty it, and would otherwise replace the new picture.
  if (picture && !picture->Empty() && !HasState(classes::csLoading) && !settingImageIndex_) SetImageIndex(0);
  picture_.Assign(picture);
  if (!picture_.Empty()) {
    picture_.SetTransparent(transparent_);
    ReleaseShared();
  }
  Repaint();
}

void TGCustomBMPPanel::SetHorAlign(TextHorAlign align) {
  horAlign_ = align;
  Repaint();
}

void TGCustomBMPPanel::SetVerAlign(TextVerAlign align) {
  verAlign_ = align;
  Repaint();
}

void TGCustomBMPPanel::SetTransparent(bool transparent) {
  picture_.SetTransparent(transparent);
  transparent_ = transparent;
  Repaint();
}

void TGCustomBMPPanel::SetImageIndex(int32_t index) {
  // Set for the whole call, and cleared on an exception too, so that a SetPicture made from within
  // ImageSource does not reset the index being set.
  struct Setting {
    bool& flag;
    explicit Setting(bool& f) : flag(f) { flag = true; }
    ~Setting() { flag = false; }
  } setting(settingImageIndex_);
  if (index == imageIndex_) return;
  imageIndex_ = index;
  if (ImageSource) {
    ui::TBitmap* image = ImageSource(imageType_, index);
    SetImage(image);
    // SetImage took a reference for the panel, so a bitmap that came with a count of 1 stands at 2
    // here and goes back to 1.
    if (auto* shared = classes::As<tReusableBitmap>(image)) Release(shared);  // the source's reference
  }
  Repaint();
}

void TGCustomBMPPanel::PaintContent() {
  if (!HasImage()) return;
  ui::TBitmap& image = *currentImage_;
  // A shared bitmap may be on show in other panels with another setting, so its flag is changed
  // for this one drawing and put back even when the drawing throws.
  const bool kept = image.Transparent();
  image.Image().SetTransparent(transparent_);
  TRect r = ClientRect();
  int32_t x = r.left, y = r.top;
  // A 40 wide image in a 100 wide rectangle starts 30 in; in a 20 wide one it starts at -10 and
  // overhangs both sides.
  if (horAlign_ == thCenter) x = r.left + (r.Width() - image.Width()) / 2;
  else if (horAlign_ == thRight) x = r.right - image.Width();
  if (verAlign_ == tvCenter) y = r.top + (r.Height() - image.Height()) / 2;
  else if (verAlign_ == tvBottom) y = r.bottom - image.Height();
  try {
    DrawGraphic(x, y, &image);
  } catch (...) {
    image.Image().SetTransparent(kept);
    throw;
  }
  image.Image().SetTransparent(kept);
}

void TGBMPPanel::Publish(classes::Publisher<TGBMPPanel>& p) {
  p.Property("Picture", &TGBMPPanel::Picture, &TGBMPPanel::SetPicture);
  p.Property("Transparent", &TGBMPPanel::Transparent, &TGBMPPanel::SetTransparent);
  p.Property("HorAlign", &TGBMPPanel::HorAlign, &TGBMPPanel::SetHorAlign);
  p.Property("VerAlign", &TGBMPPanel::VerAlign, &TGBMPPanel::SetVerAlign);
  p.Property("PanelStyle", &TGBMPPanel::PanelStyle, &TGBMPPanel::SetPanelStyle);
  p.Property("ImageType", &TGBMPPanel::ImageType, &TGBMPPanel::SetImageType);
  p.Property("ImageIndex", &TGBMPPanel::ImageIndex, &TGBMPPanel::SetImageIndex);
  p.Property("OnTradeObject", &TGBMPPanel::OnTradeObject);
}

}  // namespace components
