// engine/gateway/bind_connector_probes.cc
// A Kafka cluster inside the process, through which the tests and benchmarks feed the Kafka
// series source; no client calls it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "gil.h"
#include "kafka_mock.h"
#include "probes.h"

namespace py = pybind11;

namespace tse::gateway {

// Registers the cluster with pybind11 directly rather than through EngineClass. Python owns the
// instance, so the cluster object lives as long as the script holds a reference to it.
void bind_connector_probes(py::module_ &m) {
    using testing::KafkaMockCluster;
    py::class_<KafkaMockCluster>(m, "KafkaMockCluster",
                                 "Kafka brokers inside the process, on a loopback port.")
        .def(py::init<int>(), py::arg("brokers") = 1)
        .def_property_readonly("bootstrap", &KafkaMockCluster::bootstrap, "host:port")
        .def("create_topic", &KafkaMockCluster::create_topic, py::arg("topic"),
             py::arg("partitions") = 1)
        .def("make_unknown", &KafkaMockCluster::make_unknown, py::arg("topic"),
             "Metadata requests for the topic are answered 'unknown topic'.")
        .def(
            "produce",
            [](KafkaMockCluster &c, const std::string &topic, std::vector<std::string> payloads,
               std::optional<std::vector<long long>> timestamps, int partition) {
                // The topic, payloads and timestamps are already C++ copies by now, so nothing
                // below touches a Python object and other Python threads can run while the
                // payloads are being stored.
                GilReleased release;
                // None for `timestamps` becomes an empty vector, which is how `produce` is told to
                // use the producer's clock.
                c.produce(topic, payloads, timestamps.value_or(std::vector<long long>{}),
                          partition);
            },
            py::arg("topic"), py::arg("payloads"), py::arg("timestamps") = py::none(),
            py::arg("partition") = 0,
            "Stores the payloads (bytes or str) in order, with the given ms timestamps or the "
            "producer's clock.");
}

}  // namespace tse::gateway
