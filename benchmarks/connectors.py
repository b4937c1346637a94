"""Observations per second into a series from a Kafka topic (a cluster inside the process) and
from an AMQP queue of 100,000 messages (a server started here on loopback ports, stopped at the
end), against plain Python consumers of the same sources; and the time a re-read of an unchanged
Kafka series takes, against asking the broker for the end offsets.

- Kafka: 1,000,000 small messages are produced, but the mock cluster keeps only the newest of
  them (its partition log is bounded), so the rates count the messages read (printed). The
  engine's `Kronvale.Factory.kafka` series against confluent-kafka's consumer assigned to the
  partition from its beginning, reading to the end offset, each payload read with `json.loads`
  and the pairs sorted by timestamp. The consumer is given its best settings: each `consume`
  asks for at most the messages left before the end offset, so that it never waits out its
  timeout for a batch that cannot fill, and the better of two batch sizes counts.
- Re-read: `len(series)` of a series already read whose topic has not changed, on 1 and 8
  partitions, against confluent-kafka's `get_watermark_offsets` for every partition (what a
  re-read must ask at least); ratio = re-read time / end-offsets time (target <= 2).
- AMQP: the engine's `Kronvale.Factory.quevo` series against pika consuming the queue
  (basic.consume with the engine's own settings: prefetch 2,000, acknowledging every 1,000
  messages) until it has the messages the queue held at the start, as the engine does; pika
  taking them one by one with basic.get is shown too. The queue is filled again before every run.

Both sides give the same (tick, value) pairs, checked. Rates and times are the best of several
interleaved runs; ratio = engine rate / Python rate (target >= 1) unless said otherwise.
"""

import functools
import json
import pathlib
import subprocess
import sys
import tempfile

import confluent_kafka
import pika
from _harness import report, timed

from tessan_ts_libs.deps.chronel import _engine_probes
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tests._ports import free_ports

TOPIC_SIZE, QUEUE_SIZE, RUNS = 1_000_000, 100_000, 3
PEER_BATCHES = (10_000, 100_000)
REREAD_PARTITIONS, REREAD_SIZE, REREAD_RUNS = (1, 8), 1_000, 20
# The engine's AMQP settings, given to pika too: messages sent ahead of acknowledgement, and
# messages acknowledged at once.
AMQP_PREFETCH, AMQP_ACK_EVERY = 2_000, 1_000
SERVER_SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "scripts" / "amqp-test-server"


def payload(i):
    return f"{(i * 7919) % 10007 / 8:.3f}"


def engine_pairs(series):
    ticks, values = series.to_numpy()
    return list(zip(ticks.tolist(), values.tolist()))


def best_rate(run):
    """What ``run()`` returns, and its items per second."""
    answer, seconds = timed(run)
    return answer, len(answer) / seconds


# Kafka


def kafka_engine(host, port):
    return engine_pairs(Kronvale.Factory(get_or_create()).kafka("bench", host, int(port)))


def kafka_python(bootstrap, batch):
    consumer = confluent_kafka.Consumer(
        {"bootstrap.servers": bootstrap, "group.id": "bench", "enable.auto.commit": False, "log_level": 0}
    )
    low, end = consumer.get_watermark_offsets(confluent_kafka.TopicPartition("bench", 0), timeout=10)
    consumer.assign([confluent_kafka.TopicPartition("bench", 0, confluent_kafka.OFFSET_BEGINNING)])
    pairs, next_offset = [], low
    while next_offset < end:
        for m in consumer.consume(num_messages=min(batch, end - next_offset), timeout=10.0):
            if m.error():
                raise RuntimeError(m.error())
            pairs.append((m.timestamp()[1], json.loads(m.value())))
            next_offset = m.offset() + 1
    consumer.close()
    pairs.sort(key=lambda p: p[0])
    return pairs


def bench_kafka():
    cluster = _engine_probes.KafkaMockCluster()
    cluster.create_topic("bench", 1)
    cluster.produce(
        "bench",
        [payload(i) for i in range(TOPIC_SIZE)],
        [1_600_000_000_000 + (i * 31) % 100_000 for i in range(TOPIC_SIZE)],
    )
    host, port = cluster.bootstrap.rsplit(":", 1)
    engine_rate = python_rate = 0.0
    for _ in range(RUNS):
        answer, rate = best_rate(lambda: kafka_engine(host, port))
        engine_rate = max(engine_rate, rate)
        for batch in PEER_BATCHES:
            expected, rate = best_rate(functools.partial(kafka_python, cluster.bootstrap, batch))
            python_rate = max(python_rate, rate)
            if answer != expected:
                sys.exit("kafka: the engine's series differs from the Python consumer's pairs")
    print(
        f"kafka  {len(answer):>9,} messages read of {TOPIC_SIZE:,} produced   engine {engine_rate:>10,.0f} obs/s   "
        f"confluent-kafka {python_rate:>10,.0f} obs/s"
    )
    return report("kafka engine/confluent-kafka", engine_rate / python_rate, 1.0)


