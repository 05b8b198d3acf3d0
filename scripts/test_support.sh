# Shared by the shell tests: count failures and go on, so that one run reports every fault.
failures=0
fail() { echo "  FAILED: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" || fail "$what"
}
