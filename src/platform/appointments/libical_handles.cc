/*
 * Rule times become libical time records and back, and one component's text becomes an owned
 * component; each function here calls libical, so LoadLibical must have succeeded first.
 */
#include "platform/appointments/libical_handles.h"

#include <string>

namespace wendalore {

icaltimetype IcalTime(const RuleTime& r) {
  icaltimetype t = icaltime_null_time();
  t.year = r.year;
  t.month = r.month;
  t.day = r.day;
  t.hour = r.hour;
  t.minute = r.minute;
  t.second = r.second;
  t.is_date = r.isDate ? 1 : 0;
  if (r.isUtc) t.zone = icaltimezone_get_utc_timezone();
  return t;
}

RuleTime RuleTimeOf(const icaltimetype& t) {
  return RuleTime{t.year,   t.month,  t.day,          t.hour,
                  t.minute, t.second, t.is_date != 0, icaltime_is_utc(t) != 0};
}

ComponentPtr ParseComponent(std::string_view text) {
  const std::string copy(text);
  ComponentPtr component(icalparser_parse_string(copy.c_str()));
  // libical's error number outlives the call, so a failed parse would otherwise show in a later
  // check.
  icalerror_clear_errno();
  return component;
}

}  // namespace wendalore