def end_offsets(consumer, partitions):
    return [consumer.get_watermark_offsets(p, timeout=10, cached=False) for p in partitions]


def bench_kafka_reread(count):
    cluster = _engine_probes.KafkaMockCluster()
    cluster.create_topic("bench", count)
    for p in range(count):
        cluster.produce("bench", [payload(i) for i in range(REREAD_SIZE)], partition=p)
    host, port = cluster.bootstrap.rsplit(":", 1)
    series = Kronvale.Factory(get_or_create()).kafka("bench", host, int(port))
    consumer = confluent_kafka.Consumer({"bootstrap.servers": cluster.bootstrap, "group.id": "bench", "log_level": 0})
    partitions = [confluent_kafka.TopicPartition("bench", p) for p in range(count)]
    _, first = timed(lambda: len(series))
    size, reread = timed(lambda: len(series), REREAD_RUNS)
    ends, asking = timed(lambda: end_offsets(consumer, partitions), REREAD_RUNS)
    consumer.close()
    if size != sum(high - low for low, high in ends):
        sys.exit("kafka re-read: the series does not hold what the topic holds")
    print(
        f"kafka re-read, {count} partition(s) of {REREAD_SIZE:,}: first read {first * 1e3:8.2f} ms   "
        f"re-read {reread * 1e3:8.2f} ms   confluent-kafka end offsets {asking * 1e3:8.2f} ms"
    )
    return report(f"kafka re-read/end offsets, {count} partition(s)", reread / asking, 2.0, at_most=True)


# AMQP


def fill(channel):
    for i in range(QUEUE_SIZE):
        channel.basic_publish(
            "", "bench", payload(i), pika.BasicProperties(timestamp=1_600_000_000_000 + (i * 31) % 100_000)
        )
    channel.queue_declare("bench", passive=True)


def amqp_python_get(channel):
    pairs, last = [], None
    while True:
        method, properties, body = channel.basic_get("bench")
        if method is None:
            break
        pairs.append((properties.timestamp, json.loads(body)))
        last = method.delivery_tag
        if len(pairs) % AMQP_ACK_EVERY == 0:
            channel.basic_ack(last, multiple=True)
    if len(pairs) % AMQP_ACK_EVERY != 0:
        channel.basic_ack(last, multiple=True)
    pairs.sort(key=lambda p: p[0])
    return pairs


def amqp_python_consume(channel):
    waiting = channel.queue_declare("bench", passive=True).method.message_count
    channel.basic_qos(prefetch_count=AMQP_PREFETCH)
    pairs = []
    for method, properties, body in channel.consume("bench"):
        pairs.append((properties.timestamp, json.loads(body)))
        if len(pairs) % AMQP_ACK_EVERY == 0 or len(pairs) == waiting:
            channel.basic_ack(method.delivery_tag, multiple=True)
        if len(pairs) == waiting:
            break
    channel.cancel()
    pairs.sort(key=lambda p: p[0])
    return pairs


def bench_amqp():
    folder = tempfile.mkdtemp(prefix="tessan-amqp-bench-")
    port, dist, epmd = free_ports(3)
    subprocess.run([str(SERVER_SCRIPT), "start", folder, str(port), str(dist), str(epmd)], check=True)
    try:
        connection = pika.BlockingConnection(pika.ConnectionParameters("127.0.0.1", port))
        channel = connection.channel()
        channel.queue_declare("bench")
        rates = {"engine": 0.0, "get": 0.0, "consume": 0.0}
        answers = {}
        runs = {
            "engine": lambda: engine_pairs(
                Kronvale.Factory(get_or_create()).quevo(f"127.0.0.1:{port}", "bench").cache()
            ),
            "get": lambda: amqp_python_get(channel),
            "consume": lambda: amqp_python_consume(channel),
        }
        for _ in range(RUNS):
            for name, run in runs.items():
                fill(channel)
                answers[name], rate = best_rate(run)
                rates[name] = max(rates[name], rate)
        connection.close()
    finally:
        subprocess.run([str(SERVER_SCRIPT), "stop", folder], check=False)
    if not answers["engine"] == answers["get"] == answers["consume"]:
        sys.exit("amqp: the engine's series differs from the Python consumers' pairs")
    print(
        f"amqp   {len(answers['engine']):>9,} messages   engine {rates['engine']:>10,.0f} obs/s   "
        f"pika basic.get {rates['get']:>10,.0f} obs/s   pika basic.consume {rates['consume']:>10,.0f} obs/s"
    )
    return report("amqp engine/pika basic.consume", rates["engine"] / rates["consume"], 1.0)


if __name__ == "__main__":
    met = [bench_kafka(), *map(bench_kafka_reread, REREAD_PARTITIONS), bench_amqp()]
    sys.exit(0 if all(met) else 1)
