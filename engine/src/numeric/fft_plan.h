// engine/src/numeric/fft_plan.h
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace tse::numeric {

using Complex = std::complex<double>;

// exp(-2 pi i k / n) for any k < n, to a few ulp: the product of an entry of a coarse and of a
// fine table of about sqrt(n) values each, instead of a sine and cosine per root.
class UnitRoots {
  public:
    explicit UnitRoots(std::size_t n);
    Complex operator()(std::size_t k) const {
        const Complex a = coarse_[k >> shift_], b = fine_[k & mask_];
        return {a.real() * b.real() - a.imag() * b.imag(),
                a.real() * b.imag() + a.imag() * b.real()};
    }

    std::size_t footprint() const { return (coarse_.size() + fine_.size()) * sizeof(Complex); }

  private:
    std::size_t shift_, mask_;
    std::vector<Complex> coarse_, fine_;
};

// A complex transform of one length, built once and reused. Short lengths whose prime factors
// are small run self-sorting mixed-radix passes; long ones split n = n1 n2 into batches of
// short transforms that stay in cache; lengths with a large prime factor use Bluestein's chirp
// convolution. Immutable, so one plan serves every thread.
class FftPlan {
  public:
    explicit FftPlan(std::size_t n);
    std::size_t size() const { return n_; }
    std::size_t footprint() const;  // bytes held
    // out = the transform of in, exp(-2 pi i k t / n) forward and exp(+...) unscaled inverse.
    // `in` and `out` may be the same array.
    void execute(const Complex *in, Complex *out, bool inverse) const;

    struct Stage {
        std::size_t radix, stride, length;  // length: of each subtransform this pass splits
        std::size_t twiddle;                // offset of its factors in twiddles_
    };

  private:
    struct Passes {};
    FftPlan(std::size_t n, Passes);
    struct Split;
    struct Chirp;
    // `batch` interleaved transforms: value t of transform b at b + batch t. work is distinct
    // from in and out, and all three hold n * batch values.
    template <bool Inverse>
    void passes(const Complex *in, Complex *out, Complex *work, std::size_t batch) const;
    template <bool Inverse>
    void split(const Complex *in, Complex *out) const;
    template <bool Inverse>
    void bluestein(const Complex *in, Complex *out) const;

    std::size_t n_;
    std::vector<Stage> stages_;
    std::vector<Complex> twiddles_;
    std::shared_ptr<const Split> split_;  // only for long lengths
    std::shared_ptr<const Chirp> chirp_;  // only for lengths with a large prime factor
};

// The plan of type Plan for length n, shared with earlier callers of that length: the most
// recent lengths stay built, so repeated transforms skip the set-up, within a bound on the
// memory they hold (the newest plan is always kept).
template <class Plan>
std::shared_ptr<const Plan> cached_plan(std::size_t n) {
    constexpr std::size_t kKept = 8, kKeptBytes = std::size_t{64} << 20;
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const Plan>> recent;  // the most recent last
    auto take = [n]() -> std::shared_ptr<const Plan> {
        for (auto it = recent.begin(); it != recent.end(); ++it)
            if ((*it)->size() == n) {
                auto plan = *it;
                recent.erase(it);
                recent.push_back(plan);
                return plan;
            }
        return nullptr;
    };
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto plan = take()) return plan;
    }
    // Built unlocked: a plan may need the plan of another length.
    auto built = std::make_shared<const Plan>(n);
    std::lock_guard<std::mutex> lock(mutex);
    if (auto plan = take()) return plan;
    recent.push_back(built);
    std::size_t bytes = 0;
    for (const auto &plan : recent) bytes += plan->footprint();
    while (recent.size() > 1 && (recent.size() > kKept || bytes > kKeptBytes)) {
        bytes -= recent.front()->footprint();
        recent.erase(recent.begin());
    }
    return built;
}

// Uninitialised storage for n complex values, for arrays a transform overwrites whole; aligned
// to cache lines.
struct FreeBuffer {
    void operator()(Complex *p) const { ::operator delete (p, std::align_val_t{64}); }
};
using ComplexBuffer = std::unique_ptr<Complex[], FreeBuffer>;
ComplexBuffer complex_buffer(std::size_t n);

}  // namespace tse::numeric
