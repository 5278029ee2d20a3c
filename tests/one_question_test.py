"""A teacher's test of one intervals question, and a pupil's headless script that takes it to
its final screen and quits: what the results tests run the real program on."""
import os


def write_one_question_test(directory):
    with open(os.path.join(directory, "ONE.MAS"), "wb") as f:
        f.write(b"KVX\r\n")
        f.write(b" 7             1             1             1 \r\n")
        for _ in range(8):
            f.write(b" 0             1             1             3 \r\n")
    # The title, START, the announcement, one answer, the final screen's QUIT.
    with open(os.path.join(directory, "pupil.script"), "w") as f:
        f.write("wait 0.3\nclick 320 200\nwait 0.3\nclick 60 328\nwait 0.3\nclick 300 200\nwait 0.5\n"
                "click 600 200\nwait 6\nclick 50 330\nwait 1\n")
