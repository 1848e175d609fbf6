// The picture-showing panel beneath every button: TGCustomBMPPanel paints its own picture, or a shared bitmap
// (sharedbitmaps.h) asked from ImageSource by ImageType and ImageIndex, placed by its alignments in the client
// rectangle. TGBMPPanel publishes it.
#pragma once

#include "components/basepanel.h"
#include "components/sharedbitmaps.h"

namespace components {

class TGCustomBMPPanel : public TBasePanel {
  ORB_CLASS(TGCustomBMPPanel, TBasePanel)

 public:
  explicit TGCustomBMPPanel(classes::TComponent* owner = nullptr);
  // Releases a shared current image.
  ~TGCustomBMPPanel() override;

  // The panel's own picture; null while an ImageIndex is set.
  ui::TBitmap* Picture() { return imageIndex_ != 0 ? nullptr : &picture_; }
  // Copies the picture (null empties it). A picture that is not empty is shown from now on: outside loading and
  // outside an ImageIndex assignment the index first goes back to 0, and the copied picture survives that step.
  void SetPicture(ui::TBitmap* picture);
  // What is painted: the own picture or a shared bitmap the panel holds a reference to; may be empty.
  ui::TBitmap* CurrentImage() const { return currentImage_; }
  // A shared bitmap gets a reference and becomes the current image; anything else (or null) is copied into the
  // own picture, which becomes it. A shared image shown before loses its reference.
  void SetImage(ui::TBitmap* image);

  TextHorAlign HorAlign() const { return horAlign_; }
  void SetHorAlign(TextHorAlign align);
  TextVerAlign VerAlign() const { return verAlign_; }
  void SetVerAlign(TextVerAlign align);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  int32_t ImageIndex() const { return imageIndex_; }
  // A new index asks ImageSource for (ImageType, index) and shows its answer.
  void SetImageIndex(int32_t index);
  uint8_t ImageType() const { return imageType_; }
  void SetImageType(uint8_t type) { imageType_ = type; }

  // The current image is there and not empty.
  bool HasImage() const { return currentImage_ && !currentImage_->Empty(); }

 protected:
  void PaintContent() override;

 private:
  void PictureChanged(classes::TObject* sender);
  void ReleaseShared();

  ui::TBitmap picture_;
  ui::TBitmap* currentImage_;
  TextHorAlign horAlign_ = thCenter;
  TextVerAlign verAlign_ = tvCenter;
  bool transparent_ = false;
  int32_t imageIndex_ = 0;
  uint8_t imageType_ = 0;
  bool settingImageIndex_ = false;
};

class TGBMPPanel : public TGCustomBMPPanel {
  ORB_CLASS(TGBMPPanel, TGCustomBMPPanel)

 public:
  explicit TGBMPPanel(classes::TComponent* owner = nullptr) : TGCustomBMPPanel(owner) {}
  static void Publish(classes::Publisher<TGBMPPanel>& p);
};

}  // namespace components
