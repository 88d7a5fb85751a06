# SANE's test backend as the only scanner, drawing its colour pattern; for
# the program tests that scan. Sourced after program_env.sh: the
# configuration lies below $run_root.
sane_dir=$run_root/sane
mkdir -p "$sane_dir"
echo test >"$sane_dir/dll.conf"
if [ -f /etc/sane.d/test.conf ]; then
  grep -v -E '^(test-picture|mode|number_of_devices) ' /etc/sane.d/test.conf >"$sane_dir/test.conf"
fi
printf 'number_of_devices 1\nmode Color\ntest-picture "Color pattern"\n' >>"$sane_dir/test.conf"
export SANE_CONFIG_DIR=$sane_dir
