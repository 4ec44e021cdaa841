# Shared by the simulated tools: the action log and the control files.
# Sourced, not run: ". /sim/bin/simlib.sh".
SIM=${NEX_SIM:-/sim}
CTL=$SIM/ctl

# record WORDS...: one line in the action log.
record() { printf '%s\n' "$*" >>"$SIM/actions.log"; }

# ctl NAME [DEFAULT]: the control file's content, or DEFAULT (a line) when the
# file does not exist.
ctl() {
    if [ -f "$CTL/$1" ]; then cat "$CTL/$1"
    elif [ -n "$2" ]; then printf '%s\n' "$2"
    fi
}

# request_reboot: init kills every board process, empties /tmp and /var, boots again.
request_reboot() { kill -USR1 1; }

# kv NAME KEY DEFAULT: the value of "KEY=value" in control file NAME, else DEFAULT.
kv() {
    if [ -f "$CTL/$1" ] && grep -q "^$2=" "$CTL/$1"; then
        sed -n "s/^$2=//p" "$CTL/$1" | head -n 1
    else
        printf '%s\n' "$3"
    fi
}

# emit CMD [ARG...]: runs CMD and writes its output in one piece, with CMD's
# status. A reader that stops early (the platform library closes the pipe once
# it has its line) is no error: the daemons ignore SIGPIPE, which their
# children inherit, so a write to the closed pipe fails and would be reported.
emit() {
    _out=$( ("$@"); _rc=$?; printf .; exit $_rc)
    _rc=$?
    printf '%s' "${_out%.}" 2>/dev/null
    return $_rc
}
