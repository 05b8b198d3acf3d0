// Owners of libical's handles, parsing one component's text with libical, and rule times as
// libical's time records.
#pragma once

#include <libical/ical.h>

#include <memory>
#include <string_view>

#include "platform/appointments/recurrence_rule.h"

namespace wendalore {

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct ZoneDeleter {
  void operator()(icaltimezone* z) const { icaltimezone_free(z, 1); }
};
using ZonePtr = std::unique_ptr<icaltimezone, ZoneDeleter>;

struct IteratorDeleter {
  void operator()(icalrecur_iterator* it) const { icalrecur_iterator_free(it); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

icaltimetype IcalTime(const RuleTime& time);
RuleTime RuleTimeOf(const icaltimetype& time);

// Parses one component's text with libical; the text need not end in a terminator. libical
// warns on stderr about damaged text (an END without its BEGIN): it is given only text the
// store rebuilt line by line, with every component it opens closed.
ComponentPtr ParseComponent(std::string_view text);

}  // namespace wendalore
