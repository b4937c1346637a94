"""The message sources of the series factory's tests: a Kafka cluster inside the process and an
AMQP server of the tests' own, shared by the pytest workers of one run."""

import contextlib
import fcntl
import json
import pathlib
import subprocess

import pytest

from tests._ports import free_ports
from tests.deps.chronel.conftest import engine_probes

SERVER_SCRIPT = pathlib.Path(__file__).resolve().parents[5] / "scripts" / "amqp-test-server"


def kafka_mock_cluster():
    """A new Kafka cluster inside the process (a test-only entry, beside the engine module)."""
    return engine_probes().KafkaMockCluster()


@pytest.fixture
def kafka_cluster():
    return kafka_mock_cluster()


@contextlib.contextmanager
def _locked(path):
    with open(path, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


@pytest.fixture(scope="session")
def amqp_server(tmp_path_factory, worker_id):
    """The port of a loopback AMQP server: started by the first worker that needs it, stopped by
    process id by the last one to finish."""
    root = tmp_path_factory.getbasetemp()
    if worker_id != "master":
        root = root.parent  # shared by the workers of this run
    state, folder = root / "amqp-server.json", root / "amqp-server"
    with _locked(root / "amqp-server.lock"):
        if state.exists():
            shared = json.loads(state.read_text())
        else:
            port, dist, epmd = free_ports(3)
            started = subprocess.run(
                [str(SERVER_SCRIPT), "start", str(folder), str(port), str(dist), str(epmd)],
                capture_output=True,
                text=True,
                timeout=120,
            )
            if started.returncode != 0:
                pytest.fail(f"the test AMQP server did not start: {started.stderr.strip()}")
            shared = {"port": port, "users": 0}
        shared["users"] += 1
        state.write_text(json.dumps(shared))
    yield shared["port"]
    with _locked(root / "amqp-server.lock"):
        shared = json.loads(state.read_text())
        shared["users"] -= 1
        if shared["users"] == 0:
            subprocess.run([str(SERVER_SCRIPT), "stop", str(folder)], timeout=60, check=False)
            state.unlink()
        else:
            state.write_text(json.dumps(shared))
