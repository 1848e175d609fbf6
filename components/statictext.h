// TGStaticText: lines of text, one below the other at a fixed line height, optionally wrapped to the control's
// width whenever they change, and once when the control has been read from a stream (which holds the lines before
// the WordWrap flag).
#pragma once

#include <memory>

#include "components/autoincstrings.h"
#include "components/panels.h"

namespace components {

class TGStaticText : public TGFontPanel {
  ORB_CLASS(TGStaticText, TGFontPanel)

 public:
  explicit TGStaticText(classes::TComponent* owner = nullptr);
  static void Publish(classes::Publisher<TGStaticText>& p);

  // The lines, owned. Every change wraps them (with WordWrap) and repaints.
  tAutoIncrementStringList* Lines() const { return lines_.get(); }
  // Copies the texts of the given list (null empties the lines).
  void SetLines(classes::TStringList* lines);
  int32_t LineHeight() const { return lineHeight_; }
  void SetLineHeight(int32_t height);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap) { wordWrap_ = wrap; }

  // Scales the bounds, then the line height by the vertical factor.
  void ScaleBounds(int32_t divY, int32_t mulY, int32_t divX, int32_t mulX) override;
  // With WordWrap, wraps the lines read (they came before the flag), then repaints.
  void Loaded() override;

 protected:
  void PaintContent() override;

 private:
  void LinesChanged(classes::TObject* sender);
  // Wraps the lines to the control's width in the font; the result replaces them without a change notice.
  void Wrap();

  std::unique_ptr<tAutoIncrementStringList> lines_;
  int32_t lineHeight_ = 20;
  bool wordWrap_ = false;
};

}  // namespace components
