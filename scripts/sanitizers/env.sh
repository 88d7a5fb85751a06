# Sourced before running the tests or the program of a build configured with
# -DTALLYBOOK_SANITIZE=address,undefined: the first finding ends the process
# with its stack, and leaks are looked for when a process ends. Only leaks the
# program cannot free, inside system libraries, are suppressed (lsan.supp).
san_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$san_dir/lsan.supp:print_suppressions=0"
unset san_dir
