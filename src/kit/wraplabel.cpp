// The label that remembers its height for a width.
#include "kit/wraplabel.h"

namespace kit {

wrapLabel::state wrapLabel::now() const {
  return {text(),   font(),   contentsMargins(), int(wordWrap()) | int(textFormat()) << 1 | int(alignment()) << 4,
          indent(), margin(), logicalDpiY()};
}

int wrapLabel::heightForWidth(int w) const {
  state s = now();
  if (!known_ || !(s == at_)) {
    at_ = std::move(s);
    heights_.fill({-1, 0});
    known_ = true;
  } else {
    for (const auto& [width, height] : heights_)
      if (width == w) return height;
  }
  const int h = QLabel::heightForWidth(w);
  heights_[size_t(next_)] = {w, h};
  next_ = (next_ + 1) % int(heights_.size());
  return h;
}

} // namespace kit
