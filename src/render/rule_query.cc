/*
 * Carries a rule's category to the appointment search by way of a bounded clause. RuleQuery copies
 * the window, formats the category as a clause and at once parses that clause back, so a category
 * that was cut is refused instead of searched for under a shortened name. The subject takes no
 * part in the clause.
 */
#include "render/rule_query.h"

#include "platform/text.h"

namespace wendalore {
namespace {

constexpr std::u16string_view kClauseStart = u"AND [Categories] = \"";
constexpr std::u16string_view kClauseEnd = u"\" ";

}  // namespace

std::u16string CategoryClause(const OwnedString& category) {
  if (!category || *category == u"all") return {};
  std::u16string text(kClauseStart);
  // A quote in the category is doubled, so that it cannot end the quoted text early.
  for (const char16_t c : *category) {
    text += c;
    if (c == u'"') text += c;
  }
  text += kClauseEnd;
  text.resize(Utf16CutPoint(text, kCategoryClauseCapacity - 1));
  return text;
}

bool ReadCategoryClause(std::u16string_view clause, std::optional<std::u16string>* category) {
  category->reset();
  if (clause.empty()) return true;
  if (clause.substr(0, kClauseStart.size()) != kClauseStart) return false;
  std::u16string text;
  for (std::size_t at = kClauseStart.size(); at < clause.size(); ++at) {
    if (clause[at] != u'"') {
      text += clause[at];
    } else if (at + 1 < clause.size() && clause[at + 1] == u'"') {
      text += u'"';
      ++at;
    } else {
      // With 42 plain characters the clause is 20 + 42 + 2 = 64 long and loses its last space, so
      // only a quote is left here and the read fails.
      if (clause.substr(at) != kClauseEnd) return false;
      *category = std::move(text);
      return true;
    }
  }
  return false;
}

bool RuleQuery(const AppointmentQuery& window, const OwnedString& category,
               const OwnedString& subject, AppointmentQuery* query) {
  *query = window;
  if (!ReadCategoryClause(CategoryClause(category), &query->category)) return false;
  query->subject = subject;
  return true;
}

}  // namespace wendalore
