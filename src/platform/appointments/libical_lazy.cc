// libical and ICU's zone calls, loaded when a run first reads a calendar file. Each function the
// store calls is defined here under its own name and passes the call to the loaded library, so
// that the store's code reads as if it were linked; the compiler holds each definition to the
// library's own declaration.
#include <libical/ical.h>
#include <unicode/ucal.h>
#include <unicode/uenum.h>
#include <unicode/uversion.h>

#include "platform/appointments/libical_library.h"
#include "platform/shared_library.h"

// Each entry holds a result type, a function name, its parameter list and the argument list that
// passes those parameters on. The parentheses keep the commas of a list inside one macro argument;
// a function without parameters has (void) and (). The list is expanded for the table's fields,
// for binding them and for the forwarding definitions, so these cannot drift apart. The
// icaltime_is_utc entry, for example, ends as int icaltime_is_utc(const struct icaltimetype t) {
// return wendalore::Libical().calls.icaltime_is_utc(t); }.
#define WENDALORE_LIBICAL_CALLS(X)                                                                 \
  X(char*, icalcomponent_as_ical_string, (icalcomponent * component), (component))                 \
  X(void, icalcomponent_free, (icalcomponent * component), (component))                            \
  X(icalproperty*, icalcomponent_get_first_property,                                               \
    (icalcomponent * component, icalproperty_kind kind), (component, kind))                        \
  X(icalproperty*, icalcomponent_get_next_property,                                                \
    (icalcomponent * component, icalproperty_kind kind), (component, kind))                        \
  X(const char*, icalcomponent_get_location, (icalcomponent * component), (component))             \
  X(enum icalproperty_status, icalcomponent_get_status, (icalcomponent * component), (component))  \
  X(const char*, icalcomponent_get_summary, (icalcomponent * component), (component))              \
  X(icalcomponent_kind, icalcomponent_isa, (const icalcomponent* component), (component))          \
  X(int, icaldurationtype_is_bad_duration, (struct icaldurationtype d), (d))                       \
  X(void, icalerror_clear_errno, (void), ())                                                       \
  X(void, icalerror_set_errors_are_fatal, (int fatal), (fatal))                                    \
  X(icalparameter_range, icalparameter_get_range, (const icalparameter* value), (value))           \
  X(const char*, icalparameter_get_tzid, (const icalparameter* value), (value))                    \
  X(icalcomponent*, icalparser_parse_string, (const char* str), (str))                             \
  X(struct icaltimetype, icalproperty_get_dtend, (const icalproperty* prop), (prop))               \
  X(struct icaltimetype, icalproperty_get_dtstart, (const icalproperty* prop), (prop))             \
  X(struct icaldurationtype, icalproperty_get_duration, (const icalproperty* prop), (prop))        \
  X(struct icaltimetype, icalproperty_get_exdate, (const icalproperty* prop), (prop))              \
  X(icalparameter*, icalproperty_get_first_parameter,                                              \
    (icalproperty * prop, icalparameter_kind kind), (prop, kind))                                  \
  X(struct icaldatetimeperiodtype, icalproperty_get_rdate, (const icalproperty* prop), (prop))     \
  X(struct icaltimetype, icalproperty_get_recurrenceid, (const icalproperty* prop), (prop))        \
  X(void, icalrecur_iterator_free, (icalrecur_iterator * iterator), (iterator))                    \
  X(icalrecur_iterator*, icalrecur_iterator_new,                                                   \
    (struct icalrecurrencetype rule, struct icaltimetype dtstart), (rule, dtstart))                \
  X(struct icaltimetype, icalrecur_iterator_next, (icalrecur_iterator * iterator), (iterator))     \
  X(int, icalrecur_iterator_set_start, (icalrecur_iterator * iterator, struct icaltimetype start), \
    (iterator, start))                                                                             \
  X(void, icalrecurrencetype_clear, (struct icalrecurrencetype * rule), (rule))                    \
  X(int, icalrecurrencetype_rscale_is_supported, (void), ())                                       \
  X(struct icaltimetype, icaltime_from_string, (const char* str), (str))                           \
  X(int, icaltime_is_null_time, (const struct icaltimetype t), (t))                                \
  X(int, icaltime_is_utc, (const struct icaltimetype t), (t))                                      \
  X(struct icaltimetype, icaltime_null_time, (void), ())                                           \
  X(void, icaltimezone_free, (icaltimezone * zone, int free_struct), (zone, free_struct))          \
  X(icaltimezone*, icaltimezone_get_builtin_timezone, (const char* location), (location))          \
  X(icalcomponent*, icaltimezone_get_component, (icaltimezone * zone), (zone))                     \
  X(int, icaltimezone_get_utc_offset,                                                              \
    (icaltimezone * zone, struct icaltimetype * time, int* is_daylight),                           \
    (zone, time, is_daylight))                                                                     \
  X(int, icaltimezone_get_utc_offset_of_utc_time,                                                  \
    (icaltimezone * zone, struct icaltimetype * time, int* is_daylight),                           \
    (zone, time, is_daylight))                                                                     \
  X(icaltimezone*, icaltimezone_get_utc_timezone, (void), ())                                      \
  X(icaltimezone*, icaltimezone_new, (void), ())                                                   \
  X(int, icaltimezone_set_component, (icaltimezone * zone, icalcomponent * component),             \
    (zone, component))

