// The search an `Icon` rule asks of the appointment store. The rule's category reaches the
// store through the clause the calendar's restriction text holds, 63 characters at most,
// `AND [Categories] = "C" ` (ending in a space) with every '"' in C doubled. A category too long
// for it (more than 41 characters without quotes) leaves a clause cut short, which the store cannot
// read: such a rule cannot search.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "layout/element.h"
#include "platform/appointments/appointments.h"

namespace wendalore {

constexpr std::size_t kCategoryClauseCapacity = 64;  // with the terminator

// Empty for no category or "all" (compared exactly); else the clause, cut like a bounded
// printf within kCategoryClauseCapacity, never inside a surrogate pair.
std::u16string CategoryClause(const OwnedString& category);

// Reads a clause back: true with *category unset for the empty clause, true with the category
// (quotes undoubled) for a whole clause, false for anything else, a cut clause included.
bool ReadCategoryClause(std::u16string_view clause, std::optional<std::u16string>* category);

// `window` narrowed to the rule's category and subject; false when the category does not fit
// the clause.
bool RuleQuery(const AppointmentQuery& window, const OwnedString& category,
               const OwnedString& subject, AppointmentQuery* query);

}  // namespace wendalore
