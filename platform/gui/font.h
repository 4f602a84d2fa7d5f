#pragma once
// Font: a text font that views and text views take. A default Font is the application font.
#include <QFont>
#include <cstdint>

namespace platform::gui {

struct font_height {
  float ascent = 0, descent = 0, leading = 0;
};

// Family-and-style codes (family << 16 | style) that SetFamilyAndStyle understands.
inline constexpr uint32_t kBoldFamilyAndStyle = 0x00040000;   // bold application font
inline constexpr uint32_t kFixedFamilyAndStyle = 0x00000001;  // the fixed-width font

class Font {
 public:
  Font();  // the application font
  explicit Font(QFont font) : font_(std::move(font)) {}

  // 0x00040000: a bold variant of the application font; 1: the system's fixed-width font.
  // Both keep the current size. Other codes leave the font unchanged.
  void SetFamilyAndStyle(uint32_t code);
  void SetSize(float points);
  float Size() const;
  void GetHeight(font_height* height) const;
  // ascent + descent + leading
  float Height() const;

  const QFont& ToQFont() const { return font_; }
  bool operator==(const Font& other) const { return font_ == other.font_; }

 private:
  QFont font_;
};

}  // namespace platform::gui