// Windows zone names, and the other names of a zone (ICU's uenum calls come with its i18n
// library's own dependencies).
#define WENDALORE_ICU_ZONE_CALLS(X)                                                            \
  X(int32_t, ucal_getTimeZoneIDForWindowsID,                                                   \
    (const UChar* winid, int32_t len, const char* region, UChar* id, int32_t idCapacity,       \
     UErrorCode* status),                                                                      \
    (winid, len, region, id, idCapacity, status))                                              \
  X(int32_t, ucal_getCanonicalTimeZoneID,                                                      \
    (const UChar* id, int32_t len, UChar* result, int32_t resultCapacity, UBool* isSystemID,   \
     UErrorCode* status),                                                                      \
    (id, len, result, resultCapacity, isSystemID, status))                                     \
  X(UEnumeration*, ucal_openTimeZones, (UErrorCode * status), (status))                        \
  X(const char*, uenum_next, (UEnumeration * en, int32_t * resultLength, UErrorCode * status), \
    (en, resultLength, status))                                                                \
  X(void, uenum_close, (UEnumeration * en), (en))

namespace wendalore {
namespace {

// One field for each entry of the list, under the function's own name, which is how a forwarder
// finds it as calls.name.
struct LibicalCalls {
  WENDALORE_LIBICAL_CALLS(WENDALORE_CALL_FIELD)
};
// Separate from LibicalCalls because these functions come from another library, whose load has its
// own status.
struct IcuZoneCalls {
  WENDALORE_ICU_ZONE_CALLS(WENDALORE_CALL_FIELD)
};

// The first call initializes the static, and C++ makes threads that arrive meanwhile wait for it.
// The outcome is kept, a failure included, so a failed load is not tried again in the same run.
// Forwarded calls come through here too, so nothing that runs during the load may call a listed
// function: it would re-enter the initialization.
const LoadedLibrary<LibicalCalls>& Libical() {
  // The library opened here must match the headers compiled against. Records such as icaltimetype
  // and icalrecurrencetype are passed by value, so a different layout would garble arguments
  // although every name was found.
  static const LoadedLibrary<LibicalCalls> loaded = LoadLibrary<LibicalCalls>(
      WENDALORE_LIBICAL_SONAME,
      [](const SharedLibrary& library, LibicalCalls& calls) -> const char* {
        // The entries name neither the library nor the table, so the expansion depends on this
        // lambda's parameter names. Each address has to come from the library itself: this program
        // defines functions of the same names, and a field pointing at one of those would make the
        // forwarder call itself without end.
        WENDALORE_LIBICAL_CALLS(WENDALORE_BIND_CALL)
        return nullptr;
      });
  return loaded;
}

// Loads once and keeps its outcome as Libical() does, but in a static of its own, so neither load
// triggers the other.
const LoadedLibrary<IcuZoneCalls>& IcuZones() {
  static const LoadedLibrary<IcuZoneCalls> loaded = LoadLibrary<IcuZoneCalls>(
      WENDALORE_ICUI18N_SONAME,
      [](const SharedLibrary& library, IcuZoneCalls& calls) -> const char* {
        WENDALORE_ICU_ZONE_CALLS(WENDALORE_BIND_CALL)
        return nullptr;
      });
  return loaded;
}

}  // namespace

// Succeeds only when both libraries are loaded. A libical failure is returned before ICU is tried;
// with libical loaded, the answer is ICU's status. Later calls read the two kept outcomes, so
// calling this before each use costs little and gives the same answer.
Status LoadLibical() {
  if (const Status& libical = Libical().status; !libical.ok()) return libical;
  return IcuZones().status;
}

}  // namespace wendalore

// Called only after LoadLibical succeeded.
#define WENDALORE_FORWARD_LIBICAL(result, name, parameters, arguments) \
  result name parameters { return wendalore::Libical().calls.name arguments; }
// ICU's headers usually add a version suffix to function names by macro. The name is a plain macro
// argument here, so it is expanded alike in the definition and in the field access, and the symbol
// defined is the one that callers compiled with those headers ask for.
#define WENDALORE_FORWARD_ICU(result, name, parameters, arguments) \
  result name parameters { return wendalore::IcuZones().calls.name arguments; }

extern "C" {
// These stand outside the namespace and with C linkage, as the library headers declare them, so
// that calls from other files link to them. They must stay in this file, since Libical() and
// IcuZones() are in its unnamed namespace. Functions such as icalcomponent_free need no form of
// their own, because C++ lets a void function return a void call.
WENDALORE_LIBICAL_CALLS(WENDALORE_FORWARD_LIBICAL)
WENDALORE_ICU_ZONE_CALLS(WENDALORE_FORWARD_ICU)
}
