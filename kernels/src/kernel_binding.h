// kernels/src/kernel_binding.h
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <utility>

#include "registry.h"

namespace tse_kernels {

// A kernel's Python name and the line that binds it, taken where the name is written, as the
// engine's bindings take theirs.
struct KernelName {
    KernelName(const char *name, tse::gateway::Site site = tse::gateway::Site::here())
        : text(name), where(site) {}
    const char *text;
    tse::gateway::Site where;
};

// Binds a kernel whose docstring is its description, then the line that binds it.
template <class F, class... Extra>
void define_kernel(pybind11::module_ &m, const KernelName &name, F &&f, const char *doc,
                   Extra &&...extra) {
    m.def(name.text, std::forward<F>(f), std::forward<Extra>(extra)...,
          name.where.described(doc).c_str());
}

}  // namespace tse_kernels
