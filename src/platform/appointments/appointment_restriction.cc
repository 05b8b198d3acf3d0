/*
 * Matches a restriction text from left to right and turns its two minutes into a half-open window
 * of local seconds. One cursor over the text is shared by the matching methods, which move it past
 * what they accept; the parser chains them with ||, so the first mismatch ends the parse. The
 * caller's struct is written only after the whole text has matched.
 */
#include "platform/appointments/appointment_restriction.h"

#include "platform/locale.h"

namespace wendalore {
namespace {

class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  // A failed match leaves the position where it was, so another literal can be tried at the same
  // place. The position never passes the end of the text, which substr needs in order not to
  // throw.
  bool Literal(std::u16string_view literal) {
    if (text_.substr(pos_, literal.size()) != literal) return false;
    pos_ += literal.size();
    return true;
  }

  // Exactly `digits` decimal digits.
  bool Fixed(int digits, int* value) {
    int v = 0;
    for (int i = 0; i < digits; ++i) {
      if (pos_ >= text_.size() || text_[pos_] < u'0' || text_[pos_] > u'9') return false;
      v = v * 10 + (text_[pos_++] - u'0');
    }
    *value = v;
    return true;
  }

  // minDigits to maxDigits digits with no leading zero unless the number is one digit long.
  bool Plain(int minDigits, int maxDigits, int* value) {
    std::size_t start = pos_;
    int v = 0;
    while (pos_ < text_.size() && pos_ - start < static_cast<std::size_t>(maxDigits) &&
           text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      v = v * 10 + (text_[pos_++] - u'0');
    }
    const std::size_t count = pos_ - start;
    if (count < static_cast<std::size_t>(minDigits)) return false;
    // A digit left over means the number is longer than maxDigits, so an hour of "123" fails here.
    if (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') return false;
    // For an hour (1 to 2 digits) "0" passes and "07" fails. For a year (4 to 5 digits) "0999"
    // passes here and is left to the range check, while "09999" fails.
    if (count > 1 && text_[start] == u'0' && static_cast<int>(count) > minDigits) return false;
    *value = v;
    return true;
  }

  // "yyyy/MM/dd H:mm" as the locale forms write it.
  bool DateTime(LocalKey* key) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    if (!Plain(4, 5, &year) || !Literal(u"/") || !Fixed(2, &month) || !Literal(u"/") ||
        !Fixed(2, &day) || !Literal(u" ") || !Plain(1, 2, &hour) || !Literal(u":") ||
        !Fixed(2, &minute)) {
      return false;
    }
    // The month is tested before DaysInMonthOfYear is called, so that function gets only months
    // from 1 to 12.
    if (year < kLocaleFirstYear || year > kLocaleLastYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonthOfYear(year, month) || hour > 23 || minute > 59) {
      return false;
    }
    *key = MakeLocalKey(year, month, day, hour, minute, 0);
    return true;
  }

  // A quoted text with '"' doubled inside.
  bool Quoted(std::u16string* out) {
    if (!Literal(u"\"")) return false;
    out->clear();
    while (pos_ < text_.size()) {
      const char16_t c = text_[pos_++];
      // The text a""b" yields a"b: a quote followed by another is content, a quote followed by
      // anything else closes.
      if (c != u'"') {
        out->push_back(c);
      } else if (pos_ < text_.size() && text_[pos_] == u'"') {
        out->push_back(u'"');
        ++pos_;
      } else {
        return true;
      }
    }
    return false;
  }

  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool ParseAppointmentRestriction(std::u16string_view text, AppointmentRestriction* out) {
  Reader r(text);
  LocalKey from = 0;
  LocalKey upper = 0;
  AppointmentRestriction result;
  result.covering = r.Literal(u"[End] >= \"");
  if ((!result.covering && !r.Literal(u"[Start] >= \"")) || !r.DateTime(&from) ||
      !r.Literal(u"\" AND [Start] <= \"") || !r.DateTime(&upper) || !r.Literal(u"\" ")) {
    return false;
  }
  result.from = from;
  // The upper bound's minute belongs to the window, so 9:30 gives 9:31:00 as the first second
  // outside.
  result.until = upper + 60;
  if (!r.AtEnd()) {
    if (!r.Literal(u"AND [Categories] = ") || !r.Quoted(&result.category) || !r.Literal(u" ") ||
        !r.AtEnd()) {
      return false;
    }
    result.hasCategory = true;
  }
  *out = std::move(result);
  return true;
}

}  // namespace wendalore
