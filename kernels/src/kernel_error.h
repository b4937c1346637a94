// kernels/src/kernel_error.h
#pragma once

#include <stdexcept>

namespace tse_kernels {

// What every kernel throws for input it cannot use. The module translates it, in one place,
// into its KernelError, a ValueError.
class KernelError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace tse_kernels
