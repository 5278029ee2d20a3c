# Shared by the results tests: a one-question test (intervals, level 0, coefficient 1) and the
# headless script of a pupil who takes it: the title, START, the announcement, one answer, and
# the final screen, where the script ends.
write_one_question_test() {
  {
    printf 'KVX\r\n'
    printf ' 7             1             1             1 \r\n'
    n=2
    while [ $n -le 9 ]; do
      printf ' 0             1             1             3 \r\n'
      n=$((n + 1))
    done
  } >"$1/ONE.MAS"
  printf 'wait 0.3\nclick 320 200\nwait 0.3\nclick 60 328\nwait 0.3\nclick 300 200\nwait 0.5\nclick 600 200\nwait 6\n' \
    >"$1/pupil.script"
}
