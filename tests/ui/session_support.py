"""What the tests that drive the real program from outside share."""

import time

TITLE = "qd7 - Timer [2005-06-27a]"
SKIP = 77  # ctest: SKIP_RETURN_CODE


class Failure(Exception):
    pass


def wait_for(what, check, timeout=20.0, interval=0.1):
    end = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)
