// Explanations of a run's decisions, for the user who asks why a picture is missing or looks
// wrong. A run says nothing unless the user asks; every layer is handed the sink it writes to.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wendalore {

class Explain {
 public:
  Explain() = default;
  Explain(const Explain&) = delete;
  Explain& operator=(const Explain&) = delete;
  virtual ~Explain() = default;

  // False when nobody listens: a caller may skip work that only an explanation needs.
  virtual bool Listening() const = 0;
  // True when the user asked for a whole check of the layout (WENDALORE_LOG=check): worth
  // explanations that take more work, such as trying every day of the year.
  virtual bool Thorough() const { return false; }
  // One line about one decision, in the user's terms (the paths and values the layout and the
  // settings hold), without a line end.
  virtual void Say(std::string_view line) = 0;
};

// Says nothing.
class SilentExplain final : public Explain {
 public:
  bool Listening() const override { return false; }
  void Say(std::string_view) override {}
};

// Puts `prefix` before every line and hands it on.
class PrefixedExplain final : public Explain {
 public:
  PrefixedExplain(Explain& target, std::string prefix)
      : target_(target), prefix_(std::move(prefix)) {}
  bool Listening() const override { return target_.Listening(); }
  bool Thorough() const override { return target_.Thorough(); }
  void Say(std::string_view line) override {
    if (!target_.Listening()) return;
    std::string text = prefix_;
    text.append(line);
    target_.Say(text);
  }

 private:
  Explain& target_;
  std::string prefix_;
};

// A text as a line shows it: in double quotes, at most 80 characters (then cut, with "..."),
// lone surrogates replaced.
std::string Quoted(std::u16string_view text);
std::string Quoted(std::string_view utf8);

// The name of `known` nearest to `name`, compared without regard to case, when it is near enough
// to be a slip of the keyboard (a letter or two wrong, missing, extra or swapped); empty when
// none is.
std::u16string_view NearestName(std::u16string_view name,
                                std::span<const std::u16string_view> known);

// " (did you mean X?)" for the name of `known` nearest to `name`, with a note when the two
// differ only in case; empty when none is near. `open` and `close` go around the name shown.
std::string DidYouMean(std::u16string_view name, std::span<const std::u16string_view> known,
                       std::string_view open, std::string_view close);

// `line` as it goes out: "wendalore: ", the line, and a line end. So that one decision stays one
// line and nothing in it can steer the terminal or hide what it says, every character that is
// not plainly shown is written visibly and unambiguously: a line end and a tab as \n and \t,
// another control below U+0080 as \xHH, a byte that is no UTF-8 as \xHH (80 to ff), a C1
// control, format character (such as the bidirectional override U+202E), line or paragraph
// separator or noncharacter as \uHHHH or \UHHHHHHHH, and a backslash as \\.
std::string ExplainLine(std::string_view line);

// `text` with those characters escaped as ExplainLine does, for other text meant for a terminal.
std::string Escaped(std::string_view text);

}  // namespace wendalore
