// engine/runtime/runtime_tls.cc
// The module the package imports before any of its C++ modules. Its one initial-exec reference
// to a thread-local of the C++ runtime makes the loader place the runtime's whole thread-local
// block in the static storage every thread gets with its stack, instead of allocating it at the
// thread's first exception, where a failed allocation ends the process rather than throwing.
// When another library used that block first, the loader can no longer move it and refuses this
// module: the package then goes on without (threads claim the block as they start).
#include <Python.h>

#include <cstddef>

#if defined(__GLIBCXX__) && defined(_GLIBCXX_HAVE_TLS)
namespace std {
// The callable of std::call_once, in the runtime's block.
extern __thread void *__once_callable __attribute__((tls_model("initial-exec")));
}  // namespace std
#endif

namespace {

PyModuleDef module = {
    PyModuleDef_HEAD_INIT,
    "_runtime_tls",
    "Places the C++ runtime's thread-local storage in every thread's static block.",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__runtime_tls() {
#if defined(__GLIBCXX__) && defined(_GLIBCXX_HAVE_TLS)
    void *volatile pinned = &std::__once_callable;  // volatile: the reference must stay
    static_cast<void>(pinned);
#endif
    return PyModule_Create(&module);
}
