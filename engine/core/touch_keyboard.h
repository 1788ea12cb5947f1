#pragma once
#include <memory>
#include <string>

namespace cf {

// The platform's on-screen keyboard. Headless and desktop builds have none
// unless a test or the web shell provides one through SetProvider, for the
// current world.
class TouchScreenKeyboard {
 public:
  enum class Status { Visible, Done, Canceled, LostFocus };
  enum class Type {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress
  };

  struct Options {
    std::string text;
    Type type = Type::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
    int characterLimit = 0;
  };

  // Opens a keyboard, or returns nullptr when the platform has none.
  static std::shared_ptr<TouchScreenKeyboard> Open(const Options& options);
  using Provider = std::shared_ptr<TouchScreenKeyboard> (*)(const Options&);
  static void SetProvider(Provider p);

  bool active() const { return status_ == Status::Visible; }
  Status status() const { return status_; }
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  // Called by the platform (or a test) when the player finishes.
  void Finish(Status s) { status_ = s; }

 private:
  Status status_ = Status::Visible;
  std::string text_;
};

}  // namespace cf
