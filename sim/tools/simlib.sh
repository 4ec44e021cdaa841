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
