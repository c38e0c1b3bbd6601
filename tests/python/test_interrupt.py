"""Long runs: Ctrl-C stops them, the progress callback sees them, other Python threads
run beside them. Each grid here would take hours; a watchdog ends the process if a stop
does not come."""

import faulthandler
import os
import signal
import threading

import pytest

import quadint
from conftest import SQUARE

HOURS = (1_000_000, 1_000_000)  # 10^12 nodes


@pytest.fixture
def watchdog():
    faulthandler.dump_traceback_later(120, exit=True)
    yield
    faulthandler.cancel_dump_traceback_later()


def interrupt_soon(seconds=0.3):
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


RUNS = [
    ("fixed grid, every core", lambda: quadint.integrate("sin(x)*cos(y)", SQUARE, HOURS)),
    ("fixed grid, one thread", lambda: quadint.integrate("x*y", SQUARE, HOURS, threads=1)),
    ("non-convex B", lambda: quadint.integrate("x*y", [(0, 0), (2, 1), (0, 2), (0.5, 1)], HOURS)),
    ("tolerance, trapezoid", lambda: quadint.integrate(
        "sqrt(abs(x-0.3))*cos(y)", SQUARE, tol=1e-16, rule="trapezoid", max_nodes=10 ** 15)),
    ("tolerance, Clenshaw-Curtis", lambda: quadint.integrate(
        "sqrt(abs(x-0.3))*cos(y)", SQUARE, tol=1e-16, rule="cc", max_nodes=10 ** 15)),
    # The adaptive rule's gauge stands still against a budget this large: it is called
    # again at the same position, so that the stop still comes.
    ("tolerance, adaptive", lambda: quadint.integrate(
        "sin(1/(x*x+y*y+0.000000000001))", SQUARE, tol=1e-16, rule="adaptive",
        max_nodes=10 ** 15)),
    ("tolerance, rule chosen", lambda: quadint.integrate(
        "sqrt(abs(x+y-0.3))*cos(y)", SQUARE, tol=1e-16, max_nodes=10 ** 15)),
    # 40 million values broadcast from 8,000 and 5,000: 320 MB out, nothing copied in.
    ("array evaluation", lambda: quadint.compile("sin(x)*cos(y)+exp(x)")(
        __import__("numpy").zeros((8000, 1)), __import__("numpy").zeros(5000))),
]


@pytest.mark.parametrize("run", [r[1] for r in RUNS], ids=[r[0] for r in RUNS])
def test_ctrl_c_stops_a_long_run(run, watchdog):
    if "numpy" in run.__code__.co_names or "__import__" in run.__code__.co_names:
        pytest.importorskip("numpy")
    timer = interrupt_soon()
    try:
        with pytest.raises(KeyboardInterrupt):
            run()
    finally:
        timer.cancel()


def test_formula_works_after_an_interrupted_run(watchdog):
    f = quadint.compile("x*x")
    timer = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        f.integrate(SQUARE, HOURS)
    timer.cancel()
    assert f.integrate(SQUARE).value == 1.36


def test_progress_moves_up_to_one():
    seen = []
    quadint.integrate("sin(x)*cos(y)", SQUARE, (1500, 1500), threads=1, progress=seen.append)
    assert seen[-1] == 1.0 and all(0 <= f <= 1 for f in seen)
    assert seen == sorted(seen)  # one grid: the gauge only moves forward


def test_exception_from_progress_stops_the_run(watchdog):
    class Enough(Exception):
        pass

    seen = []

    def progress(fraction):
        seen.append(fraction)
        raise Enough("from the callback")

    with pytest.raises(Enough, match="from the callback"):
        quadint.integrate("x*y", SQUARE, HOURS, progress=progress)
    assert len(seen) == 1


def test_other_threads_run_during_an_integration(watchdog):
    # The integration reports its first progress, and then this thread must get to run
    # Python code while it goes on: it is the one that stops it.
    running, stop = threading.Event(), threading.Event()
    outcome = []

    def progress(fraction):
        running.set()
        if stop.is_set():
            raise KeyboardInterrupt

    def work():
        try:
            # Short rows: the gauge, and with it the callback, moves every 100,000 nodes.
            quadint.integrate("x*y", SQUARE, (10 ** 7, 1000), progress=progress)
            outcome.append("finished")
        except KeyboardInterrupt:
            outcome.append("stopped")

    worker = threading.Thread(target=work)
    worker.start()
    assert running.wait(60)
    total = sum(range(100_000))  # Python work, which needs the GIL
    stop.set()
    worker.join()
    assert total and outcome == ["stopped"]
